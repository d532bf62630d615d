/*
 * Paints the data parts of a chart with QPainter and finds what lies under a pointer. A
 * TChartFrame maps row keys and values to device pixels, with keys along x for upright charts and
 * up the y axis for Horizontal ones, and Back(z) adds the oblique offset for depth. Bars, areas
 * and ribbons draw item by item, or, when rows crowd closer than a pixel, fold into
 * per-pixel-column extents (TColumns) that are swept through depth and filled as polygons. Walls,
 * grid, markers, value marks and the pie draw separately. The hit tests walk the same geometry
 * front to back and fall back to the title, legend, axis and plot rectangles.
 */
#include "platform/ChartPainters.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace chart {

// ---- Frame ---------------------------------------------------------------------------

double TChartFrame::KeyPx(double key) const
{
    // A zero-size range divides by 1 instead, so a degenerate axis gives finite pixels rather than
    // infinities. Example: Key.Lo 0, size 10, plot left 100 and width 500, key 4 gives t 0.4 and
    // pixel 300 upright; in Horizontal charts the same t is measured up from the bottom.
    const double size = Key.Size() != 0 ? Key.Size() : 1;
    const double t = (key - Key.Lo) / size;
    return Horizontal ? Plot.bottom() - t * Plot.height() : Plot.left() + t * Plot.width();
}

// The mirror of KeyPx with the directions swapped: values run up in upright charts and rightward
// in Horizontal ones. Example: Value.Lo 0, size 50, bottom 400, height 300, value 25 gives 400 -
// 0.5 * 300 = 250.
double TChartFrame::ValuePx(double value) const
{
    const double size = Value.Size() != 0 ? Value.Size() : 1;
    const double t = (value - Value.Lo) / size;
    return Horizontal ? Plot.left() + t * Plot.width() : Plot.bottom() - t * Plot.height();
}

// The two mappings are put into device (x, y) order for the orientation, then shifted by the depth
// offset of z.
QPointF TChartFrame::Point(double key, double value, double z) const
{
    const QPointF p = Horizontal ? QPointF(ValuePx(value), KeyPx(key)) : QPointF(KeyPx(key), ValuePx(value));
    return p + Back(z);
}

// The absolute size keeps the density positive on a reversed range. Callers compare it with 1 to
// tell when rows crowd into fewer pixels than there are rows: a 500-pixel-wide plot over 1000 rows
// gives 0.5.
double TChartFrame::PixelsPerKey() const
{
    const double size = Key.Size() != 0 ? std::abs(Key.Size()) : 1;
    return (Horizontal ? Plot.height() : Plot.width()) / size;
}

// The inverse of KeyPx; an empty plot returns Key.Lo rather than dividing by a zero extent.
double TChartFrame::KeyFromPx(double px) const
{
    const double extent = Horizontal ? Plot.height() : Plot.width();
    if (extent <= 0)
        return Key.Lo;
    const double t = Horizontal ? (Plot.bottom() - px) / extent : (px - Plot.left()) / extent;
    return Key.Lo + t * Key.Size();
}

// The inverse of ValuePx, with the same fallback to Value.Lo for an empty plot.
double TChartFrame::ValueFromPx(double px) const
{
    const double extent = Horizontal ? Plot.width() : Plot.height();
    if (extent <= 0)
        return Value.Lo;
    const double t = Horizontal ? (px - Plot.left()) / extent : (Plot.bottom() - px) / extent;
    return Value.Lo + t * Value.Size();
}

// A quarter of the percent of the smaller side, rounded: a 400 by 300 area at 40 percent gives 300
// * 40 / 400 = 30 pixels. The clamp caps the depth at a quarter of that side.
double DepthPixels(const QRectF& area, int percent)
{
    percent = std::clamp(percent, 0, 100);
    return std::round(std::min(area.width(), area.height()) * percent / 400.0);
}

