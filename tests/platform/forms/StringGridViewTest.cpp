// The grid view on the offscreen platform: cells under the mouse, range
// selection by mouse and keyboard, column sizing and moving, and painting that
// touches only the visible cells.
#include "platform/forms/StringGridView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

using platform::TGridDrawState;
using platform::TGridMouseEvent;
using platform::TGridRect;
using platform::TStringGridModel;
using platform::TStringGridView;

namespace {

// The same value the model test builds from goFixedVertLine, goVertLine, goRangeSelect,
// goColSizing, goRowMoving and goColMoving.
constexpr platform::TGridOptions TableOptions = 917;

// 10 columns of 64 pixels and 100 rows of 24 pixels, one fixed row and column,
// the table's options (vertical lines only, so a column takes 65 pixels and a
// row 24).
struct GridFixture : ::testing::Test {
    TStringGridView view;
    // view is declared before model, so it is built first and the reference binds to the model the
    // view owns.
    TStringGridModel& model = *view.Model();
    // Filled by the mouse callbacks, in the order the events arrive.
    std::vector<TGridMouseEvent> downs, moves, ups;

    void SetUp() override
    {
        model.SetColCount(10);
        model.SetRowCount(100);
        model.SetFixedCols(1);
        model.SetFixedRows(1);
        model.SetOptions(TableOptions);
        // Each cell reads column/row, so moved contents show where they came from.
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 10; ++c)
                model.SetCell(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
        model.NotifyChanged();
        view.resize(420, 320);
        view.show();
        view.UpdateFromModel();
        // The callbacks are set after setup, so nothing before the test body is recorded.
        view.OnMouseDown = [this](const TGridMouseEvent& e) { downs.push_back(e); };
        view.OnMouseMove = [this](const TGridMouseEvent& e) { moves.push_back(e); };
        view.OnMouseUp = [this](const TGridMouseEvent& e) { ups.push_back(e); };
    }

    void Mouse(QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPointF local(x, y);
        const QPointF global = view.viewport()->mapToGlobal(local);
        // A release holds no buttons. A move names no button of its own but holds the left one,
        // which makes it part of a drag.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent ev(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
        // Sent straight to the viewport, so the handlers have run before Mouse returns.
        QCoreApplication::sendEvent(view.viewport(), &ev);
    }
    // One move halfway and one at the end, so a drag reports two moves.
    void Drag(int x0, int y0, int x1, int y1, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, x0, y0, Qt::LeftButton, mods);
        Mouse(QEvent::MouseMove, (x0 + x1) / 2, (y0 + y1) / 2, Qt::LeftButton, mods);
        Mouse(QEvent::MouseMove, x1, y1, Qt::LeftButton, mods);
        Mouse(QEvent::MouseButtonRelease, x1, y1, Qt::LeftButton, mods);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent ev(QEvent::KeyPress, key, mods);
        // Keys go to the view itself, not to the viewport.
        QCoreApplication::sendEvent(&view, &ev);
    }
    // Centre of a visible cell.
    QPoint At(int col, int row) const { return view.CellRect(col, row).center(); }
};

} // namespace

TEST_F(GridFixture, MouseToCellAndCellRectAgree)
{
    int col = 0, row = 0;
    // A column takes 64 pixels plus one for its vertical line, and a row takes 24 pixels. So x 70
    // falls in column 1 (65 to 129), and y 30 falls in row 1 (24 to 47).
    view.MouseToCell(70, 30, col, row);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);
    // The cell rectangle leaves out the line pixel, so it is 64 wide.
    EXPECT_EQ(view.CellRect(1, 1), QRect(65, 24, 64, 24));
    EXPECT_EQ(view.CellRect(0, 0), QRect(0, 0, 64, 24));
    // A point left of the grid gives -1 for both the column and the row.
    view.MouseToCell(-1, 5, col, row);
    EXPECT_EQ(col, -1);
    EXPECT_EQ(row, -1);
    EXPECT_TRUE(view.CellRect(5, 90).isEmpty()) << "a row far below the view is not visible";

    model.SetColWidth(2, 0); // hidden column takes no pixels
    EXPECT_TRUE(view.CellRect(2, 1).isEmpty());
    // Column 2 takes no pixels, so x 140 falls past column 1 into column 3.
    view.MouseToCell(140, 30, col, row);
    EXPECT_EQ(col, 3);
}

