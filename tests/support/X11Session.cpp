#include "support/X11Session.h"

#include "support/ExternalTools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace testsupport {

namespace {

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(xcb_intern_atom_reply(c, cookie, nullptr),
                                                                         &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property (empty when it has none).
std::vector<uint32_t> Cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property)
{
    std::vector<uint32_t> values;
    if (property == XCB_ATOM_NONE)
        return values;
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, w, property, XCB_ATOM_CARDINAL, 0, 16);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                          &std::free);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        values.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    return values;
}

std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t w)
{
    std::vector<xcb_window_t> children;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &std::free);
    if (tree) {
        const xcb_window_t* list = xcb_query_tree_children(tree.get());
        children.assign(list, list + xcb_query_tree_children_length(tree.get()));
    }
    return children;
}

// A window's title as the window manager shows it (_NET_WM_NAME, UTF-8).
QString Title(xcb_connection_t* c, xcb_window_t w, xcb_atom_t nameAtom, xcb_atom_t utf8Atom)
{
    if (nameAtom == XCB_ATOM_NONE || utf8Atom == XCB_ATOM_NONE)
        return {};
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, w, nameAtom, utf8Atom, 0, 256);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(xcb_get_property_reply(c, cookie, nullptr),
                                                                          &std::free);
    if (!reply || reply->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

} // namespace

std::optional<QRect> X11Session::FramedWindowOf(qint64 pid) const
{
    return FramedWindowOn(display_, pid);
}

std::optional<QRect> FramedWindowOn(const QString& display, qint64 pid, const QString& title)
{
    if (display.isEmpty())
        return std::nullopt;
    int screenNumber = 0;
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display.toLatin1().constData(), &screenNumber), &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c))
        return std::nullopt;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return std::nullopt;
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
    const xcb_atom_t extentsAtom = Atom(c, "_NET_FRAME_EXTENTS");
    const xcb_atom_t nameAtom = title.isEmpty() ? xcb_atom_t(XCB_ATOM_NONE) : Atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8Atom = title.isEmpty() ? xcb_atom_t(XCB_ATOM_NONE) : Atom(c, "UTF8_STRING");

    // The window manager's frames are the root's children; the program's
    // windows lie inside them.
    std::vector<xcb_window_t> pending = Children(c, root);
    for (std::size_t depth = 0; depth < 3 && !pending.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (const xcb_window_t w : pending) {
            const std::vector<uint32_t> owner = Cardinals(c, w, pidAtom);
            const std::vector<uint32_t> extents = Cardinals(c, w, extentsAtom);
            if (!owner.empty() && owner[0] == uint32_t(pid) && extents.size() == 4
                && (title.isEmpty() || Title(c, w, nameAtom, utf8Atom) == title)) {
                std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                    xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &std::free);
                std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
                    xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr), &std::free);
                std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> origin(
                    xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr),
                    &std::free);
                if (attributes && geometry && origin && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
                    // _NET_FRAME_EXTENTS: left, right, top, bottom.
                    const int l = int(extents[0]), r = int(extents[1]), t = int(extents[2]), b = int(extents[3]);
                    return QRect(origin->dst_x - l, origin->dst_y - t, geometry->width + l + r,
                                 geometry->height + t + b);
                }
            }
            const std::vector<xcb_window_t> children = Children(c, w);
            next.insert(next.end(), children.begin(), children.end());
        }
        pending = std::move(next);
    }
    return std::nullopt;
}

X11Session::~X11Session()
{
    for (QProcess* p : {&wm_, &server_}) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    if (displayLock_ >= 0)
        ::close(displayLock_);
}

QProcessEnvironment X11Session::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), dir_.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral("config")));
    // Under AddressSanitizer: libxkbcommon-x11 strndup()s keymap names out of
    // the server's reply, which holds no NUL after them. That is valid C, but
    // the strict string check reads on to a NUL and reports an overflow in
    // the library at the xcb platform's start.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!asan.isEmpty())
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral(":strict_string_checks=0"));
    return env;
}

bool X11Session::Start()
{
    if (!dir_.isValid()) {
        ADD_FAILURE() << "no temporary directory";
        return false;
    }
    for (const char* sub : {"home", "config"})
        QDir(dir_.path()).mkpath(QString::fromLatin1(sub));
    // Xvfb on the first display number that is free. Tests that run at the
    // same time would otherwise all see the same number free and start their
    // servers on it: the one that loses exits, but the socket of the one that
    // won makes it look started. A lock file held for the session's life
    // reserves the number among them before the server is started.
    const QString xvfb = findTool(QStringLiteral("Xvfb"));
    for (int n = 121; n < 250 && display_.isEmpty(); ++n) {
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        if (QFileInfo::exists(socket) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        const QByteArray lockName = QStringLiteral("/tmp/valdran-x11-display-%1.lock").arg(n).toLocal8Bit();
        const int lock = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock < 0)
            continue;
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock);
            continue;
        }
        // Taken by a server that started before we held the lock.
        if (QFileInfo::exists(socket) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) {
            ::close(lock);
            continue;
        }
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server_.waitForStarted()) {
            ::close(lock);
            continue;
        }
        // waitForFinished lets QProcess see an exit, which sleeping would not.
        const bool up = WaitFor(
            [&] { return QFileInfo::exists(socket) || server_.waitForFinished(0) || server_.state() == QProcess::NotRunning; },
            20000);
        if (up && server_.state() == QProcess::Running) {
            display_ = QStringLiteral(":%1").arg(n);
            displayLock_ = lock;
        } else {
            server_.waitForFinished(2000);   // taken meanwhile: the next number
            ::close(lock);
        }
    }
    if (display_.isEmpty()) {
        ADD_FAILURE() << "no free display for Xvfb";
        return false;
    }
    // The window manager, and a file it writes once it runs.
    const QString ready = dir_.filePath(QStringLiteral("openbox-ready"));
    wm_.setProcessEnvironment(Environment());
    wm_.setProcessChannelMode(QProcess::MergedChannels);
    wm_.start(findTool(QStringLiteral("openbox")), {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
    const bool started = wm_.waitForStarted()
        && WaitFor([&] { return QFileInfo::exists(ready) || wm_.waitForFinished(0) || wm_.state() == QProcess::NotRunning; },
                   60000)
        && QFileInfo::exists(ready);
    if (!started) {
        wm_.waitForFinished(100);
        ADD_FAILURE() << "openbox did not start on " << display_.toStdString() << ": " << wm_.readAll().toStdString();
        return false;
    }
    // Give openbox the moment after its start-up command to manage the screen.
    QThread::msleep(300);
    return true;
}

} // namespace testsupport
