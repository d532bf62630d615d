/*
 * Draws and drives a TStringGridModel in a scroll area: the model holds the cells, sizes, fixed
 * rows and columns, top row, left column, current cell and selection, and the view turns these
 * into pixels, paints them and turns mouse and key input into model calls. Fixed rows and columns
 * stay at the top and left, and the scrolled part starts at the model's TopRow and LeftCol; the
 * scroll bars count rows and columns past the fixed ones. Each model Changed signal reaches
 * UpdateFromModel, which syncs the bars and repaints, while syncingScrollBars_ stops the bars' own
 * value changes from writing back into the model. A press sets drag_, which the move and release
 * handlers carry on; the On* handlers are called with exceptions caught.
 */
#include "platform/forms/StringGridView.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <exception>

namespace platform {

namespace {
constexpr int SizingZone = 2;   // pixels either side of a column border
constexpr int MoveThreshold = 4; // pixels before a press in the fixed area starts a move
} // namespace

TStringGridView::TStringGridView(QWidget* parent)
    : QAbstractScrollArea(parent), model_(new TStringGridModel(this))
{
    // Init comes after model_ is set, because it connects to the model and reads its sizes.
    Init();
}

TStringGridView::TStringGridView(TStringGridModel* model, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model)
{
    // A null model gives the view a model of its own.
    if (!model_)
        model_ = new TStringGridModel(this); // owned through the parent
    Init();
}

TStringGridView::~TStringGridView() = default;

void TStringGridView::Init()
{
    // StrongFocus lets both Tab and a click give the grid focus, and keys and the focus frame
    // depend on focus.
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking delivers moves with no button down, which the sizing cursor over column
    // borders needs.
    viewport()->setMouseTracking(true);
    // paintEvent fills the exposed area with color_ itself.
    viewport()->setAutoFillBackground(false);
    color_ = palette().color(QPalette::Base);
    fixedColor_ = palette().color(QPalette::Button);
    lineColor_ = palette().color(QPalette::Mid);
    // A step of one moves one row or column, since the bar values count rows and columns.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    connect(model_, &TStringGridModel::Changed, this, &TStringGridView::UpdateFromModel);
    UpdateScrollBars();
}

// ---- Look -------------------------------------------------------------------

void TStringGridView::SetGridFont(const QFont& f)
{
    // paintEvent sets font() on the painter for each cell, so the new font shows at the next
    // paint.
    setFont(f);
    viewport()->update();
}

void TStringGridView::SetColor(const QColor& color)
{
    color_ = color;
    viewport()->update();
}

void TStringGridView::SetFixedColor(const QColor& color)
{
    fixedColor_ = color;
    viewport()->update();
}

void TStringGridView::SetLineColor(const QColor& color)
{
    lineColor_ = color;
    viewport()->update();
}

void TStringGridView::SetScrollBarsVisible(bool visible)
{
    const auto policy = visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setVerticalScrollBarPolicy(policy);
    setHorizontalScrollBarPolicy(policy);
}

void TStringGridView::UpdateFromModel()
{
    UpdateScrollBars();
    viewport()->update();
}

void TStringGridView::InvalidateCell(int col, int row)
{
    // The rect is empty for a cell out of view; the extra pixel takes in the grid lines to its
    // right and below.
    const QRect r = CellRect(col, row);
    if (!r.isEmpty())
        viewport()->update(r.adjusted(0, 0, 1, 1));
}

void TStringGridView::InvalidateGrid()
{
    viewport()->update();
}

// ---- Geometry ---------------------------------------------------------------

int TStringGridView::ColLine(int col) const
{
    // 1 or 0 pixels, depending on whether the fixed or the scrolled line option is set for this
    // column.
    return model_->HasOption(col < model_->FixedCols() ? goFixedVertLine : goVertLine) ? 1 : 0;
}

int TStringGridView::RowLine(int row) const
{
    return model_->HasOption(row < model_->FixedRows() ? goFixedHorzLine : goHorzLine) ? 1 : 0;
}

int TStringGridView::ColExtent(int col) const
{
    const int w = model_->ColWidth(col);
    // A column of width 0 or less takes no space, its line included; width 64 with vertical lines
    // takes 65.
    return w > 0 ? w + ColLine(col) : 0;
}

int TStringGridView::RowExtent(int row) const
{
    const int h = model_->RowHeight(row);
    return h > 0 ? h + RowLine(row) : 0;
}

int TStringGridView::FixedWidth() const
{
    int w = 0;
    for (int c = 0; c < model_->FixedCols(); ++c)
        w += ColExtent(c);
    return w;
}

int TStringGridView::FixedHeight() const
{
    int h = 0;
    for (int r = 0; r < model_->FixedRows(); ++r)
        h += RowExtent(r);
    return h;
}

int TStringGridView::ColLeft(int col) const
{
    // INT_MIN marks a column that is not shown: out of range, scrolled off to the left, or
    // starting at or past the right edge. Fixed columns get their position without an edge test.
    if (col < 0 || col >= model_->ColCount())
        return INT_MIN;
    const int width = viewport()->width();
    int x = 0;
    if (col < model_->FixedCols()) {
        for (int c = 0; c < col; ++c)
            x += ColExtent(c);
        return x;
    }
    if (col < model_->LeftCol())
        return INT_MIN;
    x = FixedWidth();
    for (int c = model_->LeftCol(); c < col; ++c) {
        x += ColExtent(c);
        // Tested after each column is added, so a column whose left edge falls at or past the
        // width counts as not shown.
        if (x >= width)
            return INT_MIN;
    }
    return x;
}

int TStringGridView::RowTop(int row) const
{
    if (row < 0 || row >= model_->RowCount())
        return INT_MIN;
    const int height = viewport()->height();
    int y = 0;
    if (row < model_->FixedRows()) {
        for (int r = 0; r < row; ++r)
            y += RowExtent(r);
        return y;
    }
    if (row < model_->TopRow())
        return INT_MIN;
    y = FixedHeight();
    for (int r = model_->TopRow(); r < row; ++r) {
        y += RowExtent(r);
        if (y >= height)
            return INT_MIN;
    }
    return y;
}

int TStringGridView::ColumnAtX(int x) const
{
    // Columns of no width never match, since x < x0 + 0 fails; -1 comes back for a negative x or
    // one right of the last column.
    if (x < 0)
        return -1;
    int x0 = 0;
    for (int c = 0; c < model_->FixedCols(); ++c) {
        const int e = ColExtent(c);
        if (x < x0 + e)
            return c;
        x0 += e;
    }
    for (int c = model_->LeftCol(); c < model_->ColCount(); ++c) {
        const int e = ColExtent(c);
        if (x < x0 + e)
            return c;
        x0 += e;
    }
    return -1;
}

int TStringGridView::RowAtY(int y) const
{
    if (y < 0)
        return -1;
    int y0 = 0;
    for (int r = 0; r < model_->FixedRows(); ++r) {
        const int e = RowExtent(r);
        if (y < y0 + e)
            return r;
        y0 += e;
    }
    for (int r = model_->TopRow(); r < model_->RowCount(); ++r) {
        const int e = RowExtent(r);
        if (y < y0 + e)
            return r;
        y0 += e;
    }
    return -1;
}

void TStringGridView::MouseToCell(int x, int y, int& col, int& row) const
{
    col = -1;
    row = -1;
    if (!model_)
        return;
    const int c = ColumnAtX(x);
    const int r = RowAtY(y);
    // A point counts only when both its column and its row are found.
    if (c >= 0 && r >= 0) {
        col = c;
        row = r;
    }
}

QRect TStringGridView::CellRect(int col, int row) const
{
    if (!model_)
        return QRect();
    const int x = ColLeft(col);
    const int y = RowTop(row);
    if (x == INT_MIN || y == INT_MIN)
        return QRect();
    // The rect leaves out the grid lines to the right and below.
    return QRect(x, y, model_->ColWidth(col), model_->RowHeight(row));
}

int TStringGridView::MaxTopRow() const
{
    // Walks back from the last row while the rows still fit below the fixed ones: with 100 pixels
    // and rows of 21, four rows take 84 and a fifth would take 105, so the top row may go no
    // further than the fourth-last row. The result is never below FixedRows.
    const int avail = viewport()->height() - FixedHeight();
    const int fixed = model_->FixedRows();
    int r = model_->RowCount() - 1;
    int used = RowExtent(r);
    while (r - 1 >= fixed && used + RowExtent(r - 1) <= avail) {
        --r;
        used += RowExtent(r);
    }
    return std::max(r, fixed);
}

int TStringGridView::MaxLeftCol() const
{
    const int avail = viewport()->width() - FixedWidth();
    const int fixed = model_->FixedCols();
    int c = model_->ColCount() - 1;
    int used = ColExtent(c);
    while (c - 1 >= fixed && used + ColExtent(c - 1) <= avail) {
        --c;
        used += ColExtent(c);
    }
    return std::max(c, fixed);
}

// A column only partly shown at the right edge still counts; LeftCol comes back when none fits.
int TStringGridView::LastVisibleCol() const
{
    const int width = viewport()->width();
    int x = FixedWidth();
    int last = model_->LeftCol();
    for (int c = model_->LeftCol(); c < model_->ColCount() && x < width; ++c) {
        last = c;
        x += ColExtent(c);
    }
    return last;
}

int TStringGridView::LastVisibleRow() const
{
    const int height = viewport()->height();
    int y = FixedHeight();
    int last = model_->TopRow();
    for (int r = model_->TopRow(); r < model_->RowCount() && y < height; ++r) {
        last = r;
        y += RowExtent(r);
    }
    return last;
}

// Counts only whole rows, at least 1, as the page step for the bar and for Page Up and Page Down.
int TStringGridView::VisibleRowCount() const
{
    if (!model_)
        return 1;
    const int avail = viewport()->height() - FixedHeight();
    int used = 0;
    int n = 0;
    for (int r = model_->TopRow(); r < model_->RowCount(); ++r) {
        used += RowExtent(r);
        if (used > avail)
            break;
        ++n;
    }
    return std::max(n, 1);
}

int TStringGridView::VisibleColCount() const
{
    if (!model_)
        return 1;
    const int avail = viewport()->width() - FixedWidth();
    int used = 0;
    int n = 0;
    for (int c = model_->LeftCol(); c < model_->ColCount(); ++c) {
        used += ColExtent(c);
        if (used > avail)
            break;
        ++n;
    }
    return std::max(n, 1);
}

// Maps a point to a scrolled cell: a point over the fixed area gives the first scrolled column or
// row, and one past the last cell, where ColumnAtX gives -1, gives the last visible one.
void TStringGridView::NearestDataCell(int x, int y, int& col, int& row) const
{
    const int fixedW = FixedWidth();
    const int fixedH = FixedHeight();
    col = x < fixedW ? model_->LeftCol() : ColumnAtX(x);
    if (col < model_->FixedCols())
        col = x < fixedW ? model_->LeftCol() : LastVisibleCol();
    row = y < fixedH ? model_->TopRow() : RowAtY(y);
    if (row < model_->FixedRows())
        row = y < fixedH ? model_->TopRow() : LastVisibleRow();
}

// Only a point in the fixed rows can size a column; it finds the right border nearest to x, at
// most SizingZone pixels away. With a border at 65, x from 63 to 67 hits, and on a tie the left
// column wins, because the test is strict.
int TStringGridView::SizingColumnAt(int x, int y) const
{
    if (model_->FixedRows() == 0 || y < 0 || y >= FixedHeight())
        return -1;
    const int width = viewport()->width();
    int best = -1;
    // Starting above SizingZone lets only distances up to SizingZone win.
    int bestDistance = SizingZone + 1;
    auto consider = [&](int c, int left) {
        const int border = left + model_->ColWidth(c);
        const int d = std::abs(x - border);
        if (d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    };
    int x0 = 0;
    for (int c = 0; c < model_->FixedCols(); ++c) {
        consider(c, x0);
        x0 += ColExtent(c);
    }
    // Scrolled columns are taken while their left edge is at or before the viewport's width.
    for (int c = model_->LeftCol(); c < model_->ColCount() && x0 <= width; ++c) {
        consider(c, x0);
        x0 += ColExtent(c);
    }
    return best;
}

void TStringGridView::UpdateScrollBars()
{
    if (!model_)
        return;
    // setRange and setValue may trigger scrollContentsBy, and the flag stops that from writing bar
    // values back into the model.
    syncingScrollBars_ = true;
    QScrollBar* v = verticalScrollBar();
    // A top row beyond the last full page (set by the program) stays; the bar
    // then shows its end.
    v->setRange(0, std::max(0, MaxTopRow() - model_->FixedRows()));
    v->setPageStep(VisibleRowCount());
    // A bar value is the top row counted past the fixed rows: with 2 fixed rows and top row 7 it
    // is 5.
    v->setValue(model_->TopRow() - model_->FixedRows());
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, MaxLeftCol() - model_->FixedCols()));
    h->setPageStep(VisibleColCount());
    h->setValue(model_->LeftCol() - model_->FixedCols());
    syncingScrollBars_ = false;
}

