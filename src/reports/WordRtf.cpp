/*
 * Streams a TWpDocument out as RTF through rtf::TRtfWriter, and maps the word processor's sixteen
 * colour indices to colours for row shading. TDocWriter first turns every document format into an
 * RTF character format, with one font-table entry per font name. It then opens the writer with
 * that font table, the colour table and the page orientation. Next it writes the blocks in order:
 * paragraphs run by run and tables row by row, so no second copy of the document is built. The
 * text width taken from the writer's page settings governs shrinking of one-line paragraphs, table
 * layout and picture scaling.
 */
#include "reports/WordRtf.h"

#include "platform/SafeFile.h"
#include "reports/RtfWriter.h"


#include <QFontMetricsF>

#include <algorithm>
#include <optional>

namespace reports {

namespace {

constexpr int WordColourCount = 16;

rtf::TAlign AlignOf(TWpAlign a)
{
    switch (a) {
    case TWpAlign::Centre: return rtf::TAlign::Center;
    case TWpAlign::Right: return rtf::TAlign::Right;
    case TWpAlign::Left: break;
    }
    return rtf::TAlign::Left;
}

class TDocWriter {
public:
    TDocWriter(const TWpDocument& doc, QIODevice* device) : doc_(doc), w_(device) {}

    // Formats are converted in document order, so a run's format index also indexes charFormats_.
    // Fonts are looked up by name, so formats sharing a font share one font-table entry.
    bool Write()
    {
        std::vector<rtf::TRtfFont> fonts;
        for (const TWpCharFormat& f : doc_.Formats()) {
            int index = -1;
            for (std::size_t i = 0; i < fonts.size(); ++i)
                if (fonts[i].Name == f.Font)
                    index = int(i);
            if (index < 0) {
                fonts.push_back({f.Font, rtf::CharsetAnsi, rtf::TRtfWriter::FamilyOfFont(f.Font)});
                index = int(fonts.size() - 1);
            }
            rtf::TRtfCharFormat cf;
            cf.Font = index;
            // Sizes are clamped to 1..1638 points before doubling into half points, so a size of 0
            // becomes 2 half points.
            cf.HalfPoints = std::clamp(f.Size, 1, 1638) * 2;
            cf.Bold = f.Bold;
            cf.Italic = f.Italic;
            cf.Underline = f.Underline;
            charFormats_.push_back(cf);
        }
        // Colour n of the table is the word processor's colour index n.
        std::vector<QColor> colours;
        for (int i = 1; i <= WordColourCount; ++i)
            colours.push_back(WordIndexColour(uint8_t(i)));

        rtf::TRtfDocumentSettings settings;
        settings.Landscape = doc_.Landscape;
        w_.Begin(settings, fonts, colours);
        // Paper minus the left and right margins; across the page the paper's height serves as its
        // width.
        textWidth_ = (settings.Landscape ? settings.PaperHeight : settings.PaperWidth) - settings.MarginLeft
            - settings.MarginRight;
        for (const TWpBlock& b : doc_.Blocks()) {
            if (b.IsTable)
                WriteTable(doc_.Table(b));
            else
                WriteParagraph(doc_.Paragraph(b));
        }
        return w_.End();
    }

private:
    // A run's width on one line; the metrics of each format are made once.
    double Twips(uint32_t format, QStringView text)
    {
        if (!CanMeasureText())
            return TextTwips(Format(format), text);
        // The cache grows with the formats, and an index beyond them is clamped to the last slot,
        // as Format and CharFormat clamp theirs.
        if (metrics_.size() < doc_.Formats().size())
            metrics_.resize(doc_.Formats().size());
        std::optional<QFontMetricsF>& m = metrics_[std::min<std::size_t>(format, metrics_.size() - 1)];
        if (!m)
            m.emplace(MeasuringFont(Format(format)));
        // The measured width is raised by WpMeasureSlack, so a line judged to fit here is not
        // wrapped by the word processor's own layout.
        return m->horizontalAdvance(text.toString()) * WpMeasureSlack;
    }
    const TWpCharFormat& Format(uint32_t index) const
    {
        return doc_.Formats()[std::min<std::size_t>(index, doc_.Formats().size() - 1)];
    }
    const rtf::TRtfCharFormat& CharFormat(uint32_t index) const
    {
        return charFormats_[std::min<std::size_t>(index, charFormats_.size() - 1)];
    }