TEST_F(GridFixture, DragSelectsARangeAndReportsCells)
{
    const QPoint a = At(1, 1), b = At(3, 4);
    Drag(a.x(), a.y(), b.x(), b.y());
    EXPECT_EQ(model.Selection(), (TGridRect{1, 1, 3, 4}));
    // The press reports the cell under it; the release reports the cell and pixel where the drag
    // ended.
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].Col, 1);
    EXPECT_EQ(downs[0].Row, 1);
    EXPECT_EQ(downs[0].Button, Qt::LeftButton);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(ups[0].Col, 3);
    EXPECT_EQ(ups[0].Row, 4);
    EXPECT_EQ(ups[0].X, b.x());
    EXPECT_EQ(moves.size(), 2u);

    // Shift+click extends from the anchor; a plain click collapses.
    const QPoint c = At(2, 6);
    // The anchor stays at (1, 1) from the drag, so the shift click spans to (2, 6).
    Mouse(QEvent::MouseButtonPress, c.x(), c.y(), Qt::LeftButton, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, c.x(), c.y(), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(model.Selection(), (TGridRect{1, 1, 2, 6}));
    EXPECT_EQ(ups.back().Modifiers, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonPress, c.x(), c.y());
    Mouse(QEvent::MouseButtonRelease, c.x(), c.y());
    EXPECT_EQ(model.Selection(), (TGridRect{2, 6, 2, 6}));

    // A drag upward and leftward gives the same normalised rectangle.
    Drag(b.x(), b.y(), a.x(), a.y());
    EXPECT_EQ(model.Selection(), (TGridRect{1, 1, 3, 4}));
    // The current column is 1, where the reversed drag ended, while the rectangle stays
    // normalised.
    EXPECT_EQ(model.Col(), 1);

    // A release outside the cells reports -1.
    Mouse(QEvent::MouseButtonPress, a.x(), a.y());
    Mouse(QEvent::MouseButtonRelease, -20, -20);
    EXPECT_EQ(ups.back().Col, -1);
    EXPECT_EQ(ups.back().Row, -1);
}

TEST_F(GridFixture, DragPastTheBottomScrollsAndExtends)
{
    const QPoint a = At(1, 2);
    Mouse(QEvent::MouseButtonPress, a.x(), a.y());
    // Each move below the viewport scrolls by one row. Five moves take the top row from 1 to 6,
    // and the selection grows into the newly shown rows while its top stays at row 2.
    for (int i = 0; i < 5; ++i)
        Mouse(QEvent::MouseMove, a.x(), view.viewport()->height() + 10);
    Mouse(QEvent::MouseButtonRelease, a.x(), view.viewport()->height() + 10);
    EXPECT_EQ(model.TopRow(), 6);
    EXPECT_GT(model.Selection().Bottom, 10);
    EXPECT_EQ(model.Selection().Top, 2);
}