void TStringGridView::scrollContentsBy(int, int)
{
    if (syncingScrollBars_ || !model_)
        return;
    // The inverse of UpdateScrollBars: value 5 with 2 fixed rows gives top row 7. Both bars are
    // read, whichever one moved.
    model_->SetTopRow(model_->FixedRows() + verticalScrollBar()->value());
    model_->SetLeftCol(model_->FixedCols() + horizontalScrollBar()->value());
    viewport()->update();
}

void TStringGridView::ScrollInView(int col, int row)
{
    if (!model_)
        return;
    // A row above the view becomes the top row; for a row below, the top moves as little as it
    // must. Example: 100 pixels, rows of 21, top 10, row 20: the walk ends at 17, where four rows
    // take 84. Row 12 stops the walk at 10 and leaves the top as it is.
    if (row >= model_->FixedRows() && row < model_->RowCount()) {
        if (row < model_->TopRow()) {
            model_->SetTopRow(row);
        } else {
            // Smallest top row that shows the whole row.
            const int avail = viewport()->height() - FixedHeight();
            int top = row;
            int used = RowExtent(row);
            while (top - 1 >= model_->TopRow() && used + RowExtent(top - 1) <= avail) {
                --top;
                used += RowExtent(top);
            }
            if (top > model_->TopRow())
                model_->SetTopRow(top);
        }
    }
    if (col >= model_->FixedCols() && col < model_->ColCount()) {
        if (col < model_->LeftCol()) {
            model_->SetLeftCol(col);
        } else {
            const int avail = viewport()->width() - FixedWidth();
            int left = col;
            int used = ColExtent(col);
            while (left - 1 >= model_->LeftCol() && used + ColExtent(left - 1) <= avail) {
                --left;
                used += ColExtent(left);
            }
            if (left > model_->LeftCol())
                model_->SetLeftCol(left);
        }
    }
}

