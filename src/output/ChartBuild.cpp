/*
 * Turns a marked rectangle of a string grid into a chart model, and lays out a chart's printed
 * rectangle. ReadGrid fills the builder's state (label lines, row labels, up to ChartCurveCount
 * data series and the unit). ApplyTitles, ApplyChartLook, ApplyAxes and SetSeriesStyle then read
 * that state together with the option copies taken from TChartOptions. BuildChart runs these steps
 * in that order, so ReadGrid always comes first. SetSeriesStyle and ApplyRotation can run again
 * later on the same model without rereading the grid.
 */
#include "output/ChartBuild.h"

#include "base/ZT_Tools.h"
#include "platform/ChartPainters.h"
#include "platform/FontNames.h"
#include "platform/StringGrid.h"

#include <algorithm>
#include <cmath>

using namespace chart;

// Starts from the default options, then sets the label line count and the rotation to zero, after
// the copy of the defaults.
TChartBuilder::TChartBuilder()
{
    TChartOptions defaults;
    // LabelRotation is set here through LoadOptionCopies and then reset to 0 two lines below.
    DefaultChartOptions(defaults);
    LoadOptionCopies(defaults);
    LabelColumnUsed.fill(true);
    LabelLines = 0;
    LabelRotation = 0;
}

void TChartBuilder::ClearPointLabels()
{
    for (QString& s : PointLabels)
        s.clear();
}

void TChartBuilder::LoadOptionCopies(const TChartOptions& o)
{
    LabelRotation = o.LabelRotation;
    LeftAxisAuto = o.LeftAxisAuto;
    LeftAxisMin = o.LeftAxisMin;
    LeftAxisMax = o.LeftAxisMax;
    AxisFlags = o.AxisFlags;
    RightAxisAuto = o.RightAxisAuto;
    RightAxisMin = o.RightAxisMin;
    RightAxisMax = o.RightAxisMax;
    Curves = o.Curves;
    BarLayout = o.BarLayout;
    BarWidthPercent = o.BarWidthPercent;
    SeriesStyle = o.SeriesStyle;
    PrintLandscape = (o.Flags & ChartFlagPrintLandscape) != 0;
    AxesColoured = (o.Flags & ChartFlagAxesLikeSeries) != 0;
}

