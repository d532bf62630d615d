#include "platform/forms/WindowFrame.h"

#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform {

namespace {

// How often a placement asks again when the window manager's answer is not
// the frame it asked for, and how long it watches: the first answers after
// the window was framed may still describe the window before it was framed.
constexpr int MaxRequests = 4;
constexpr int SettleMs = 1000;

// A placement that waits for the window's frame: a child of the window,
// watching the window and, once it exists, its native window. When the frame
// is known it asks for the client area that gives the wanted frame, and goes
// away once the window manager's answer is that frame (or it gave up).
class TOuterPlacement : public QObject {
public:
    TOuterPlacement(QWidget* window, const QRect& outer)
        : QObject(window), window_(window), target_(outer)
    {
        window->installEventFilter(this);
        settleTimer_.setSingleShot(true);
        settleTimer_.setInterval(SettleMs);
        QObject::connect(&settleTimer_, &QTimer::timeout, this, [this] { Finish(); });
        WatchNativeWindow();
        if (native_ && native_->isExposed())
            Request();
    }

    QRect Target() const { return target_; }
    void SetTarget(const QRect& outer)
    {
        target_ = outer;
        requests_ = 0;
        if (native_ && native_->isExposed())
            Request();
        else
            PlaceUnframed();
    }
    void PlaceUnframed()
    {
        // A window's move places its frame; its resize sizes the client
        // area, which gets the whole size until the frame is known. A window
        // shown before keeps its frame's size from then: its client area
        // gets the rest at once.
        const QRect client = window_->geometry(), frame = window_->frameGeometry();
        const int across = frame.width() - client.width(), down = frame.height() - client.height();
        window_->resize(std::max(1, target_.width() - across), std::max(1, target_.height() - down));
        window_->move(target_.topLeft());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!window_ || !event)
            return false;
        if (watched == window_) {
            if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange)
                WatchNativeWindow();
            return false;
        }
        if (watched != native_)
            return false;
        switch (event->type()) {
        case QEvent::Expose:
            // The first exposure comes after the window manager has framed
            // the window (it reparents before it maps): the frame is known.
            if (native_->isExposed() && requests_ == 0)
                Request();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (requests_ > 0) {
                if (native_->frameGeometry() == target_)
                    Finish();
                else if (requests_ < MaxRequests)
                    Request();
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void WatchNativeWindow()
    {
        QWindow* native = window_->windowHandle();
        if (!native || native == native_)
            return;
        if (native_)
            native_->removeEventFilter(this);
        native_ = native;
        native_->installEventFilter(this);
    }

    // Asks for the client area inside the wanted frame. The client area is
    // given whole, not as a move and a resize: the widget's own idea of its
    // frame position may still be the one from before the window was framed.
    void Request()
    {
        const QMargins frame = native_->frameMargins();
        const QRect client(target_.x() + frame.left(), target_.y() + frame.top(),
                           std::max(1, target_.width() - frame.left() - frame.right()),
                           std::max(1, target_.height() - frame.top() - frame.bottom()));
        if (++requests_ == 1)
            settleTimer_.start();
        if (window_->geometry() != client)
            window_->setGeometry(client);
        else if (native_->frameGeometry() == target_)
            Finish();   // nothing to ask for
    }

    void Finish()
    {
        if (finished_)
            return;
        finished_ = true;
        if (window_)
            window_->removeEventFilter(this);
        if (native_)
            native_->removeEventFilter(this);
        settleTimer_.stop();
        setParent(nullptr);
        deleteLater();
    }

    QPointer<QWidget> window_;
    QPointer<QWindow> native_;
    QRect target_;
    int requests_ = 0;
    bool finished_ = false;
    QTimer settleTimer_;
};

// Keeps a window's outer bounds from its hiding to its next showing. The
// window system gives a window shown again its client area where its frame
// was (the frame moves by its own size each time), and a dialog is centred
// anew before every showing; the bounds are placed again instead.
// The frame is taken as it was seen while the window was on the screen: by
// the time the window hears of its hiding it has already been unmapped, and a
// window manager quick to take the frame away answers a window without one.
class TOuterPlaceKeeper : public QObject {
public:
    explicit TOuterPlaceKeeper(QWidget* window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SeeFrame();

    QPointer<QWidget> window_;
    QRect kept_;
    QMargins frame_;   // the frame last seen around the shown window
};

TOuterPlacement* PlacementOf(const QWidget* window)
{
    if (!window)
        return nullptr;
    for (QObject* child : window->children())
        if (auto* placement = dynamic_cast<TOuterPlacement*>(child))
            return placement;
    return nullptr;
}

bool TOuterPlaceKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || !event)
        return false;
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::WindowActivate:
        SeeFrame();
        break;
    default:
        break;
    }
    if (event->type() == QEvent::Hide && !event->spontaneous()) {
        // Only a window that was on the screen has a place to keep.
        const QWindow* native = window_->windowHandle();
        if (native && !(window_->windowState() & Qt::WindowMinimized)) {
            if (OuterGeometryPending(window_) || frame_.isNull())
                kept_ = OuterGeometry(window_);
            else
                kept_ = window_->geometry().marginsAdded(frame_);
        }
        frame_ = QMargins();
    } else if (event->type() == QEvent::Show && !event->spontaneous()) {
        // A place given while the window was hidden wins.
        if (kept_.isValid() && !OuterGeometryPending(window_))
            SetOuterGeometry(window_, kept_);
    }
    return false;
}

void TOuterPlaceKeeper::SeeFrame()
{
    // A frame of no size is what a window not yet framed (or no longer)
    // answers; a window manager's frame, once seen, holds until the hiding.
    const QWindow* native = window_->windowHandle();
    if (!native || !window_->isVisible() || !native->isExposed())
        return;
    const QMargins frame = native->frameMargins();
    if (!frame.isNull())
        frame_ = frame;
}

} // namespace

QRect OuterGeometry(const QWidget* window)
{
    if (!window)
        return {};
    if (const TOuterPlacement* placement = PlacementOf(window))
        return placement->Target();
    // The widget's own idea of its frame is renewed only when the window
    // moves or changes size; a window framed without either keeps the frame
    // it had before the window manager's (none). The window system's answer
    // is renewed with every change of the window.
    const QWindow* native = window->windowHandle();
    if (native && window->isVisible() && native->isExposed()) {
        const QMargins frame = native->frameMargins();
        if (!frame.isNull())
            return window->geometry().marginsAdded(frame);
    }
    return window->frameGeometry();
}

bool OuterGeometryPending(const QWidget* window)
{
    return PlacementOf(window) != nullptr;
}

void SetOuterGeometry(QWidget* window, const QRect& outer)
{
    if (!window)
        return;
    if (TOuterPlacement* placement = PlacementOf(window)) {
        placement->SetTarget(outer);
        return;
    }
    const QWindow* native = window->windowHandle();
    auto* placement = new TOuterPlacement(window, outer);
    if (!native || !native->isExposed())
        placement->PlaceUnframed();
}

void KeepOuterPlace(QWidget* window)
{
    if (!window)
        return;
    for (QObject* child : window->children())
        if (dynamic_cast<TOuterPlaceKeeper*>(child))
            return;
    new TOuterPlaceKeeper(window);
}

} // namespace platform