// ---- Painting ---------------------------------------------------------------

void TStringGridView::DefaultDrawCell(QPainter& painter, int col, int row, const QRect& rect, TGridDrawState state)
{
    // Selection colours go only to scrolled cells that are selected, and to the focused current
    // cell only with goDrawFocusSelected; the text is one line, left and top, 2 pixels in.
    QColor background = state.Fixed ? fixedColor_ : color_;
    QColor text = palette().color(QPalette::Text);
    if (!state.Fixed && state.Selected && (!state.Focused || model_->HasOption(goDrawFocusSelected))) {
        background = palette().color(QPalette::Highlight);
        text = palette().color(QPalette::HighlightedText);
    }
    painter.fillRect(rect, background);
    painter.setPen(text);
    painter.drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     model_->Cell(col, row));
}

void TStringGridView::DrawFocusFrame(QPainter& painter, const QRect& rect) const
{
    // A cell under 2 pixels in either direction gets no frame.
    if (rect.width() < 2 || rect.height() < 2)
        return;
    // Every other pixel of the cell's outline, walked round once so that no
    // pixel is met twice (an inverted pixel inverted again would vanish).
    const QRect r = rect.adjusted(0, 0, -1, -1);
    QPolygon outline;
    outline.reserve(2 * (r.width() + r.height()));
    // Each side stops one short of its end, so each corner is added once: a rect whose right is 3
    // past its left and bottom 2 below its top gives 3 + 2 + 3 + 2 = 10 points, and every other
    // one leaves 5 dots.
    for (int x = r.left(); x < r.right(); ++x)
        outline << QPoint(x, r.top());
    for (int y = r.top(); y < r.bottom(); ++y)
        outline << QPoint(r.right(), y);
    for (int x = r.right(); x > r.left(); --x)
        outline << QPoint(x, r.bottom());
    for (int y = r.bottom(); y > r.top(); --y)
        outline << QPoint(r.left(), y);
    QPolygon dots;
    dots.reserve(outline.size() / 2 + 1);
    for (qsizetype i = 0; i < outline.size(); i += 2)
        dots << outline[i];

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // With clipping off, the frame is drawn whole even when the exposed area covers only part of
    // the cell.
    painter.setClipping(false);
    // Inverted, as the window system draws it, so the frame shows on
    // whatever colour the cell was painted in; a device that cannot invert
    // gets the frame in the text colour.
    if (painter.paintEngine() && painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes)) {
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(QColor(255, 255, 255), 0));
    }
    else {
        painter.setPen(QPen(palette().color(QPalette::Text), 0));
    }
    painter.drawPoints(dots);
    painter.restore();
}