namespace {

// Rows visible in the frame, one beyond each side so that lines leave the plot.
void VisibleIndices(const TChartFrame& frame, int count, int& first, int& last)
{
    // The key range may run backwards, so its ends are ordered first. With count 0, last becomes
    // -1 and every loop over first..last is empty. Example: keys 10.3 to 20.7 over 100 rows give
    // first 9 and last 22.
    const double lo = std::min(frame.Key.Lo, frame.Key.Hi);
    const double hi = std::max(frame.Key.Lo, frame.Key.Hi);
    first = std::max(0, int(std::floor(lo)) - 1);
    last = std::min(count - 1, int(std::ceil(hi)) + 1);
}

QColor Shade(const QColor& c, int factor)
{
    // Qt divides the colour's value by factor / 100, so 150 leaves two thirds of the brightness.
    return c.darker(factor);
}

// A curve laid into pixel columns along the row direction: for each column
// the extent of what is drawn across it in the value direction (pixels).
struct TColumns {
    // Index k of Lo and Hi is the column Start + k.
    long Start = 0;                        // first column (pixel)
    std::vector<double> Lo, Hi;            // NaN where nothing is drawn
    void Reset(long start, long count)
    {
        Start = start;
        // A negative count gives empty vectors rather than a huge allocation; every column starts
        // empty.
        Lo.assign(std::size_t(std::max(0L, count)), NullValue);
        Hi.assign(std::size_t(std::max(0L, count)), NullValue);
    }
    long Count() const { return long(Lo.size()); }
    // Widens one column's extent to cover a..b in either order; columns outside the span are
    // dropped without error. Example: a column holding 10..20 becomes 10..25 after Add(c, 15, 25).
    void Add(long column, double a, double b)
    {
        const long k = column - Start;
        if (k < 0 || k >= Count())
            return;
        if (a > b)
            std::swap(a, b);
        double& lo = Lo[std::size_t(k)];
        double& hi = Hi[std::size_t(k)];
        if (IsNull(lo) || a < lo)
            lo = a;
        if (IsNull(hi) || b > hi)
            hi = b;
    }
};

// The row direction in device pixels runs from a to b (increasing); columns
// are counted along it.
struct TAxisSpan {
    long Start;
    long Count;
};

TAxisSpan ColumnSpan(const TChartFrame& frame, double extra)
{
    // The row direction is vertical in Horizontal charts, so the span comes from top and bottom
    // there.
    const double a = frame.Horizontal ? frame.Plot.top() : frame.Plot.left();
    const double b = frame.Horizontal ? frame.Plot.bottom() : frame.Plot.right();
    // The span is widened by extra and by one column at each end. Example: left 10.5, right 110.2,
    // extra 0 give start 9, end 112 and 104 columns.
    const long start = long(std::floor(a - extra)) - 1;
    const long end = long(std::ceil(b + extra)) + 1;
    return {start, end - start + 1};
}

// Adds the segment (u0, w0)-(u1, w1) (row-direction pixel u, value-direction
// pixel w) to the columns it crosses.
void AddSegment(TColumns& cols, double u0, double w0, double u1, double w1)
{
    // The ends are ordered along u so the loop runs forward, with each w kept paired with its u.
    if (u0 > u1) {
        std::swap(u0, u1);
        std::swap(w0, w1);
    }
    const long c0 = long(std::floor(u0));
    const long c1 = long(std::floor(u1));
    // Only the columns inside the span matter.
    const long from = std::max(c0, cols.Start);
    // Columns outside the span are never visited, so a long segment leaving the plot costs nothing
    // beyond it.
    const long to = std::min(c1, cols.Start + cols.Count() - 1);
    const double du = u1 - u0;
    // Each column takes the part of the segment inside [c, c+1) and the value range between its
    // interpolated ends. Example: (0.5, 10) to (2.5, 30) adds 10..15 to column 0, 15..25 to column
    // 1 and 25..30 to column 2.
    for (long c = from; c <= to; ++c) {
        const double a = std::max(u0, double(c));
        const double b = std::min(u1, double(c + 1));
        const double wa = du > 0 ? w0 + (w1 - w0) * (a - u0) / du : w0;
        const double wb = du > 0 ? w0 + (w1 - w0) * (b - u0) / du : w1;
        // The third terms only matter when du is 0, a segment straight across the value direction,
        // where the whole w0..w1 range lands in its single column.
        cols.Add(c, std::min({wa, wb, du > 0 ? wa : w1}), std::max({wa, wb, du > 0 ? wb : w0}));
    }
}

// The columns swept back from depth z0 to z1: every column interval moved by
// the oblique offset, and the union taken per column.
TColumns Sweep(const TColumns& in, const TChartFrame& frame, double z0, double z1)
{
    // Offset per unit depth in (row, value) pixel directions.
    const double du = frame.Horizontal ? -frame.DepthY : frame.DepthX;
    // Horizontal charts run rows up the screen, so the vertical depth offset is negated for u and
    // the horizontal one serves as w.
    const double dw = frame.Horizontal ? frame.DepthX : -frame.DepthY;
    TColumns out;
    // Enough samples that neighbouring depths move the columns by about one pixel, and at least
    // one step. Example: DepthX 20, DepthY 15 and depths 0 to 0.5 give 10 steps and 11 samples; z0
    // equal to z1 gives a plain shift to that depth.
    const long steps = std::max(1L, long(std::ceil(std::max(std::abs(du), std::abs(dw)) * (z1 - z0))));
    // The output is widened at each end by the largest row shift plus one, so shifted columns are
    // not dropped by Add.
    const long reach = long(std::ceil(std::abs(du) * z1)) + 1;
    out.Reset(in.Start - reach, in.Count() + 2 * reach);
    for (long j = 0; j <= steps; ++j) {
        const double t = z0 + (z1 - z0) * double(j) / double(steps);
        // The row shift is rounded to whole columns while the value shift stays fractional.
        const long shift = long(std::lround(du * t));
        const double ws = dw * t;
        for (long k = 0; k < in.Count(); ++k) {
            const double lo = in.Lo[std::size_t(k)];
            if (IsNull(lo))
                continue;
            out.Add(in.Start + k + shift, lo + ws, in.Hi[std::size_t(k)] + ws);
        }
    }
    return out;
}

QPointF Dev(const TChartFrame& frame, double u, double w)
{
    // Turns a (row pixel, value pixel) pair back into device x and y for the orientation.
    return frame.Horizontal ? QPointF(w, u) : QPointF(u, w);
}

// Fills every run of neighbouring columns as one polygon.
void FillColumns(QPainter& painter, const TChartFrame& frame, const TColumns& cols, const QColor& colour)
{
    // Each run walks the lo side forward into the polygon and collects the b side, which flush
    // appends in reverse so the outline goes round the run once.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    QPolygonF poly;
    std::vector<QPointF> bottom;
    // An empty column ends the current run; a run with no columns draws nothing.
    auto flush = [&] {
        if (poly.isEmpty())
            return;
        for (auto it = bottom.rbegin(); it != bottom.rend(); ++it)
            poly << *it;
        painter.drawPolygon(poly);
        poly.clear();
        bottom.clear();
    };
    for (long k = 0; k < cols.Count(); ++k) {
        const double lo = cols.Lo[std::size_t(k)];
        if (IsNull(lo)) {
            flush();
            continue;
        }
        const double hi = cols.Hi[std::size_t(k)];
        // Column k covers the pixel strip from Start + k to one pixel past it.
        const double u = double(cols.Start + k);
        // A column at least a pixel thick in the value direction, so that a
        // flat stretch still shows.
        const double a = lo;
        const double b = std::max(hi, lo + 1.0);
        poly << Dev(frame, u, a) << Dev(frame, u + 1, a);
        bottom.push_back(Dev(frame, u, b));
        bottom.push_back(Dev(frame, u + 1, b));
    }
    flush();
}

// Pixel along the row direction and the value direction of a row and value.
double UPx(const TChartFrame& f, double key) { return f.KeyPx(key); }
double WPx(const TChartFrame& f, double value) { return f.ValuePx(value); }

// Half width of a bar in row units, and its centre offset for series s.
void BarPlace(const TChartModel& model, int series, double& offset, double& half)
{
    // The bar width is a fraction of one row, 1 to 100 percent. With side-by-side bars it is split
    // evenly: 80 percent over 3 series gives slices of 0.2667, series 0 centred at -0.2667 and
    // series 2 at +0.2667, each with half width 0.1333.
    const double width = std::clamp(model.BarWidthPercent, 1, 100) / 100.0;
    const int n = std::max<int>(1, int(model.Series.size()));
    if (model.MultiBar == TMultiBar::Side && n > 1) {
        const double sub = width / n;
        offset = -width / 2 + sub * (series + 0.5);
        half = sub / 2;
    } else {
        offset = 0;
        half = width / 2;
    }
}

void DrawBar3D(QPainter& painter, const QRectF& front, QPointF back, const QColor& colour, bool outline)
{
    // The outline is a darker shade of the fill, and no pen at all when outline is false.
    const QPen pen = outline ? QPen(colour.darker(160), 1) : QPen(Qt::NoPen);
    // A zero back offset, as in 2-D, skips the side faces and draws only the front.
    if (back != QPointF()) {
        painter.setPen(pen);
        painter.setBrush(Shade(colour, 125));
        const QPointF tl = front.topLeft(), tr = front.topRight(), br = front.bottomRight();
        // The top face joins the front's top edge to the same edge moved back; the right face then
        // does the same for the right edge, each in its own darker shade.
        painter.drawPolygon(QPolygonF({tl, tr, tr + back, tl + back}));
        painter.setBrush(Shade(colour, 150));
        painter.drawPolygon(QPolygonF({tr, br, br + back, tr + back}));
    }
    // The front face is drawn last so it covers where the faces meet.
    painter.setPen(pen);
    painter.setBrush(colour);
    painter.drawRect(front);
}

void PaintBars(QPainter& painter, const TChartFrame& frame, const TChartModel& model)
{
    // A chart with no rows draws no bars.
    const int n = model.PointCount();
    if (n == 0)
        return;
    int first = 0, last = 0;
    VisibleIndices(frame, n, first, last);
    const double ppk = frame.PixelsPerKey();
    const int seriesCount = int(model.Series.size());
    const int rows = frame.ZRows;
    const TAxisSpan span = ColumnSpan(frame, 0);

    // Rows from the back to the front; in 2-D with bars behind each other the
    // first curve ends up in front.
    std::vector<int> order;
    for (int s = seriesCount - 1; s >= 0; --s)
        order.push_back(s);
    // Side-by-side and stacked bars do not cover each other within a slot, so they are drawn in
    // series order.
    if (model.MultiBar != TMultiBar::None)
        std::reverse(order.begin(), order.end());

    double offset = 0, half = 0;
    BarPlace(model, 0, offset, half);
    // Half width does not depend on the series in BarPlace, so series 0 stands for all. Example:
    // half 0.4 at 1.5 pixels per key gives a bar 1.2 pixels wide, below 1.5, so the per-column
    // path is taken.
    const bool dense = 2 * half * ppk < 1.5;
    // Column polygons have whole-pixel edges along the row direction, so antialiasing would only
    // blend seams between neighbours.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (dense) {
        // One column per pixel: the union of every bar in it.
        std::vector<TColumns> fronts;
        // One column set per series, indexed by series number, not by drawing order.
        fronts.resize(std::size_t(seriesCount));
        for (int s : order) {
            TColumns& cols = fronts[std::size_t(s)];
            cols.Reset(span.Start, span.Count);
            double off = 0, h = 0;
            BarPlace(model, s, off, h);
            const int count = model.Series[std::size_t(s)].Count();
            // A series shorter than the visible range stops at its own last point.
            const int lastS = std::min(last, count - 1);
            // Both mappings are linear: taken apart once, not per point.
            const double ku = UPx(frame, 0), kd = UPx(frame, 1) - ku;
            const double vw = WPx(frame, 0), vd = WPx(frame, 1) - vw;
            const bool stacked = model.MultiBar == TMultiBar::Stacked;
            const std::vector<double>& values = model.Series[std::size_t(s)].Values;
            const double w0Zero = vw;
            for (int i = first; i <= lastS; ++i) {
                double base = 0, top = values[std::size_t(i)];
                if (IsNull(top))
                    continue;
                // Stacked bars take their base and top from StackedSpan; other bars stand on value
                // 0.
                if (stacked)
                    model.StackedSpan(s, i, base, top);
                const double u0 = ku + kd * (i + off - h);
                const double u1 = ku + kd * (i + off + h);
                const long c0 = long(std::floor(std::min(u0, u1)));
                // The tiny margin keeps a bar that ends exactly on a pixel boundary out of the
                // next column, and max keeps at least one column for a bar narrower than a pixel.
                // Example: edges 10.2 and 11.0 give columns 10 to 10.
                const long c1 = std::max(c0, long(std::floor(std::max(u0, u1) - 1e-9)));
                const double w0 = stacked ? vw + vd * base : w0Zero;
                const double w1 = vw + vd * top;
                for (long c = c0; c <= c1; ++c)
                    cols.Add(c, w0, w1);
            }
        }
        if (frame.Is3D()) {
            // With a single depth row the bars of all series share one slab, so every side body is
            // drawn before any front to keep a later side off an earlier front.
            const bool shared = rows == 1;
            // Shared row: every side first, then every front.
            for (int s : order) {
                const int row = model.ZRowOf(s);
                const double z0 = frame.RowFront(row), z1 = frame.RowBack(row);
                const QColor c = model.Series[std::size_t(s)].Colour;
                // The sweep from the row's front to its back is the whole extruded body in a
                // darker shade; the front, drawn after it, covers its near face.
                FillColumns(painter, frame, Sweep(fronts[std::size_t(s)], frame, z0, z1), Shade(c, 135));
                if (!shared) {
                    // A sweep of zero length only moves the front columns to the row's front
                    // depth.
                    TColumns front = Sweep(fronts[std::size_t(s)], frame, z0, z0);
                    FillColumns(painter, frame, front, c);
                }
            }
            if (shared)
                for (int s : order)
                    FillColumns(painter, frame, Sweep(fronts[std::size_t(s)], frame, 0, 0),
                                model.Series[std::size_t(s)].Colour);
        } else {
            for (int s : order)
                FillColumns(painter, frame, fronts[std::size_t(s)], model.Series[std::size_t(s)].Colour);
        }
        return;
    }