// Rebuilds the labels, the series and the unit from scratch on each call, so earlier results never
// leak into a new read.
void TChartBuilder::ReadGrid(const platform::TStringGridModel& grid, const QRect& marked, const TChartSwitches& sw)
{
    SeriesCount = 0;
    // Label columns: in the table window column 0 is hidden, so "L.1" picks
    // the first visible fixed column (the date) and "L.2" the ones after it.
    const int fixedCols = grid.FixedCols();
    // Example: with 3 fixed columns, n is 2, so label columns 0 to 2 are candidates. With no fixed
    // columns, n is 1. With one fixed column, n is 0, and column 0 counts without Legend1.
    const int n = fixedCols == 0 ? 1 : std::min(fixedCols - 1, ChartCurveCount - 1);
    LabelLines = 0;
    std::vector<int> labelCols;
    for (int k = 0; k < ChartCurveCount; ++k) {
        bool used = false;
        // Column 1 follows Legend1 when column 0 is hidden (width 0) and Legend2 otherwise.
        // Columns from 2 on follow Legend2 alone.
        if (k <= n) {
            if (k == 0)
                used = (sw.Legend1 || n == 0) && grid.ColWidth(0) > 0;
            else if (k == 1)
                used = grid.ColWidth(0) == 0 ? (sw.Legend1 && grid.ColWidth(1) > 0)
                                             : (sw.Legend2 && grid.ColWidth(1) > 0);
            else
                used = sw.Legend2;
        }
        LabelColumnUsed[std::size_t(k)] = used;
        if (used) {
            labelCols.push_back(k);
            // LabelLines stops at ChartMaxLabelLines, but every used column still goes into
            // labelCols and thus into the labels.
            LabelLines = std::min(LabelLines + 1, ChartMaxLabelLines);
        }
    }

    const int top = marked.top(), bottom = marked.bottom();
    Labels.clear();
    Labels.reserve(std::max(0, bottom - top + 1));
    QString label;
    for (int r = top; r <= bottom; ++r) {
        label.clear();
        for (std::size_t j = 0; j < labelCols.size(); ++j) {
            // A row's label texts are joined with a carriage return, one label column per line.
            if (j > 0)
                label += QChar(13);
            label += grid.CellView(labelCols[j], r);
        }
        Labels.push_back(label);
    }

    const int headerRows = grid.FixedRows();
    Unit.clear();
    // Each marked column becomes one series, until ChartCurveCount series exist. Series k takes
    // curve colour ColourFirstCurve + k.
    for (int c = marked.left(); c <= marked.right() && SeriesCount < ChartCurveCount; ++c) {
        const int k = SeriesCount++;
        TSeries& s = DataSeries[std::size_t(k)];
        s.Clear();
        s.Colour = platform::ColorRefToQColor(GraphicsSettings.Colours[std::size_t(ColourFirstCurve + k)]);
        s.MarksVisible = sw.Marks;
        QStringList parts;
        QStringList unitParts;
        for (int r = 0; r < headerRows; ++r) {
            const QString text = TrimControlChars(grid.Cell(c, r));
            if (text.isEmpty())
                continue;
            // Unit text comes from header rows 1 and up whatever the legend switches say. The
            // title drops row 0 without Legend1 and the later rows without Legend2, but only when
            // there are at least two header rows.
            if (r >= 1)
                unitParts << text;
            if (headerRows >= 2 && ((r == 0 && !sw.Legend1) || (r >= 1 && !sw.Legend2)))
                continue;
            parts << text;
        }
        s.Title = parts.join(QStringLiteral(" / "));
        // The unit shown on the left axis comes from the first series alone.
        if (k == 0)
            Unit = unitParts.join(QStringLiteral(" / "));
        s.Values.reserve(std::size_t(std::max(0, bottom - top + 1)));
        for (int r = top; r <= bottom; ++r) {
            const double v = ParseRealTrimmed(grid.CellView(c, r));
            // A cell reading as -9999 becomes a null point instead of a value.
            if (v == -9999.0)
                s.AddNull();
            else
                s.Add(v);
        }
    }
}

void TChartBuilder::BuildChart(TChartModel& model, const platform::TStringGridModel& grid, const QRect& marked,
                               const TChartSwitches& sw, const QStringList& memoLines, bool hasMemo,
                               const QString& chartTitle, const QFont& font)
{
    ReadGrid(grid, marked, sw);
    ApplyTitles(model, sw, memoLines, hasMemo, chartTitle);
    ApplyChartLook(model, font);
    ApplyAxes(model, sw);
    SetSeriesStyle(model, SeriesStyle, sw);
}

void TChartBuilder::ApplyTitles(TChartModel& model, const TChartSwitches& sw, const QStringList& memoLines,
                                bool hasMemo, const QString& chartTitle)
{
    // Once the title is visible, the memo lines are added even when hasMemo is false, provided a
    // chart title exists. Empty memo lines are skipped, and the chart title comes last.
    model.TitleVisible = sw.Titles && ((hasMemo && !memoLines.isEmpty()) || !chartTitle.isEmpty());
    model.TitleLines.clear();
    if (model.TitleVisible) {
        for (const QString& line : memoLines)
            if (!line.isEmpty())
                model.TitleLines << line;
        if (!chartTitle.isEmpty())
            model.TitleLines << chartTitle;
        model.MarginTop = 4;
    }
}

namespace {
// The chart's fonts go into its SVG and metafile copies as they stand: they
// name the family, not Qt's name with the foundry.
QFont Scaled(const QFont& font, double factor)
{
    QFont f = font;
    f.setFamily(platform::FontFamilyName(font.family()));
    // A font with no point size (pointSizeF 0 or less) is scaled from 9 points. Example: 9 × 1.4 =
    // 12.6, which rounds to 13. The result is never below 1.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 9;
    f.setPointSize(std::max(1, int(std::nearbyint(size * factor))));
    return f;
}
} // namespace