void TStringGridView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    // The exposed area is first filled with color_, which also covers the space past the last
    // cell.
    painter.fillRect(event->rect(), color_);
    // lastPaintCells_ counts the cells drawn in this event.
    lastPaintCells_ = 0;
    if (!model_)
        return;
    const QRect clip = event->rect();
    const int width = viewport()->width();
    const int height = viewport()->height();

    // The visible columns and rows with their positions.
    std::vector<std::pair<int, int>> cols;
    std::vector<std::pair<int, int>> rows;
    int x = 0;
    for (int c = 0; c < model_->FixedCols() && x < width; ++c) {
        cols.emplace_back(c, x);
        x += ColExtent(c);
    }
    for (int c = model_->LeftCol(); c < model_->ColCount() && x < width; ++c) {
        cols.emplace_back(c, x);
        x += ColExtent(c);
    }
    int y = 0;
    for (int r = 0; r < model_->FixedRows() && y < height; ++r) {
        rows.emplace_back(r, y);
        y += RowExtent(r);
    }
    for (int r = model_->TopRow(); r < model_->RowCount() && y < height; ++r) {
        rows.emplace_back(r, y);
        y += RowExtent(r);
    }

    const TGridRect sel = model_->Selection();
    const bool focused = hasFocus();
    // canvas_ points to this painter only while the cells are drawn and is cleared afterwards.
    canvas_ = &painter;
    for (const auto& [row, top] : rows) {
        const int h = model_->RowHeight(row);
        if (h <= 0)
            continue;
        const int hLine = RowLine(row);
        for (const auto& [col, left] : cols) {
            const int w = model_->ColWidth(col);
            if (w <= 0)
                continue;
            const QRect cell(left, top, w, h);
            // The extra pixel redraws a cell whose grid lines lie in the exposed area, so those
            // lines are drawn again too.
            if (!clip.intersects(cell.adjusted(0, 0, 1, 1)))
                continue;
            TGridDrawState state;
            // Fixed cells are never selected or focused.
            state.Fixed = row < model_->FixedRows() || col < model_->FixedCols();
            state.Selected = !state.Fixed && sel.Contains(col, row);
            state.Focused = !state.Fixed && focused && col == model_->Col() && row == model_->Row();
            // save and restore keep a handler's pen, brush or font from reaching the next cell or
            // the grid lines.
            painter.save();
            painter.setFont(font());
            try {
                if (OnDrawCell)
                    OnDrawCell(painter, col, row, cell, state);
                else
                    DefaultDrawCell(painter, col, row, cell, state);
            } catch (const std::exception&) {
                // A failing painter leaves the cell as it is; the event loop must go on.
            } catch (...) {
            }
            painter.restore();
            // The current cell of a focused grid gets the focus frame over
            // whatever the painter drew, also a replaced one: inside a marked
            // range it is the cell that shows where the marking ends.
            if (state.Focused)
                DrawFocusFrame(painter, cell);
            ++lastPaintCells_;
            // Lines are drawn after the cell: the vertical one runs the cell's height plus the row
            // line, so the corner pixel belongs to it.
            if (ColLine(col))
                painter.fillRect(left + w, top, 1, h + hLine, lineColor_);
            if (hLine)
                painter.fillRect(left, top + h, w, 1, lineColor_);
        }
    }
    canvas_ = nullptr;
}