    // Bars of their own: rows from the back, then slot by slot.
    for (int row = rows - 1; row >= 0; --row) {
        const double z0 = frame.RowFront(row), z1 = frame.RowBack(row);
        // The depth a bar spans in its row, as one pixel offset.
        const QPointF back = frame.Back(z1) - frame.Back(z0);
        for (int i = first; i <= last; ++i)
            for (int s : order) {
                if (model.ZRowOf(s) != row)
                    continue;
                const QRectF r = BarRect(frame, model, s, i);
                // BarRect gives an empty rectangle for a null value, and such bars are skipped.
                if (r.isNull())
                    continue;
                // The front is moved to its row's front depth; 2-D passes a zero offset, so no
                // side faces are drawn.
                DrawBar3D(painter, r.translated(frame.Back(z0)), frame.Is3D() ? back : QPointF(),
                          model.Series[std::size_t(s)].PointColour(i), true);
            }
    }
}

// The outline of a curve as (row pixel, value pixel) points, in runs split at
// null points; thinned to first/min/max/last per column when dense.
std::vector<std::vector<QPointF>> CurveRuns(const TChartFrame& frame, const TChartModel& model, int s)
{
    std::vector<std::vector<QPointF>> runs;
    const TSeries& series = model.Series[std::size_t(s)];
    int first = 0, last = 0;
    VisibleIndices(frame, series.Count(), first, last);
    // A series with no visible rows yields no runs.
    if (first > last)
        return runs;
    const double ppk = frame.PixelsPerKey();
    std::vector<int> idx;
    if (ppk < 1.0) {
        // The pixel step is signed as KeyPx has it: in Horizontal charts larger keys sit at
        // smaller y, so the step is negative.
        idx = ThinIndices(series.Values, first, last, UPx(frame, first), frame.Horizontal ? -ppk : ppk);
    } else {
        idx.resize(std::size_t(last - first + 1));
        for (int i = first; i <= last; ++i)
            idx[std::size_t(i - first)] = i;
    }
    std::vector<QPointF> run;
    double prevW = 0;
    for (std::size_t k = 0; k < idx.size(); ++k) {
        const int i = idx[k];
        const double v = series.Values[std::size_t(i)];
        // A null value ends the current run, so the curve has a gap rather than joining across it.
        if (IsNull(v)) {
            if (!run.empty())
                runs.push_back(std::move(run));
            run.clear();
            continue;
        }
        const double u = UPx(frame, i);
        const double w = WPx(frame, v);
        // In stair mode the extra point at the new row but the old value makes a flat step and
        // then a rise. Example: (10, 50) then (20, 30) become (10, 50), (20, 50), (20, 30).
        if (model.Stairs && !run.empty())
            run.emplace_back(u, prevW);
        run.emplace_back(u, w);
        prevW = w;
    }
    if (!run.empty())
        runs.push_back(std::move(run));
    return runs;
}