void TChartBuilder::ApplyChartLook(TChartModel& model, const QFont& font) const
{
    const QColor back = platform::ColorRefToQColor(GraphicsSettings.Colours[ColourBackground]);
    const QColor standard = platform::ColorRefToQColor(GraphicsSettings.Colours[ColourStandard]);
    model.BackColour = back;
    model.StandardColour = standard;
    model.TitleFont = Scaled(font, 1.4);
    const QFont axisFont = Scaled(font, 1.0);
    for (TAxis* a : {&model.Left, &model.Right, &model.Bottom}) {
        a->Colour = standard;
        a->GridColour = standard;
        a->TitleFont = axisFont;
        a->LabelsFont = axisFont;
    }
    model.LegendFont = axisFont;
    // Example: a 10-point axis font with 2 label lines gives |10 − 4| × 2 = 12. One line gives 6.
    // Zero lines give the minimum of 4.
    model.MarginBottom = std::max(4, std::abs(axisFont.pointSize() - 4) * LabelLines);
    // Rotation values above 2 count as 0 here without being stored. ApplyRotation below writes
    // that reset back into LabelRotation.
    const int rotation = LabelRotation > 2 ? 0 : LabelRotation;
    // A rotated bottom label gets a separation of 1, and an unrotated one gets 8.
    model.Bottom.LabelsAngle = rotation == 1 ? 90 : rotation == 2 ? 270 : 0;
    model.Bottom.LabelsSeparation = model.Bottom.LabelsAngle != 0 ? 1 : 8;
}

void TChartBuilder::ApplyRotation(TChartModel& model)
{
    if (LabelRotation > 2)
        LabelRotation = 0;
    model.Bottom.LabelsAngle = LabelRotation == 1 ? 90 : LabelRotation == 2 ? 270 : 0;
    model.Bottom.LabelsSeparation = model.Bottom.LabelsAngle != 0 ? 1 : 8;
}

void TChartBuilder::ApplyAxes(TChartModel& model, const TChartSwitches& sw) const
{
    model.AxesVisible = true;
    model.View3D = sw.View3D;
    model.Walls3D = sw.View3D;
    model.Left.Visible = true;
    model.Left.Automatic = LeftAxisAuto;
    if (!LeftAxisAuto) {
        model.Left.Maximum = LeftAxisMax;
        model.Left.Minimum = LeftAxisMin;
    }
    model.Right.Automatic = RightAxisAuto;
    if (!RightAxisAuto) {
        model.Right.Maximum = RightAxisMax;
        model.Right.Minimum = RightAxisMin;
    }
    // The right axis shows when a second value axis is asked for.
    model.Right.Visible = (AxisFlags & AxisFlagSecondAxis) != 0;
    model.Bottom.Grid = sw.Grid;
    model.Left.Grid = sw.Grid;
    model.Right.Grid = false;
    model.Bottom.Automatic = true;
    // Without label lines there is nothing to show on the bottom axis, so it is hidden.
    model.Bottom.Visible = LabelLines >= 1;
    model.Bottom.MinorTicks = true;
    model.Left.Title = sw.Unit ? Unit : QString();
}

