#pragma once
// A window's outer bounds: its frame's top left and the size of the window
// with its frame, as the window system counts a window's left, top, width and
// height. Qt sizes a window by its client area, and the frame is known only
// once the window manager has framed the window, after it was shown; so a
// placement of the outer bounds puts the frame's top left there at once and
// shrinks the client area by the frame as soon as the frame is known.
#include <QRect>

class QWidget;

namespace platform {

// The outer bounds of a top-level window. While a placement by
// SetOuterGeometry waits for the frame, its target; on a platform without
// frames the client area.
QRect OuterGeometry(const QWidget* window);

// Places a top-level window so that its frame begins at outer's top left and
// the window with its frame is outer's size. Before the window is framed the
// client area is given the whole size; when the window first appears on the
// screen the frame's size is taken off it.
void SetOuterGeometry(QWidget* window, const QRect& outer);

// Whether a placement still waits for the window's frame.
bool OuterGeometryPending(const QWidget* window);

// Makes a top-level window that is hidden and shown again (a dialog kept for
// the next use) open where it was, frame and all, every time; a place given
// while it is hidden (SetOuterGeometry) is taken instead.
void KeepOuterPlace(QWidget* window);

} // namespace platform