TColumns RunColumns(const TChartFrame& frame, const std::vector<std::vector<QPointF>>& runs, double extra)
{
    const TAxisSpan span = ColumnSpan(frame, extra);
    TColumns cols;
    cols.Reset(span.Start, span.Count);
    for (const auto& run : runs) {
        // A lone point has no segment, so it marks only its own column with a zero-height extent;
        // FillColumns later thickens that to one pixel.
        if (run.size() == 1) {
            cols.Add(long(std::floor(run[0].x())), run[0].y(), run[0].y());
            continue;
        }
        for (std::size_t k = 1; k < run.size(); ++k)
            AddSegment(cols, run[k - 1].x(), run[k - 1].y(), run[k].x(), run[k].y());
    }
    return cols;
}

void PaintAreas(QPainter& painter, const TChartFrame& frame, const TChartModel& model)
{
    const int seriesCount = int(model.Series.size());
    // Areas are filled down to the low end of the value range, not to value 0.
    const double baseW = WPx(frame, frame.Value.Lo);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Series go from last to first, so series 0 ends up on top.
    for (int s = seriesCount - 1; s >= 0; --s) {
        const TSeries& series = model.Series[std::size_t(s)];
        const int row = model.ZRowOf(s);
        const double z0 = frame.RowFront(row), z1 = frame.RowBack(row);
        if (frame.PixelsPerKey() < 1.0) {
            // Dense: per pixel column the fill from the column's highest point
            // down to the base, and the band the curve takes in the column.
            const TAxisSpan span = ColumnSpan(frame, 0);
            TColumns fill, band;
            fill.Reset(span.Start, span.Count);
            band.Reset(span.Start, span.Count);
            int first = 0, last = 0;
            VisibleIndices(frame, series.Count(), first, last);
            for (int i = first; i <= last; ++i) {
                const double v = series.Values[std::size_t(i)];
                if (IsNull(v))
                    continue;
                // Every row falling into the same pixel column widens that column, so the column
                // shows the union of those rows.
                const long c = long(std::floor(UPx(frame, i)));
                const double w = WPx(frame, v);
                // The fill column reaches from the point to the base; the band column holds only
                // the curve itself.
                fill.Add(c, w, baseW);
                band.Add(c, w, w);
            }
            if (frame.Is3D())
                FillColumns(painter, frame, Sweep(band, frame, z0, z1), Shade(series.Colour, 135));
            // A row with a positive front depth gets its fill moved there; at depth 0 the columns
            // are used unshifted.
            FillColumns(painter, frame, z0 > 0 ? Sweep(fill, frame, z0, z0) : fill, series.Colour);
            continue;
        }
        const auto runs = CurveRuns(frame, model, s);
        if (frame.Is3D()) {
            const TColumns band = RunColumns(frame, runs, 0);
            FillColumns(painter, frame, Sweep(band, frame, z0, z1), Shade(series.Colour, 135));
        }
        painter.setPen(QPen(series.Colour.darker(150), 1));
        painter.setBrush(series.Colour);
        const QPointF shift = frame.Back(z0);
        for (const auto& run : runs) {
            QPolygonF poly;
            poly.reserve(qsizetype(run.size() + 2));
            // Each run becomes one polygon closed down to the base under its first and last
            // points, then moved to its row's front depth.
            poly << Dev(frame, run.front().x(), baseW) + shift;
            for (const QPointF& p : run)
                poly << Dev(frame, p.x(), p.y()) + shift;
            poly << Dev(frame, run.back().x(), baseW) + shift;
            painter.drawPolygon(poly);
        }
    }
}

void PaintRibbons(QPainter& painter, const TChartFrame& frame, const TChartModel& model)
{
    const int seriesCount = int(model.Series.size());
    for (int s = seriesCount - 1; s >= 0; --s) {
        const TSeries& series = model.Series[std::size_t(s)];
        const int row = model.ZRowOf(s);
        const double z0 = frame.RowFront(row), z1 = frame.RowBack(row);
        const auto runs = CurveRuns(frame, model, s);
        // The ribbon body is the curve's columns swept from the row's front to its back, drawn
        // only when the series' line is visible.
        if (series.LineVisible) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            FillColumns(painter, frame, Sweep(RunColumns(frame, runs, 0), frame, z0, z1), series.Colour);
        }
        // The front edge of the ribbon.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(series.Colour.darker(140), 1));
        painter.setBrush(Qt::NoBrush);
        const QPointF shift = frame.Back(z0);
        for (const auto& run : runs) {
            QPolygonF line;
            line.reserve(qsizetype(run.size()));
            for (const QPointF& p : run)
                line << Dev(frame, p.x(), p.y()) + shift;
            painter.drawPolyline(line);
        }
    }
}

} // namespace

// ---- Markers and lines -------------------------------------------------------------

void DrawMarker(QPainter& painter, QPointF p, TMarker marker, double size, const QColor& colour)
{
    // s is half the marker's size: shapes span 2s in each direction, so size 4 gives an 8-pixel
    // square.
    const double s = size;
    const QPen outline(Qt::black, 1);
    // save and restore keep this marker's pen, brush and antialiasing from leaking into later
    // drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(outline);
    painter.setBrush(colour);
    const double x = p.x(), y = p.y();
    switch (marker) {
    case TMarker::Rectangle:
        painter.drawRect(QRectF(x - s, y - s, 2 * s, 2 * s));
        break;
    case TMarker::Circle:
        painter.drawEllipse(p, s, s);
        break;
    case TMarker::Triangle:
        painter.drawPolygon(QPolygonF({QPointF(x, y - s), QPointF(x + s, y + s), QPointF(x - s, y + s)}));
        break;
    case TMarker::DownTriangle:
        painter.drawPolygon(QPolygonF({QPointF(x - s, y - s), QPointF(x + s, y - s), QPointF(x, y + s)}));
        break;
    case TMarker::LeftTriangle:
        painter.drawPolygon(QPolygonF({QPointF(x - s, y), QPointF(x + s, y - s), QPointF(x + s, y + s)}));
        break;
    case TMarker::RightTriangle:
        painter.drawPolygon(QPolygonF({QPointF(x + s, y), QPointF(x - s, y - s), QPointF(x - s, y + s)}));
        break;
    case TMarker::Cross: // an upright plus
        // The line markers are stroked in the series colour instead of the black outline used by
        // the filled shapes.
        painter.setPen(QPen(colour, 1));
        painter.drawLine(QPointF(x - s, y), QPointF(x + s, y));
        painter.drawLine(QPointF(x, y - s), QPointF(x, y + s));
        break;
    case TMarker::DiagCross: // an x
        painter.setPen(QPen(colour, 1));
        painter.drawLine(QPointF(x - s, y - s), QPointF(x + s, y + s));
        painter.drawLine(QPointF(x - s, y + s), QPointF(x + s, y - s));
        break;
    case TMarker::Star: // plus and x together
        painter.setPen(QPen(colour, 1));
        painter.drawLine(QPointF(x - s, y), QPointF(x + s, y));
        painter.drawLine(QPointF(x, y - s), QPointF(x, y + s));
        painter.drawLine(QPointF(x - s, y - s), QPointF(x + s, y + s));
        painter.drawLine(QPointF(x - s, y + s), QPointF(x + s, y - s));
        break;
    case TMarker::Diamond:
        painter.drawPolygon(QPolygonF({QPointF(x, y - s), QPointF(x + s, y), QPointF(x, y + s), QPointF(x - s, y)}));
        break;
    case TMarker::SmallDot:
        painter.setPen(Qt::NoPen);
        // The small dot has a fixed radius of 1 whatever the size asked for.
        painter.drawEllipse(p, 1.0, 1.0);
        break;
    case TMarker::Nothing:
        break;
    }
    painter.restore();
}