TEST_F(GridFixture, KeyboardMovesAndExtendsTheSelection)
{
    model.MoveCurrent(1, 1, false);
    // Shift extends from (1, 1): two downs and one right give rows 1 to 3 and columns 1 to 2.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(model.Selection(), (TGridRect{1, 1, 2, 3}));
    // Without Shift the range collapses, and the current cell (2, 3) moves down to (2, 4).
    Key(Qt::Key_Down);
    EXPECT_EQ(model.Selection(), (TGridRect{2, 4, 2, 4}));
    // Four ups from row 4 stop at row 1, the first row below the fixed one.
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    EXPECT_EQ(model.Row(), 1) << "the fixed row is never entered";

    // Ctrl+End goes to the last cell and scrolls it fully into the viewport.
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(model.Col(), 9);
    EXPECT_EQ(model.Row(), 99);
    const QRect last = view.CellRect(9, 99);
    ASSERT_FALSE(last.isEmpty()) << "the current cell is scrolled into view";
    EXPECT_TRUE(view.viewport()->rect().contains(last));
    // The scroll bar counts from the first data row, so its value is the top row less the one
    // fixed row.
    EXPECT_EQ(view.verticalScrollBar()->value(), model.TopRow() - 1);

    // Ctrl+Shift+Home extends back to the first data cell, (1, 1), and scrolls to it.
    Key(Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model.Selection(), (TGridRect{1, 1, 9, 99}));
    EXPECT_EQ(model.TopRow(), 1);

    Key(Qt::Key_PageDown);
    // Page Down moves by as many rows as VisibleRowCount gives.
    EXPECT_EQ(model.Row(), 1 + view.VisibleRowCount());

    // A key handler may consume the key.
    view.OnKeyDown = [](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Down)
            key = 0;
    };
    const int row = model.Row();
    Key(Qt::Key_Down);
    EXPECT_EQ(model.Row(), row);
}

TEST_F(GridFixture, ColumnBorderInTheFixedRowSizesTheColumn)
{
    // Column 2 spans x 130 to 193, so the press lands on its line pixel.
    const int border = view.CellRect(2, 0).right() + 1; // 194
    Mouse(QEvent::MouseButtonPress, border, 10);
    Mouse(QEvent::MouseMove, border + 30, 10);
    Mouse(QEvent::MouseButtonRelease, border + 30, 10);
    // Dragging the border 30 pixels right gives 64 + 30 = 94.
    EXPECT_EQ(model.ColWidth(2), 94);
    EXPECT_EQ(model.Selection(), (TGridRect{1, 1, 1, 1})) << "sizing does not select";
    Mouse(QEvent::MouseButtonPress, border + 30, 10);
    Mouse(QEvent::MouseMove, border - 100, 10);
    Mouse(QEvent::MouseButtonRelease, border - 100, 10);
    // Dragging 130 pixels back would give -36, which is clamped.
    EXPECT_EQ(model.ColWidth(2), 0) << "never below zero";

    model.SetOptions(TableOptions & ~platform::goColSizing);
    const int border3 = view.CellRect(3, 0).right() + 1;
    Drag(border3, 10, border3 + 30, 10);
    EXPECT_EQ(model.ColWidth(3), 64) << "without the option a border drag sizes nothing";
}

TEST_F(GridFixture, DraggingInTheFixedAreaMovesColumnsAndRows)
{
    const QPoint from = At(1, 0), to = At(3, 0);
    // A header drag from column 1 to column 3 moves the column as MoveColumn(1, 3) does: column 2
    // shifts to column 1 in every row.
    Drag(from.x(), from.y(), to.x(), to.y());
    EXPECT_EQ(model.Cell(3, 5), "1/5");
    EXPECT_EQ(model.Cell(1, 5), "2/5");
    EXPECT_EQ(ups.back().Row, 0);

    const QPoint rFrom = At(0, 2), rTo = At(0, 5);
    // The same drag in the fixed column moves row 2 to row 5, and row 3 shifts up to row 2.
    Drag(rFrom.x(), rFrom.y(), rTo.x(), rTo.y());
    EXPECT_EQ(model.Cell(0, 5), "0/2");
    EXPECT_EQ(model.Cell(0, 2), "0/3");

    // A click on a header cell without moving moves nothing.
    const QPoint h = At(4, 0);
    // Two pixels within the same header cell count as a click.
    Drag(h.x(), h.y(), h.x() + 2, h.y());
    EXPECT_EQ(model.Cell(4, 0), "4/0");
}