    void WriteParagraph(const TWpParagraph& p)
    {
        if (p.PageBreakBefore)
            w_.PageBreak();
        rtf::TRtfParagraphFormat pf;
        pf.Align = AlignOf(p.Align);
        w_.BeginParagraph(pf);
        if (p.Runs.empty()) {
            // The mark's font gives an empty line its height.
            w_.Text(QStringView(), CharFormat(p.MarkFormat));
        }
        // A line of the report stays one line on the page: too wide a line
        // is set smaller, down to the document's least size.
        double lineTwips = 0;
        // Without a least size, lineTwips stays 0 and no run is shrunk.
        if (doc_.LeastLineHalfPoints > 0) {
            for (const TWpRun& run : p.Runs) {
                if (run.Picture >= 0) {
                    // A paragraph holding a picture is never shrunk: its width is reset to 0 and
                    // measuring stops.
                    lineTwips = 0;
                    break;
                }
                lineTwips += Twips(run.Format, run.Text);
            }
        }
        for (const TWpRun& run : p.Runs) {
            if (run.Picture < 0) {
                rtf::TRtfCharFormat cf = CharFormat(run.Format);
                // Every run gets its size from the same total width, so the whole line shrinks
                // together rather than run by run.
                if (lineTwips > textWidth_)
                    cf.HalfPoints = FittedLineHalfPoints(lineTwips, Format(run.Format).Size, textWidth_,
                                                         doc_.LeastLineHalfPoints);
                w_.Text(run.Text, cf);
                continue;
            }
            const TWpPicture& pic = doc_.Pictures()[std::size_t(run.Picture)];
            // 15 twips a pixel (96 dots per inch), no wider than the text.
            QSize goal = pic.Pixels * 15;
            // For example, a 1000×500 picture is 15000×7500 twips; against a 9638-twip text width
            // it becomes 9638×4819. The width test also keeps the division from dividing by zero.
            if (goal.width() > textWidth_ && goal.width() > 0)
                goal = QSize(textWidth_, int(qint64(goal.height()) * textWidth_ / goal.width()));
            w_.Picture(pic.Png, rtf::TPictureFormat::Png, pic.Pixels, goal);
        }
        w_.EndParagraph();
    }

    void WriteTable(const TWpTable& t)
    {
        // An empty table writes nothing, not even one row.
        if (t.Rows() == 0 || t.Cols() == 0)
            return;
        // The table's font: the largest at which its texts stay on one line.
        const TWpTableLayout layout = LayOutTable(t, Format(t.Format).Size, textWidth_);
        rtf::TRtfCharFormat cf = CharFormat(t.Format);
        cf.HalfPoints = layout.HalfPoints;
        rtf::TRtfParagraphFormat pf;
        pf.Align = AlignOf(t.CellAlign);
        const rtf::TRtfBorder frame{t.FrameWidth, 0, false};
        const rtf::TRtfBorder line{t.LineWidth, 0, false};
        rtf::TRtfRowFormat row;
        row.Cells.resize(std::size_t(t.Cols()));
        // A table wider than the text would run off the paper: fitted to it.
        const std::vector<int>& widths = layout.Widths;
        // Right edges are running sums of the widths: widths 2000 and 3000 give edges 2000 and
        // 5000.
        int edge = 0;
        for (int c = 0; c < t.Cols(); ++c) {
            edge += widths[std::size_t(c)];
            row.Cells[std::size_t(c)].RightEdge = edge;
        }
        std::vector<QStringView> texts(std::size_t(t.Cols()));
        for (int r = 0; r < t.Rows(); ++r) {
            // Rows beyond the end of RowShading stay unshaded.
            const uint8_t shade = r < int(t.RowShading.size()) ? t.RowShading[std::size_t(r)] : 0;
            for (int c = 0; c < t.Cols(); ++c) {
                rtf::TRtfCellFormat& cell = row.Cells[std::size_t(c)];
                // The frame goes on the outer sides of the edge cells and wins where it meets a
                // line. The column line is written on both sides of its boundary: RightBorderCol 1
                // puts it right of column 1 and left of column 2.
                cell.Top = r == 0 ? frame : rtf::TRtfBorder{};
                cell.Bottom = r == t.Rows() - 1 ? frame : (r == t.HeaderBottomRow ? line : rtf::TRtfBorder{});
                cell.Left = c == 0 ? frame : (c == t.RightBorderCol + 1 ? line : rtf::TRtfBorder{});
                cell.Right = c == t.Cols() - 1 ? frame : (c == t.RightBorderCol ? line : rtf::TRtfBorder{});
                // Shades outside 1..16 are written as none.
                cell.Shading = shade >= 1 && shade <= WordColourCount ? shade : 0;
            }
            // The header rows repeat on every page of a long table.
            row.Header = r <= t.HeaderBottomRow;
            for (int c = 0; c < t.Cols(); ++c)
                texts[std::size_t(c)] = t.Cell(r, c);
            // One row format is reused for every row; only its borders, shading and header flag
            // change.
            w_.TextRow(row, texts, cf, pf.Align);
        }
    }

    const TWpDocument& doc_;
    rtf::TRtfWriter w_;
    std::vector<rtf::TRtfCharFormat> charFormats_;
    std::vector<std::optional<QFontMetricsF>> metrics_;
    int textWidth_ = 9638;
};

} // namespace

QColor WordIndexColour(uint8_t index)
{
    static const QRgb palette[WordColourCount] = {
        0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF,
        0x000080, 0x008080, 0x008000, 0x800080, 0x800000, 0x808000, 0x808080, 0xC0C0C0,
    };
    // Index 0 and anything above 16 give an invalid QColor.
    if (index < 1 || index > WordColourCount)
        return QColor();
    return QColor(palette[index - 1]);
}

bool WriteWordRtf(const TWpDocument& document, QIODevice* device)
{
    TDocWriter writer(document, device);
    return writer.Write();
}

bool WriteWordRtfFile(const TWpDocument& document, const QString& fileName, platform::TWriteFailure* failure)
{
    platform::SafeFile file(fileName);
    bool ok = file.Open();
    // Nothing is written when the file did not open; a failed write is reported through Fail
    // before Commit, so ok ends false.
    if (ok && !WriteWordRtf(document, &file.Device()))
        file.Fail();
    ok = ok && file.Commit();
    // *failure is filled only when a pointer is given.
    if (!ok && failure != nullptr)
        *failure = file.WriteFailure();
    return ok;
}

} // namespace reports