Qt::PenStyle PenStyleOf(int penStyle)
{
    // Styles 1 to 4 are dash patterns; 0 and every other value draw solid.
    switch (penStyle) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
    }
}

QPen CurvePen(const QColor& colour, int penStyle, int width)
{
    // The width is held between 1 and 3, and flat caps keep the stroke from running past a line's
    // ends.
    QPen pen(colour, std::clamp(width, 1, 3), PenStyleOf(penStyle));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void DrawLineSample(QPainter& painter, const QRect& rect, int entry, const QColor& colour)
{
    // Entries 1 to 3 are solid lines of width 1 to 3 and entries 4 to 7 are one-pixel dash, dot,
    // dash-dot and dash-dot-dot lines; anything else draws nothing. Example: entry 5 gives width 1
    // and style 2, dotted.
    if (entry <= 0 || entry > 7)
        return;
    const int width = entry < 4 ? entry : 1;
    const int style = entry < 4 ? 0 : entry - 3;
    const int y = rect.top() + (rect.bottom() - rect.top()) / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(CurvePen(colour, style, width));
    // The line is inset by 2 plus its width at each end, so wider lines keep clear of the box
    // edge.
    painter.drawLine(QPoint(rect.left() + 2 + width, y), QPoint(rect.right() - 2 - width, y));
    painter.restore();
}

// ---- Walls and frame ------------------------------------------------------------------

void PaintWalls(QPainter& painter, const TChartFrame& frame, const TChartModel& model, const TTicks& ticks)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF& r = frame.Plot;
    const QColor edge = model.StandardColour;
    // In 3-D with walls, the back wall is the plot moved to full depth, and the left wall and
    // floor join the plot's left and bottom edges to that back wall, each in a darker shade.
    if (frame.Is3D() && model.Walls3D) {
        const QPointF b = frame.Back(1);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(model.BackColour.darker(104));
        painter.drawRect(r.translated(b));
        painter.setBrush(model.BackColour.darker(112));
        painter.drawPolygon(QPolygonF({r.topLeft(), r.topLeft() + b, r.bottomLeft() + b, r.bottomLeft()}));
        painter.setBrush(model.BackColour.darker(122));
        painter.drawPolygon(QPolygonF({r.bottomLeft(), r.bottomRight(), r.bottomRight() + b, r.bottomLeft() + b}));
    }
    const TAxis& keyAxis = model.Axis(model.KeyAxis());
    const TAxis& valueAxis = model.Axis(model.ValueAxis());
    const bool depth = frame.Is3D();
    // Grid lines are clipped to the union of the front and back plot rectangles, grown by a pixel,
    // within whatever clip is already set.
    painter.setClipRect(r.united(r.translated(frame.Back(1))).adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    if (valueAxis.Grid) {
        painter.setPen(QPen(valueAxis.GridColour, 1, Qt::DotLine));
        for (double v : ticks.Value) {
            // Ticks outside the value range are skipped whichever way round the range runs.
            if (v < std::min(frame.Value.Lo, frame.Value.Hi) || v > std::max(frame.Value.Lo, frame.Value.Hi))
                continue;
            // In 3-D a value line runs along the left wall from front to back and then across the
            // back wall.
            if (depth)
                painter.drawLine(frame.Point(frame.Key.Lo, v, 0), frame.Point(frame.Key.Lo, v, 1));
            painter.drawLine(frame.Point(frame.Key.Lo, v, 1), frame.Point(frame.Key.Hi, v, 1));
        }
    }
    if (keyAxis.Grid) {
        painter.setPen(QPen(keyAxis.GridColour, 1, Qt::DotLine));
        for (double k : ticks.Key) {
            if (k < std::min(frame.Key.Lo, frame.Key.Hi) || k > std::max(frame.Key.Lo, frame.Key.Hi))
                continue;
            // In 3-D a key line runs along the floor from front to back and then up the back wall.
            if (depth)
                painter.drawLine(frame.Point(k, frame.Value.Lo, 0), frame.Point(k, frame.Value.Lo, 1));
            painter.drawLine(frame.Point(k, frame.Value.Lo, 1), frame.Point(k, frame.Value.Hi, 1));
        }
    }
    painter.restore();
}

void PaintPlotFrame(QPainter& painter, const TChartFrame& frame, const TChartModel& model)
{
    // With 3-D walls drawn, their edges already outline the plot.
    if (frame.Is3D() && model.Walls3D)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(model.StandardColour, 1));
    painter.setBrush(Qt::NoBrush);
    // The outline is the plot moved by the full-depth offset.
    painter.drawRect(frame.Plot.translated(frame.Back(1)));
    painter.restore();
}

// ---- Curves ---------------------------------------------------------------------------

void PaintSeries(QPainter& painter, const TChartFrame& frame, const TChartModel& model)
{
    // No series or a plot with no area draws nothing.
    if (model.Series.empty() || frame.Plot.width() <= 0 || frame.Plot.height() <= 0)
        return;
    painter.save();
    // Clipped to the front and back plot rectangles together, so depth sweeps may leave the front
    // plot but not the chart.
    painter.setClipRect(frame.Plot.united(frame.Plot.translated(frame.Back(1))), Qt::IntersectClip);
    switch (model.Kind) {
    case TKind::Bar:
    case TKind::HorizBar:
        PaintBars(painter, frame, model);
        break;
    case TKind::Area:
        PaintAreas(painter, frame, model);
        break;
    case TKind::Line:
        // Line charts are painted here only in 3-D, as ribbons; pie charts are not drawn by this
        // function.
        if (frame.Is3D())
            PaintRibbons(painter, frame, model);
        break;
    case TKind::Pie:
        break;
    }
    painter.restore();
}