TEST_F(GridFixture, ScrollBarsCountWholeCells)
{
    // Scroll values count whole rows past the fixed one. A value of 10 puts row 11 on top, drawn
    // right below the fixed row at y 24.
    view.verticalScrollBar()->setValue(10);
    EXPECT_EQ(model.TopRow(), 11);
    EXPECT_EQ(view.CellRect(1, 11).top(), 24);
    view.horizontalScrollBar()->setValue(2);
    EXPECT_EQ(model.LeftCol(), 3);
    int col, row;
    // With column 3 now first after the fixed column, x 70 lands in it.
    view.MouseToCell(70, 30, col, row);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 11);
    view.MouseToCell(10, 10, col, row);
    EXPECT_EQ(col, 0) << "fixed cells stay";
    EXPECT_EQ(row, 0);
    // The largest value leaves the last VisibleRowCount rows on screen: 100 rows, less the fixed
    // one, less those shown.
    EXPECT_EQ(view.verticalScrollBar()->maximum(), 100 - 1 - view.VisibleRowCount());
}

TEST_F(GridFixture, FocusOutIsReported)
{
    int exits = 0;
    // Only the focus-out event is sent, and OnExit is called once for it.
    view.OnExit = [&] { ++exits; };
    QFocusEvent ev(QEvent::FocusOut, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(&view, &ev);
    EXPECT_EQ(exits, 1);
}

// The current cell of a focused grid carries the window system's focus
// frame, drawn by the view after the cell's painter, whatever that painter
// drew: every other pixel of the cell's outline inverted, so it shows on a
// white cell and on a black one alike. Without the focus there is none.
TEST_F(GridFixture, TheCurrentCellOfAFocusedGridHasAnInvertedDottedFrame)
{
    // A painter that fills every cell flat, marked or not: column 3 black,
    // the others white.
    view.OnDrawCell = [](QPainter& p, int col, int, const QRect& rect, TGridDrawState) {
        // Flat colours make every pixel the frame changes detectable.
        p.fillRect(rect, col == 3 ? Qt::black : Qt::white);
    };
    view.activateWindow();
    view.setFocus();
    // Focus arrives through the window system, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return view.hasFocus(); }));
    // Dots along the top and the left edge of a cell (the frame's pixels
    // alternate, so half of them differ from the cell's colour).
    auto frameDots = [](const QImage& image, const QRect& cell, QRgb fill) {
        // The top edge without its last pixel and the left edge without either corner: width +
        // height - 3 pixels, which is 85 for a 64 by 24 cell.
        int dots = 0;
        for (int x = cell.left(); x < cell.right(); ++x)
            dots += image.pixel(x, cell.top()) != fill ? 1 : 0;
        for (int y = cell.top() + 1; y < cell.bottom(); ++y)
            dots += image.pixel(cell.left(), y) != fill ? 1 : 0;
        return dots;
    };
    for (const auto& [col, fill] : {std::pair{3, qRgb(0, 0, 0)}, std::pair{4, qRgb(255, 255, 255)}}) {
        SCOPED_TRACE(col);
        model.SetSelection(TGridRect{col, 2, col, 5});   // current cell (col, 5)
        // Rows 2 to 4 of the column are marked but not current; the last check of the loop shows
        // they get no frame.
        view.UpdateFromModel();
        const QImage image = view.viewport()->grab().toImage();
        const QRect current = view.CellRect(col, 5);
        const int outline = current.width() + current.height() - 3;
        const int dots = frameDots(image, current, fill);
        // Alternate pixels give half the outline, 42 out of 85, with one either way for where the
        // pattern starts.
        EXPECT_GE(dots, outline / 2 - 1);
        EXPECT_LE(dots, outline / 2 + 1);
        // Inverted: white on black, black on white.
        EXPECT_EQ(image.pixel(current.left(), current.top()), fill ^ 0x00FFFFFFu);
        // The cell inside the frame and the other marked cells keep the painter's colour.
        EXPECT_EQ(image.pixel(current.center()), fill);
        EXPECT_EQ(frameDots(image, view.CellRect(col, 4), fill), 0);
    }

    view.clearFocus();
    ASSERT_FALSE(view.hasFocus());
    // After losing focus, the current cell (4, 5) shows no frame.
    const QImage unfocused = view.viewport()->grab().toImage();
    EXPECT_EQ(frameDots(unfocused, view.CellRect(4, 5), qRgb(255, 255, 255)), 0);
}

TEST_F(GridFixture, ThrowingCallbacksDoNotEscape)
{
    // Both callbacks throw, and the view must catch them both in the event handlers and in
    // painting.
    view.OnMouseUp = [](const TGridMouseEvent&) { throw std::runtime_error("handler failed"); };
    view.OnDrawCell = [](QPainter&, int, int, const QRect&, TGridDrawState) { throw std::runtime_error("draw failed"); };
    const QPoint a = At(1, 1);
    // A drag that ends where it began still calls OnMouseUp, and the grab calls OnDrawCell.
    EXPECT_NO_THROW(Drag(a.x(), a.y(), a.x(), a.y()));
    EXPECT_NO_THROW(view.viewport()->grab());
}

TEST(StringGridViewPaint, HugeGridPaintsOnlyVisibleCells)
{
    TStringGridView view;
    TStringGridModel& model = *view.Model();
    model.BeginUpdate();
    // 40 by 65536 cells, written inside one batch, with one cell per row.
    model.SetColCount(40);
    model.SetRowCount(65536);
    for (int r = 0; r < 65536; ++r)
        model.SetCell(r % 40, r, QString::number(r));
    model.EndUpdate();
    view.resize(600, 400);
    view.show();

    std::vector<std::pair<int, int>> drawn;
    std::vector<TGridDrawState> states;
    // Records every cell drawn, then draws it the default way.
    view.OnDrawCell = [&](QPainter& p, int col, int row, const QRect& rect, TGridDrawState state) {
        drawn.emplace_back(col, row);
        states.push_back(state);
        view.DefaultDrawCell(p, col, row, rect, state);
    };
    model.SetSelection(TGridRect{2, 3, 3, 4});
    view.UpdateFromModel();
    view.viewport()->grab();
    // The cells that fit whole, with two to spare in each direction: 18 rows by 11 columns, 198
    // cells.
    const int rows = 400 / 24 + 2, cols = 600 / 64 + 2;
    ASSERT_FALSE(drawn.empty());
    EXPECT_LE(int(drawn.size()), rows * cols);
    // The view's own count of painted cells agrees with the callback's count.
    EXPECT_EQ(view.LastPaintCellCount(), int(drawn.size()));
    int selected = 0, fixed = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_LT(drawn[i].second, rows);
        selected += states[i].Selected;
        fixed += states[i].Fixed;
    }
    // The selection from (2, 3) to (3, 4) covers four cells, all of them on screen.
    EXPECT_EQ(selected, 4);
    EXPECT_GT(fixed, 0);

    drawn.clear();
    // Scrolled to the end, the top row is the first of the last VisibleRowCount rows.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    EXPECT_EQ(model.TopRow(), 65536 - view.VisibleRowCount());
    view.viewport()->grab();
    ASSERT_FALSE(drawn.empty());
    EXPECT_LE(int(drawn.size()), rows * cols);
    bool sawLast = false;
    for (auto [col, row] : drawn) {
        // Only the fixed row 0 and the rows from the top row down are drawn, and row 65535 is
        // among them.
        EXPECT_TRUE(row == 0 || row >= model.TopRow());
        sawLast = sawLast || row == 65535;
    }
    EXPECT_TRUE(sawLast);
}
