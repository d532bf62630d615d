#include "platform/forms/WindowFrame.h"

#include <QEvent>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// A placement that waits for the window's frame: a child of the window,
// watching the window and, once it exists, its native window. It goes away
// when the frame is known and the client area has been fitted.
class TOuterPlacement : public QObject {
public:
    TOuterPlacement(QWidget* window, const QRect& outer)
        : QObject(window), window_(window), target_(outer)
    {
        window->installEventFilter(this);
        WatchNativeWindow();
    }

    QRect Target() const { return target_; }
    void SetTarget(const QRect& outer) { target_ = outer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!window_ || !event)
            return false;
        if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange))
            WatchNativeWindow();
        // The first exposure comes after the window manager has framed the
        // window (it reparents before it maps), so the frame is known then.
        else if (watched == native_ && event->type() == QEvent::Expose && native_->isExposed())
            FitToFrame();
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

    void FitToFrame()
    {
        // Detached first: the geometry changes below must not find a
        // placement still waiting.
        QPointer<QWidget> window = window_;
        const QRect outer = target_;
        const QMargins frame = native_->frameMargins();
        window->removeEventFilter(this);
        native_->removeEventFilter(this);
        setParent(nullptr);
        deleteLater();
        if (frame.isNull())
            return;
        window->resize(std::max(1, outer.width() - frame.left() - frame.right()),
                       std::max(1, outer.height() - frame.top() - frame.bottom()));
        window->move(outer.topLeft());
    }

    QPointer<QWidget> window_;
    QPointer<QWindow> native_;
    QRect target_;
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

} // namespace

QRect OuterGeometry(const QWidget* window)
{
    if (!window)
        return {};
    if (const TOuterPlacement* placement = PlacementOf(window))
        return placement->Target();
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
    const QWindow* native = window->windowHandle();
    if (native && native->isExposed()) {
        // Framed already: the frame is known and is taken off at once.
        const QMargins frame = native->frameMargins();
        window->resize(std::max(1, outer.width() - frame.left() - frame.right()),
                       std::max(1, outer.height() - frame.top() - frame.bottom()));
        window->move(outer.topLeft());
        return;
    }
    // A window's move places its frame; its resize sizes the client area,
    // which gets the whole size until the frame is known.
    window->resize(std::max(1, outer.width()), std::max(1, outer.height()));
    window->move(outer.topLeft());
    if (TOuterPlacement* placement = PlacementOf(window))
        placement->SetTarget(outer);
    else
        new TOuterPlacement(window, outer);
}

} // namespace platform