void PaintMarkers(QPainter& painter, const TChartFrame& frame, const TChartModel& model)
{
    // Markers are drawn only for line charts.
    if (model.Kind != TKind::Line)
        return;
    painter.save();
    painter.setClipRect(frame.Plot.united(frame.Plot.translated(frame.Back(1))), Qt::IntersectClip);
    for (int s = int(model.Series.size()) - 1; s >= 0; --s) {
        const TSeries& series = model.Series[std::size_t(s)];
        if (!series.MarkerVisible || series.Marker == TMarker::Nothing)
            continue;
        // Markers sit at the front depth of their series' row.
        const double z = frame.RowFront(model.ZRowOf(s));
        int first = 0, last = 0;
        VisibleIndices(frame, series.Count(), first, last);
        if (first > last)
            continue;
        std::vector<int> idx;
        const double ppk = frame.PixelsPerKey();
        // Dense series are thinned as CurveRuns does, so markers land on the same points as the
        // curve.
        if (ppk < 1.0) {
            idx = ThinIndices(series.Values, first, last, UPx(frame, first), frame.Horizontal ? -ppk : ppk);
        } else {
            for (int i = first; i <= last; ++i)
                idx.push_back(i);
        }
        for (int i : idx) {
            const double v = series.Values[std::size_t(i)];
            if (!IsNull(v))
                DrawMarker(painter, frame.Point(i, v, z), series.Marker, 4, series.PointColour(i));
        }
    }
    painter.restore();
}

QString ValueText(double value, int decimals)
{
    // Formatted by the default QLocale, so the separators follow the user's settings; decimals are
    // held to 0..15.
    return QLocale().toString(value, 'f', std::clamp(decimals, 0, 15));
}

int DecimalsOfStep(double step)
{
    // A NaN, infinite or zero step gives 0 decimals.
    step = std::abs(step);
    if (!std::isfinite(step) || step <= 0)
        return 0;
    // Steps are round numbers (1, 2, 2.5 or 5 times a power of ten): the
    // first power of ten that makes the step whole.
    double scaled = step;
    // The step is multiplied by ten until it is whole, within a relative tolerance that absorbs
    // floating-point error. Example: 0.25, 2.5, 25 gives 2 decimals; a step never whole within 15
    // places gives 15.
    for (int decimals = 0; decimals < 15; ++decimals, scaled *= 10)
        if (std::abs(scaled - std::round(scaled)) <= 1e-9 * std::max(1.0, scaled))
            return decimals;
    return 15;
}

namespace {
QString MarkText(double v)
{
    // Up to three decimals, in the user's notation.
    QString text = ValueText(v, 3);
    const QChar point = QLocale().decimalPoint().at(0);
    // Zeros are trimmed only when the text holds a decimal point, so 100 keeps its zeros. Example:
    // 2.500 becomes 2.5 and 3.000 becomes 3.
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(1);
    }
    return text;
}

void DrawMarkBox(QPainter& painter, const QRectF& box, const QString& text, const QPointF& anchor,
                 const QPointF& boxFoot, const QColor& colour)
{
    // The leader is drawn first, in the series colour, so the pale box and its black border and
    // centred text cover its end.
    painter.setPen(QPen(colour, 1));
    painter.drawLine(anchor, boxFoot);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(255, 255, 225));
    painter.drawRect(box);
    painter.drawText(box, Qt::AlignCenter, text);
}
} // namespace

void PaintMarks(QPainter& painter, const TChartFrame& frame, const TChartModel& model, const QFont& font)
{
    if (model.Kind == TKind::Pie)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    const QFontMetricsF fm(font, painter.device());
    const double lineHeight = fm.height();
    const double arrow = 6;
    // Each series keeps its own overlap state; marks of different series may overlap each other.
    for (int s = 0; s < int(model.Series.size()); ++s) {
        const TSeries& series = model.Series[std::size_t(s)];
        if (!series.MarksVisible)
            continue;
        const bool bars = model.Kind == TKind::Bar || model.Kind == TKind::HorizBar;
        double offset = 0, half = 0;
        if (bars)
            BarPlace(model, s, offset, half);
        const double z = frame.RowFront(model.ZRowOf(s));
        int first = 0, last = 0;
        VisibleIndices(frame, series.Count(), first, last);
        QRectF previous;
        double nextFree = -1e300;          // row pixel where the next mark may start
        // Horizontal charts place larger keys higher, so the row pixel is negated to make u grow
        // with the key and nextFree comparisons hold either way.
        const double dir = frame.Horizontal ? -1 : 1;
        for (int i = first; i <= last; ++i) {
            const double v = series.Values[std::size_t(i)];
            if (IsNull(v))
                continue;
            // For bars the mark is placed at the bar's centre, key i plus its offset.
            const double u = dir * UPx(frame, i + offset);
            if (u < nextFree)
                continue;                  // tested before any text is measured
            double base = 0, top = v;
            // Bars anchor at their stacked top, while the text still shows the point's own value.
            if (bars)
                model.StackedSpan(s, i, base, top);
            QPointF anchor = frame.Point(i + offset, top, z);
            if (bars && frame.Is3D())
                anchor += (frame.Back(frame.RowBack(model.ZRowOf(s))) - frame.Back(z)) / 2;
            const QString text = MarkText(v);
            const double w = fm.horizontalAdvance(text) + 4;
            const double h = lineHeight + 2;
            QRectF box;
            QPointF foot;
            // Horizontal charts put the box to the right of the anchor, centred on it; upright
            // charts put it above, centred. Both leave a 6-pixel gap for the leader.
            if (frame.Horizontal) {
                box = QRectF(anchor.x() + arrow, anchor.y() - h / 2, w, h);
                foot = QPointF(box.left(), anchor.y());
            } else {
                box = QRectF(anchor.x() - w / 2, anchor.y() - arrow - h, w, h);
                foot = QPointF(anchor.x(), box.bottom());
            }
            // Only the last drawn box is checked for overlap.
            if (!previous.isNull() && box.intersects(previous))
                continue;
            DrawMarkBox(painter, box, text, anchor, foot, series.Colour);
            previous = box;
            // A point whose centre lies within this box cannot get a mark.
            nextFree = frame.Horizontal ? -box.top() : box.right();
        }
    }
    painter.restore();
}

// ---- Pie --------------------------------------------------------------------------------

QRectF PieRect(const QRectF& area, const TChartModel& model)
{
    // The pie takes 80 percent of the smaller side and is flattened to 60 percent of its height in
    // 3-D. Example: a 500 by 300 area gives 240 by 240, or 240 by 144 in 3-D.
    const double side = std::max(0.0, std::min(area.width(), area.height()) * 0.8);
    QRectF r(0, 0, side, model.View3D ? side * 0.6 : side);
    r.moveCenter(area.center());
    return r;
}