bool TChartBuilder::SetSeriesStyle(TChartModel& model, int style, const TChartSwitches& sw)
{
    // Zoom is undone only when the model already holds series or slices, that is when the style is
    // applied again.
    if (!model.Series.empty() || !model.Slices.empty())
        model.UndoZoom();
    model.Series.clear();
    model.Slices.clear();
    model.AxesVisible = true;
    model.Walls3D = model.View3D;

    // Styles 0 and 8 and up fall back to 3, a bar chart. The fallback is stored in SeriesStyle.
    if (style == 0 || style > 7)
        style = 3;
    SeriesStyle = uint8_t(style);
    model.MarginTop = 4;
    // The legend needs more than one series, some label lines and one of the legend switches.
    model.LegendVisible = SeriesCount > 1 && LabelLines > 0 && (sw.Legend1 || sw.Legend2);
    model.Labels = Labels;
    model.Stairs = style == 2 || style == 6;
    switch (style) {
    case 1:
    case 2: model.Kind = TKind::Area; break;
    case 4: model.Kind = TKind::HorizBar; break;
    case 5:
    case 6: model.Kind = TKind::Line; break;
    case 7: model.Kind = TKind::Pie; break;
    default: model.Kind = TKind::Bar; break;
    }
    // BarLayout 0 gives no multi-bar layout, 2 gives stacked bars, and any other value gives bars
    // side by side.
    model.MultiBar = BarLayout == 0 ? TMultiBar::None : BarLayout == 2 ? TMultiBar::Stacked : TMultiBar::Side;
    model.BarWidthPercent = BarWidthPercent;

    if (model.Kind == TKind::Pie) {
        model.Walls3D = false;
        if (SeriesCount > 0) {
            // The pie keeps one series, a copy of the first with its values removed, so its title
            // and colour stay.
            TSeries pie = DataSeries[0];
            pie.Values.clear();
            model.Series.push_back(pie);
            const TSeries& first = DataSeries[0];
            // Null and negative values become zero-sized slices.
            auto sliceValue = [](double v) { return IsNull(v) || v < 0 ? 0.0 : v; };
            // Example: 1 column of 5 rows gives 5 slices from the rows, each with its row label
            // and curve colour. 3 columns of 2 rows fail this test and give 3 slices, one per
            // column, from each column's first value.
            if (first.Count() >= SeriesCount) {
                const int n = std::min(first.Count(), ChartCurveCount);
                for (int j = 0; j < n; ++j)
                    model.Slices.push_back({sliceValue(first.Values[std::size_t(j)]),
                                            j < Labels.size() ? Labels[j] : QString(),
                                            platform::ColorRefToQColor(
                                                GraphicsSettings.Colours[std::size_t(ColourFirstCurve + j)])});
                // In the row case the legend does not need more than one series.
                model.LegendVisible = LabelLines > 0 && (sw.Legend1 || sw.Legend2);
            } else {
                for (int j = 0; j < std::min(SeriesCount, ChartCurveCount); ++j) {
                    const TSeries& s = DataSeries[std::size_t(j)];
                    model.Slices.push_back({sliceValue(s.Count() > 0 ? s.Values[0] : NullValue), s.Title, s.Colour});
                }
            }
        }
    } else {
        for (int n = 0; n < SeriesCount; ++n) {
            TSeries s = DataSeries[std::size_t(n)];
            const TCurveStyle& c = Curves[std::size_t(n)];
            // Only line charts take the curve's line and marker options, with the line width
            // limited to 1 to 3.
            if (model.Kind == TKind::Line) {
                s.LineVisible = c.LineVisible;
                s.PenStyle = PenStyleOf(c.PenStyle);
                s.LineWidth = std::clamp<int>(c.LineWidth, 1, 3);
                s.MarkerVisible = c.MarkerVisible;
                s.Marker = MarkerOfStyle(c.MarkerStyle);
            }
            model.Series.push_back(std::move(s));
        }
    }

    // Legend on the right; the value axis may take the first curve's colour.
    model.MarginRight = 3;
    const QColor standard = platform::ColorRefToQColor(GraphicsSettings.Colours[ColourStandard]);
    model.Left.Colour = standard;
    model.Left.GridColour = standard;
    // The left axis takes the first series' colour only when that series has no per-point colours.
    if (AxesColoured && !model.Series.empty() && model.Series.front().PointColours.empty()) {
        model.Left.Colour = model.Series.front().Colour;
        model.Left.GridColour = model.Series.front().Colour;
    }
    // Returns false for a pie, whose axes are not used.
    return model.Kind != TKind::Pie;
}

TMarker MarkerOfStyle(int style)
{
    // Styles outside 0 to MarkerCount − 1 give a cross.
    if (style < 0 || style >= chart::MarkerCount)
        return TMarker::Cross;
    return TMarker(style);
}

QRect ChartPrintRect(int w, int h, const TGraphicsSettings& s, bool portrait)
{
    // Example: w = 1000 with MarginLeft 10 gives left = 50, and MarginRight 10 gives right = 899.
    const int left = int(std::nearbyint(w * s.MarginLeft / 200.0));
    const int top = int(std::nearbyint(h * s.MarginTop / 200.0));
    const int right = int(std::nearbyint(w * (1 - s.MarginRight / 100.0) - 1));
    // Example: h = 1400 with MarginBottom 16 gives 1400 × 0.9 − 1 = 1259, which the portrait case
    // halves to 629.
    int bottom = int(std::nearbyint(h * (1 - s.MarginBottom / 160.0) - 1));
    if (portrait)
        bottom /= 2;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}