void TStringGridView::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first so that the viewport has its new size before the bar ranges are
    // worked out.
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// ---- Mouse ------------------------------------------------------------------

TGridMouseEvent TStringGridView::MakeMouseEvent(const QMouseEvent* event) const
{
    TGridMouseEvent e;
    e.Button = event->button();
    e.Buttons = event->buttons();
    e.Modifiers = event->modifiers();
    const QPoint p = event->position().toPoint();
    e.X = p.x();
    e.Y = p.y();
    MouseToCell(e.X, e.Y, e.Col, e.Row);
    return e;
}

void TStringGridView::CallSafely(const std::function<void()>& call) const
{
    // No exception may leave an event handler: Qt ends the program then.
    try {
        call();
    } catch (...) {
    }
}

void TStringGridView::mousePressEvent(QMouseEvent* event)
{
    if (!model_)
        return;
    // Focus comes only when the policy takes clicks.
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    dragStartX_ = p.x();
    dragStartY_ = p.y();
    // Only the left button sizes, moves or selects; other buttons just reach OnMouseDown.
    if (event->button() == Qt::LeftButton) {
        const int sizing = model_->HasOption(goColSizing) ? SizingColumnAt(p.x(), p.y()) : -1;
        if (sizing >= 0) {
            drag_ = TDragMode::ColSizing;
            dragIndex_ = sizing;
            // The width at the press: with width 64 pressed at x 100, a move to 130 gives 94, and
            // a move to 20 gives 0, clamped.
            sizingOffset_ = model_->ColWidth(sizing);
        } else {
            int col, row;
            MouseToCell(p.x(), p.y(), col, row);
            if (col >= 0 && row >= 0) {
                const bool fixedRow = row < model_->FixedRows();
                const bool fixedCol = col < model_->FixedCols();
                // A header cell of a scrolled column starts a pending column move, and a
                // fixed-column cell of a scrolled row a pending row move. The corner of fixed rows
                // and columns does nothing, and a data cell becomes current, with Shift extending
                // the range when goRangeSelect is set.
                if (fixedRow && !fixedCol && model_->HasOption(goColMoving)) {
                    drag_ = TDragMode::ColMovePending;
                    dragIndex_ = col;
                } else if (fixedCol && !fixedRow && model_->HasOption(goRowMoving)) {
                    drag_ = TDragMode::RowMovePending;
                    dragIndex_ = row;
                } else if (!fixedRow && !fixedCol) {
                    const bool extend = (event->modifiers() & Qt::ShiftModifier) && model_->HasOption(goRangeSelect);
                    model_->MoveCurrent(col, row, extend);
                    drag_ = TDragMode::Select;
                }
            }
        }
        UpdateFromModel();
    }
    // The handler runs after the grid's own work, so it sees the new current cell.
    const TGridMouseEvent e = MakeMouseEvent(event);
    if (OnMouseDown)
        CallSafely([&] { OnMouseDown(e); });
    event->accept();
}

void TStringGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click is a second press for the grid's purposes.
    mousePressEvent(event);
}

void TStringGridView::mouseMoveEvent(QMouseEvent* event)
{
    if (!model_)
        return;
    const QPoint p = event->position().toPoint();
    switch (drag_) {
    case TDragMode::ColSizing:
        // The width follows the mouse's offset from the press; the column under sizing is
        // dragIndex_.
        model_->SetColWidth(dragIndex_, std::max(0, sizingOffset_ + p.x() - dragStartX_));
        UpdateFromModel();
        break;
    case TDragMode::Select: {
        // Dragging past an edge scrolls one cell per move.
        if (p.y() >= viewport()->height())
            model_->SetTopRow(std::min(model_->TopRow() + 1, MaxTopRow()));
        else if (p.y() < FixedHeight() && model_->TopRow() > model_->FixedRows())
            model_->SetTopRow(model_->TopRow() - 1);
        if (p.x() >= viewport()->width())
            model_->SetLeftCol(std::min(model_->LeftCol() + 1, MaxLeftCol()));
        else if (p.x() < FixedWidth() && model_->LeftCol() > model_->FixedCols())
            model_->SetLeftCol(model_->LeftCol() - 1);
        int col, row;
        // The current cell follows the nearest data cell, extending the marking when goRangeSelect
        // is set, so a drag marks a range.
        NearestDataCell(p.x(), p.y(), col, row);
        model_->MoveCurrent(col, row, model_->HasOption(goRangeSelect));
        UpdateFromModel();
        break;
    }
    case TDragMode::ColMovePending:
        // A move of more than MoveThreshold pixels along its axis turns a pending move into a
        // move; a click without one moves nothing.
        if (std::abs(p.x() - dragStartX_) > MoveThreshold)
            drag_ = TDragMode::ColMoving;
        break;
    case TDragMode::RowMovePending:
        if (std::abs(p.y() - dragStartY_) > MoveThreshold)
            drag_ = TDragMode::RowMoving;
        break;
    case TDragMode::ColMoving:
    case TDragMode::RowMoving:
        break;
    case TDragMode::None:
        // With no drag, a move only changes the cursor over a sizable border.
        if (model_->HasOption(goColSizing) && SizingColumnAt(p.x(), p.y()) >= 0)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
        break;
    }
    // The handler gets every move, in any drag mode.
    const TGridMouseEvent e = MakeMouseEvent(event);
    if (OnMouseMove)
        CallSafely([&] { OnMouseMove(e); });
    event->accept();
}

void TStringGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!model_)
        return;
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (drag_ == TDragMode::ColMoving) {
            int col, row;
            // y is held at the fixed height at the least, so a drop over the header still finds
            // the column under the pointer; a drop left of the scrolled columns gives LeftCol, and
            // one past the last gives the last visible column.
            NearestDataCell(p.x(), std::max(p.y(), FixedHeight()), col, row);
            if (col >= model_->FixedCols() && col != dragIndex_)
                model_->MoveColumn(dragIndex_, col);
        } else if (drag_ == TDragMode::RowMoving) {
            int col, row;
            NearestDataCell(std::max(p.x(), FixedWidth()), p.y(), col, row);
            if (row >= model_->FixedRows() && row != dragIndex_)
                model_->MoveRow(dragIndex_, row);
        }
        // Any left release ends the drag, pending moves included.
        drag_ = TDragMode::None;
        dragIndex_ = -1;
        UpdateFromModel();
    }
    const TGridMouseEvent e = MakeMouseEvent(event);
    if (OnMouseUp)
        CallSafely([&] { OnMouseUp(e); });
    event->accept();
}

// ---- Keyboard and focus -----------------------------------------------------

bool TStringGridView::focusNextPrevChild(bool next)
{
    // With tabs on, Tab moves between cells instead of leaving the grid.
    if (model_ && model_->HasOption(goTabs))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TStringGridView::MoveCurrentBy(int dCol, int dRow, bool extend)
{
    // The target may lie outside the grid, as Up on the first row gives Row() - 1; MoveCurrent
    // receives it as it is.
    model_->MoveCurrent(model_->Col() + dCol, model_->Row() + dRow, extend);
}

void TStringGridView::keyPressEvent(QKeyEvent* event)
{
    if (!model_)
        return;
    int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (OnKeyDown)
        CallSafely([&] { OnKeyDown(key, mods); });
    // A key that is 0 after OnKeyDown gets no further handling from the grid.
    if (key == 0) {
        event->accept();
        return;
    }
    const bool extend = (mods & Qt::ShiftModifier) && model_->HasOption(goRangeSelect);
    const bool ctrl = mods & Qt::ControlModifier;
    const int fixedCols = model_->FixedCols();
    const int fixedRows = model_->FixedRows();
    switch (key) {
    case Qt::Key_Up:
        MoveCurrentBy(0, -1, extend);
        break;
    case Qt::Key_Down:
        MoveCurrentBy(0, 1, extend);
        break;
    case Qt::Key_Left:
        MoveCurrentBy(-1, 0, extend);
        break;
    case Qt::Key_Right:
        MoveCurrentBy(1, 0, extend);
        break;
    // With 10 visible rows, top row 25 and current row 30, the top goes to 15 and the current row
    // to 20.
    case Qt::Key_PageUp: {
        const int page = VisibleRowCount();
        model_->SetTopRow(model_->TopRow() - page);
        MoveCurrentBy(0, -page, extend);
        break;
    }
    case Qt::Key_PageDown: {
        const int page = VisibleRowCount();
        // The top is held at MaxTopRow, so the last page stays full.
        model_->SetTopRow(std::min(model_->TopRow() + page, MaxTopRow()));
        MoveCurrentBy(0, page, extend);
        break;
    }
    // Home goes to the first scrolled column, and with Ctrl to the first scrolled row too; End
    // goes to the last column, and with Ctrl to the last row.
    case Qt::Key_Home:
        model_->MoveCurrent(fixedCols, ctrl ? fixedRows : model_->Row(), extend);
        break;
    case Qt::Key_End:
        model_->MoveCurrent(model_->ColCount() - 1, ctrl ? model_->RowCount() - 1 : model_->Row(), extend);
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        if (!model_->HasOption(goTabs)) {
            // Without goTabs, the base handler takes Tab, and focusNextPrevChild moves focus on.
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        int col = model_->Col() + (key == Qt::Key_Tab ? 1 : -1);
        int row = model_->Row();
        // Tab wraps: with 5 columns, 1 of them fixed, Tab at column 4 of row 3 goes to column 1 of
        // row 4; the last row stays the last, and Backtab wraps the other way.
        if (col >= model_->ColCount()) {
            col = fixedCols;
            row = std::min(row + 1, model_->RowCount() - 1);
        } else if (col < fixedCols) {
            col = model_->ColCount() - 1;
            row = std::max(row - 1, fixedRows);
        }
        model_->MoveCurrent(col, row, false);
        break;
    }
    default:
        // Other keys go to the base handler and skip the scrolling and the sync below.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // After each handled key the current cell is scrolled into view, then the bars are synced and
    // the grid repainted.
    ScrollInView(model_->Col(), model_->Row());
    UpdateFromModel();
    event->accept();
}

void TStringGridView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The repaint removes the focus frame and the focused-cell colours, since paintEvent reads
    // hasFocus.
    viewport()->update();
    if (OnExit)
        CallSafely([&] { OnExit(); });
}

} // namespace platform