namespace {
double PieTotal(const TChartModel& model)
{
    double total = 0;
    // Null and negative slices count as zero, so they get no share of the pie.
    for (const TPieSlice& s : model.Slices)
        total += std::max(0.0, IsNull(s.Value) ? 0.0 : s.Value);
    return total;
}

QPointF EllipsePoint(const QRectF& r, double degrees)
{
    const double a = degrees * M_PI / 180.0;
    // Angles run counter-clockwise from three o'clock; sin is subtracted because device y grows
    // downward. Example: 90 degrees gives the top centre of the ellipse.
    return {r.center().x() + r.width() / 2 * std::cos(a), r.center().y() - r.height() / 2 * std::sin(a)};
}
} // namespace

void PaintPie(QPainter& painter, const QRectF& bounds, const TChartModel& model, const QFont& font)
{
    const double total = PieTotal(model);
    // A pie with nothing positive to show, or no room, draws nothing.
    if (total <= 0 || bounds.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The rim depth is a percent of the pie's height, at least 2 pixels. Example: height 144 at 20
    // percent gives 28.8.
    const double depth = model.View3D ? std::max(2.0, bounds.height() * std::clamp(model.Depth3DPercent, 0, 100) / 100.0) : 0;
    // Slices run counter-clockwise from three o'clock.
    std::vector<double> start, sweep;
    double angle = 0;
    for (const TPieSlice& s : model.Slices) {
        const double v = std::max(0.0, IsNull(s.Value) ? 0.0 : s.Value);
        // Each slice's sweep is its share of 360 degrees: values 1 and 3 give 90 and 270.
        const double a = v / total * 360.0;
        start.push_back(angle);
        sweep.push_back(a);
        angle += a;
    }
    if (depth > 0) {
        // The rim: the part of each slice's arc on the front half (180..360).
        for (std::size_t k = 0; k < model.Slices.size(); ++k) {
            // Angles 180 to 360 are the lower half on screen, the only part of the rim that shows;
            // slices that do not reach it are skipped.
            const double a0 = std::max(start[k], 180.0);
            const double a1 = std::min(start[k] + sweep[k], 360.0);
            if (a1 <= a0)
                continue;
            QPolygonF rim;
            // A polygon point about every 3 degrees, with at least 2 steps, runs along the arc and
            // back along the same arc moved down by the depth.
            const int steps = std::max(2, int((a1 - a0) / 3));
            for (int j = 0; j <= steps; ++j)
                rim << EllipsePoint(bounds, a0 + (a1 - a0) * j / steps);
            for (int j = steps; j >= 0; --j)
                rim << EllipsePoint(bounds, a0 + (a1 - a0) * j / steps) + QPointF(0, depth);
            painter.setPen(QPen(model.Slices[k].Colour.darker(170), 1));
            painter.setBrush(model.Slices[k].Colour.darker(140));
            painter.drawPolygon(rim);
        }
    }
    // The slices are drawn after the rim so their tops cover its upper edge; drawPie takes
    // sixteenths of a degree.
    for (std::size_t k = 0; k < model.Slices.size(); ++k) {
        if (sweep[k] <= 0)
            continue;
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(model.Slices[k].Colour);
        painter.drawPie(bounds, int(std::lround(start[k] * 16)), int(std::lround(sweep[k] * 16)));
    }
    // Value marks around the pie, each left out when it would overlap the last.
    if (!model.Series.empty() && model.Series.front().MarksVisible) {
        painter.setFont(font);
        const QFontMetricsF fm(font, painter.device());
        QRectF previous;
        for (std::size_t k = 0; k < model.Slices.size(); ++k) {
            if (sweep[k] <= 0)
                continue;
            const double mid = start[k] + sweep[k] / 2;
            const QPointF edge = EllipsePoint(bounds, mid);
            // The leader runs from the slice's mid-angle on the edge to a point 14 pixels beyond
            // it.
            const QPointF out = EllipsePoint(bounds.adjusted(-14, -14, 14, 14), mid);
            const QString text = MarkText(model.Slices[k].Value);
            const double w = fm.horizontalAdvance(text) + 4, h = fm.height() + 2;
            QRectF box(0, 0, w, h);
            // The box is pushed out by half its size along the mid-angle, so on the right side it
            // starts at the leader's end and on the left it ends there.
            box.moveCenter(out + QPointF(std::cos(mid * M_PI / 180) * w / 2, -std::sin(mid * M_PI / 180) * h / 2));
            if (!previous.isNull() && box.intersects(previous))
                continue;
            DrawMarkBox(painter, box, text, edge, out, model.Slices[k].Colour);
            previous = box;
        }
    }
    painter.restore();
}

// ---- Hit testing ------------------------------------------------------------------------

QRectF BarRect(const TChartFrame& frame, const TChartModel& model, int series, int index)
{
    double base, top;
    // StackedSpan gives the bar's base and top; a null top means no bar.
    model.StackedSpan(series, index, base, top);
    if (IsNull(top))
        return {};
    double offset = 0, half = 0;
    BarPlace(model, series, offset, half);
    // The corners are taken at depth 0 and normalized, so negative bars and reversed axes still
    // give a positive rectangle.
    const QPointF a = frame.Point(index + offset - half, base);
    const QPointF b = frame.Point(index + offset + half, top);
    QRectF r = QRectF(a, b).normalized();
    // Zero-height bars still get one pixel.
    if (r.height() < 1)
        r.setHeight(1);
    if (r.width() < 1)
        r.setWidth(1);
    return r;
}

namespace {
double SegmentDistance(QPointF p, QPointF a, QPointF b)
{
    // The point is projected onto the segment, clamped to its ends; a zero-length segment measures
    // from a. Example: p (5, 5) to a (0, 0) and b (10, 0) projects to (5, 0), 5 pixels away.
    const QPointF d = b - a;
    const double len2 = d.x() * d.x() + d.y() * d.y();
    double t = len2 > 0 ? ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + d * t - p;
    return std::sqrt(q.x() * q.x() + q.y() * q.y());
}

THit HitBars(const TChartModel& model, const TChartFrame& frame, QPointF p)
{
    const int rows = frame.ZRows;
    const double ppk = frame.PixelsPerKey();
    // Rows to search on each side of the pointer: how far the depth offset reaches in rows, plus
    // one. Example: DepthX 20, DepthY 15 and 10 pixels per key give 3.5 + 1 = 4.5.
    const double reachKeys = std::max(1.0, (std::abs(frame.DepthX) + std::abs(frame.DepthY)) / std::max(ppk, 1e-9) + 1);
    // Front rows first; within a row the curve drawn last is on top.
    for (int row = 0; row < rows; ++row) {
        const double z0 = frame.RowFront(row), z1 = frame.RowBack(row);
        for (int s = int(model.Series.size()) - 1; s >= 0; --s) {
            // Without multi-bar the series are tried from 0 upward, the reverse of drawing order,
            // so the bar on top is found first; otherwise from the last series down.
            const int ss = model.MultiBar == TMultiBar::None ? int(model.Series.size()) - 1 - s : s;
            if (model.ZRowOf(ss) != row)
                continue;
            const double k = frame.KeyFromPx(frame.Horizontal ? p.y() : p.x());
            const int lo = std::max(0, int(std::floor(k - reachKeys)));
            const int hi = std::min(model.Series[std::size_t(ss)].Count() - 1, int(std::ceil(k + reachKeys)));
            int best = -1;
            double bestDist = 1e300;
            for (int i = lo; i <= hi; ++i) {
                const QRectF r = BarRect(frame, model, ss, i);
                if (r.isNull())
                    continue;
                bool inside = false;
                // In 3-D five depths along the row are tried, so a click on a bar's side or top
                // still hits it; in 2-D only the front. The rectangle is grown by a pixel of
                // tolerance.
                for (int j = 0; j <= 4 && !inside; ++j) {
                    const double z = z0 + (z1 - z0) * j / 4.0;
                    inside = r.translated(frame.Back(z)).adjusted(-1, -1, 1, 1).contains(p);
                    if (!frame.Is3D())
                        break;
                }
                if (inside) {
                    // Among bars under the pointer, the one whose slot is nearest the pointer's
                    // key wins.
                    const double d = std::abs(k - i);
                    if (d < bestDist) {
                        bestDist = d;
                        best = i;
                    }
                }
            }
            if (best >= 0)
                return {THitPart::Series, ss, best};
        }
    }
    return {};
}

THit HitLines(const TChartModel& model, const TChartFrame& frame, QPointF p, bool areas)
{
    const double ppk = std::max(frame.PixelsPerKey(), 1e-9);
    for (int s = 0; s < int(model.Series.size()); ++s) {
        const TSeries& series = model.Series[std::size_t(s)];
        const int row = model.ZRowOf(s);
        const double z0 = frame.RowFront(row), z1 = frame.RowBack(row);
        // In 3-D seven depths through the row are tried, each moving the pointer back to the front
        // plane before testing.
        const int steps = frame.Is3D() ? 6 : 0;
        for (int j = 0; j <= steps; ++j) {
            const double z = steps ? z0 + (z1 - z0) * j / steps : 0;
            const QPointF q = p - frame.Back(z);
            const double k = frame.KeyFromPx(frame.Horizontal ? q.y() : q.x());
            // Rows within 5 pixels of the pointer's key, plus one, are searched.
            const double reach = 5.0 / ppk + 1;
            const int lo = std::max(0, int(std::floor(k - reach)));
            const int hi = std::min(series.Count() - 1, int(std::ceil(k + reach)));
            int best = -1;
            // A hit must lie closer than 4.5 pixels to a point or to a line segment.
            double bestDist = 4.5;
            for (int i = lo; i <= hi; ++i) {
                const double v = series.Values[std::size_t(i)];
                if (IsNull(v))
                    continue;
                const QPointF a = frame.Point(i, v);
                double d = std::hypot(q.x() - a.x(), q.y() - a.y());
                if (i + 1 < series.Count() && !IsNull(series.Values[std::size_t(i + 1)])) {
                    const double v1 = series.Values[std::size_t(i + 1)];
                    const QPointF b = frame.Point(i + 1, v1);
                    if (model.Stairs) {
                        const QPointF c = frame.Point(i + 1, v);
                        d = std::min({d, SegmentDistance(q, a, c), SegmentDistance(q, c, b)});
                    } else {
                        d = std::min(d, SegmentDistance(q, a, b));
                    }
                    if (areas) {
                        // Inside the filled part below the line.
                        const double t = (k - i);
                        if (t >= 0 && t <= 1) {
                            const double vv = model.Stairs ? v : v + (v1 - v) * t;
                            const double val = frame.ValueFromPx(frame.Horizontal ? q.x() : q.y());
                            if (val <= vv && val >= frame.Value.Lo)
                                d = 0;
                        }
                    }
                }
                if (d < bestDist) {
                    bestDist = d;
                    // The nearer of the segment's two points.
                    best = i;
                    // Past the midpoint of a segment, the later point is reported.
                    if (i + 1 <= hi && !IsNull(series.Values[std::size_t(i + 1)]) && k - i > 0.5)
                        best = i + 1;
                }
            }
            if (best >= 0)
                return {THitPart::Series, s, best};
        }
    }
    return {};
}

THit HitPie(const TChartModel& model, const QRectF& pie, QPointF p)
{
    if (pie.isEmpty())
        return {};
    const double rx = pie.width() / 2, ry = pie.height() / 2;
    // Scaled so the ellipse is the unit circle, with y flipped to match the drawing angles.
    const double dx = (p.x() - pie.center().x()) / rx;
    const double dy = -(p.y() - pie.center().y()) / ry;
    if (dx * dx + dy * dy > 1)
        return {};
    double a = std::atan2(dy, dx) * 180 / M_PI;
    if (a < 0)
        a += 360;
    const double total = PieTotal(model);
    double start = 0;
    for (std::size_t k = 0; k < model.Slices.size(); ++k) {
        const double v = std::max(0.0, IsNull(model.Slices[k].Value) ? 0.0 : model.Slices[k].Value);
        // Slices are measured as PaintPie lays them out, so the hit angle matches the drawn slice;
        // the slice number is returned as the index with series 0.
        const double sweep = total > 0 ? v / total * 360 : 0;
        if (sweep > 0 && a >= start && a < start + sweep)
            return {THitPart::Series, 0, int(k)};
        start += sweep;
    }
    return {};
}
} // namespace

THit HitTest(const TChartModel& model, const TChartGeometry& g, QPointF p)
{
    THit hit;
    if (model.Kind == TKind::Pie) {
        hit = HitPie(model, g.Pie, p);
    } else if (!model.Series.empty()) {
        switch (model.Kind) {
        case TKind::Bar:
        case TKind::HorizBar: hit = HitBars(model, g.Frame, p); break;
        case TKind::Area: hit = HitLines(model, g.Frame, p, true); break;
        case TKind::Line: hit = HitLines(model, g.Frame, p, false); break;
        case TKind::Pie: break;
        }
    }
    // A data hit takes precedence over every layout rectangle.
    if (hit.Part != THitPart::None)
        return hit;
    // Empty rectangles are skipped; the title, legend and axes are then tried in that order.
    if (!g.Title.isEmpty() && g.Title.contains(p))
        return {THitPart::Title};
    if (!g.Legend.isEmpty() && g.Legend.contains(p))
        return {THitPart::Legend};
    if (!g.LeftAxis.isEmpty() && g.LeftAxis.contains(p))
        return {THitPart::LeftAxis};
    if (!g.RightAxis.isEmpty() && g.RightAxis.contains(p))
        return {THitPart::RightAxis};
    if (!g.BottomAxis.isEmpty() && g.BottomAxis.contains(p))
        return {THitPart::BottomAxis};
    // The plot area counts its depth offset too, and is never reported for pie charts.
    const QRectF plot = g.Frame.Plot.united(g.Frame.Plot.translated(g.Frame.Back(1)));
    if (model.Kind != TKind::Pie && plot.contains(p))
        return {THitPart::Plot};
    return {};
}

} // namespace chart
