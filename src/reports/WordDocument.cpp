/*
 * Keeps an editable document as a list of blocks, each naming a paragraph or a table by index into
 * separate stores, with a position (block, offset) where typing, breaks, pictures and tables are
 * put. Paragraphs hold runs that refer to interned character formats and to stored pictures by
 * index. Tables keep all cell texts in one UTF-16 pool with cumulative end offsets. Free functions
 * fit column widths and font sizes to the page's text width, measuring with Qt fonts when a GUI
 * application exists. A line view numbers each paragraph and each table cell as one line, in block
 * order, for reading and replacing text.
 */
#include "reports/WordDocument.h"

#include "reports/RtfWriter.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace reports {

// ---- Paragraphs ---------------------------------------------------------------

int TWpParagraph::Length() const
{
    // A picture run counts as one position and a text run as its UTF-16 length; the position's
    // offset and SplitRunsAt use this same count.
    int n = 0;
    for (const TWpRun& run : Runs)
        n += run.Picture >= 0 ? 1 : int(run.Text.size());
    return n;
}

QString TWpParagraph::Text() const
{
    // Pictures are skipped, so once a paragraph holds a picture an index into this text differs
    // from a position offset.
    QString text;
    for (const TWpRun& run : Runs)
        if (run.Picture < 0)
            text += run.Text;
    return text;
}

// ---- Tables -------------------------------------------------------------------

TWpTable::TWpTable(int rows, int cols) : rows_(std::max(rows, 0)), cols_(std::max(cols, 0))
{
    // Cells are stored row by row: ends_[i] is where cell i (row * cols + col) ends in pool_, and
    // it starts at ends_[i - 1], or 0 for the first cell. Negative sizes become 0, giving a table
    // without cells.
    ends_.reserve(std::size_t(rows_) * std::size_t(cols_));
}

void TWpTable::AppendCell(QStringView text)
{
    // Cells beyond rows * cols are ignored.
    if (ends_.size() >= std::size_t(rows_) * std::size_t(cols_))
        return;
    pool_.insert(pool_.end(), text.utf16(), text.utf16() + text.size());
    ends_.push_back(uint32_t(pool_.size()));
}

QStringView TWpTable::Cell(int row, int col) const
{
    // Cells out of range or not yet appended read as empty. The view points into pool_, so a later
    // AppendCell or SetCell may leave it dangling.
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_)
        return {};
    const std::size_t i = std::size_t(row) * std::size_t(cols_) + std::size_t(col);
    if (i >= ends_.size())
        return {};
    const uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    return QStringView(pool_.data() + begin, qsizetype(ends_[i] - begin));
}

void TWpTable::SetCell(int row, int col, QStringView text)
{
    if (row < 0 || col < 0 || row >= rows_ || col >= cols_)
        return;
    // Cells not yet appended become empty ones, so any cell can be set in any order.
    while (ends_.size() < std::size_t(rows_) * std::size_t(cols_))
        ends_.push_back(uint32_t(pool_.size()));
    const std::size_t i = std::size_t(row) * std::size_t(cols_) + std::size_t(col);
    const uint32_t begin = i == 0 ? 0 : ends_[i - 1];
    const uint32_t end = ends_[i];
    // Every later end moves by the change in length: with cells "ab" and "c" (ends 2, 3), setting
    // cell 0 to "xyz" gives delta 1 and ends 3, 4.
    const qsizetype delta = text.size() - qsizetype(end - begin);
    pool_.erase(pool_.begin() + begin, pool_.begin() + end);
    pool_.insert(pool_.begin() + begin, text.utf16(), text.utf16() + text.size());
    for (std::size_t k = i; k < ends_.size(); ++k)
        ends_[k] = uint32_t(qsizetype(ends_[k]) + delta);
}

std::size_t TWpTable::MemoryBytes() const
{
    // An estimate from capacities rather than sizes, so reserved but unused room counts too.
    return sizeof(*this) + pool_.capacity() * sizeof(char16_t) + ends_.capacity() * sizeof(uint32_t)
        + ColWidths.capacity() * sizeof(int) + MinColWidths.capacity() * sizeof(int) + RowShading.capacity();
}

namespace {

std::vector<int> FitWidths(const std::vector<int>& full, const std::vector<int>& leastIn, int available)
{
    // Least widths are clamped to 1..full; a column without one gets 0 and may shrink as far as
    // needed.
    const std::size_t n = full.size();
    std::vector<int> least(n);
    for (std::size_t c = 0; c < n; ++c)
        least[c] = c < leastIn.size() ? std::clamp(leastIn[c], 1, full[c]) : 0;
    const qint64 fullSum = std::accumulate(full.begin(), full.end(), qint64(0));
    // Full widths are returned unchanged when there are no columns, no room, or they already fit.
    if (n == 0 || available <= 0 || fullSum <= available)
        return full;
    const qint64 leastSum = std::accumulate(least.begin(), least.end(), qint64(0));
    std::vector<int> out(n);
    // Each column gets its least width plus a share of the spare room in proportion to what it
    // lacks. Example: full 3000 and 1000, least 1000 and 1000, available 3000: spare 1000, lacking
    // 2000, so the first gets 1000 + 2000 * 1000 / 2000 = 2000 and the second stays 1000. Division
    // floors, so the sum may fall a few twips short.
    if (leastSum <= available) {
        // What is left over the least widths, shared by what each column lacks.
        const qint64 spare = available - leastSum;
        const qint64 lacking = fullSum - leastSum;
        for (std::size_t c = 0; c < n; ++c)
            out[c] = std::max(1, least[c] + int(lacking > 0 ? qint64(full[c] - least[c]) * spare / lacking : 0));
    } else {
        // Even the least widths do not fit: they are scaled by available / leastSum, each kept at
        // least 1 twip.
        for (std::size_t c = 0; c < n; ++c)
            out[c] = std::max(1, int(qint64(least[c]) * available / leastSum));
    }
    return out;
}

std::vector<int> FullWidths(const TWpTable& table)
{
    const std::size_t n = std::size_t(std::max(table.Cols(), 0));
    std::vector<int> full(n);
    for (std::size_t c = 0; c < n; ++c)
        full[c] = c < table.ColWidths.size() ? std::max(table.ColWidths[c], 1) : 1440;
    return full;
}

} // namespace

std::vector<int> FittedColumnWidths(const TWpTable& table, int available)
{
    // Without a least width a column may shrink as far as the others.
    return FitWidths(FullWidths(table), table.MinColWidths, available);
}

TWpTableLayout LayOutTable(const TWpTable& table, int basePoints, int available)
{
    TWpTableLayout layout;
    // Sizes here are in half points: 10 points give base 20.
    const int base = std::max(1, basePoints) * 2;
    layout.HalfPoints = base;
    const std::vector<int> full = FullWidths(table);
    // The font stays at base size when no least size below it is set or there is no room; then
    // only the widths are fitted.
    if (table.LeastFontHalfPoints <= 0 || table.LeastFontHalfPoints >= base || available <= 0) {
        layout.Widths = FitWidths(full, table.MinColWidths, available);
        return layout;
    }
    const int pad = std::max(0, table.CellPadding);
    // A width at another size: the padding stays, the text scales.
    auto scaled = [&](const std::vector<int>& widths, int halfPoints) {
        std::vector<int> out(widths.size());
        for (std::size_t c = 0; c < widths.size(); ++c) {
            const int text = std::max(0, widths[c] - pad);
            // Example: padding 108, width 1548, 18 half points of base 20: the text part 1440
            // becomes ceil(1440 * 18 / 20) = 1296, so 1404 in all.
            out[c] = std::min(widths[c], pad) + int(std::ceil(double(text) * halfPoints / base));
        }
        return out;
    };
    int halfPoints = base;
    // Steps down one half point at a time until the scaled full widths fit; if none does, the loop
    // stops at LeastFontHalfPoints and FitWidths shrinks the columns further.
    for (; halfPoints > table.LeastFontHalfPoints; --halfPoints) {
        const std::vector<int> w = scaled(full, halfPoints);
        if (std::accumulate(w.begin(), w.end(), qint64(0)) <= available)
            break;
    }
    layout.HalfPoints = halfPoints;
    // The least widths are scaled to the same size, so they stay in step with the smaller text.
    layout.Widths = FitWidths(scaled(full, halfPoints), scaled(table.MinColWidths, halfPoints), available);
    return layout;
}

bool CanMeasureText()
{
    // Font metrics need a QGuiApplication; under a core application text is only estimated.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

QFont MeasuringFont(const TWpCharFormat& format)
{
    // At 20 pixels a point the advance is in twips whatever the screen's
    // resolution.
    QFont font(format.Font);
    font.setPixelSize(std::max(1, format.Size * 20));
    font.setBold(format.Bold);
    font.setItalic(format.Italic);
    font.setUnderline(format.Underline);
    return font;
}

double TextTwips(const TWpCharFormat& format, QStringView text)
{
    // Without a GUI each character is estimated at 0.6 of the font size, 12 twips a point: 10
    // characters at 10 points give 1200 twips before the slack factor.
    if (!CanMeasureText())
        return double(text.size()) * format.Size * 12 * WpMeasureSlack;
    return QFontMetricsF(MeasuringFont(format)).horizontalAdvance(text.toString()) * WpMeasureSlack;
}

int FittedLineHalfPoints(double twips, int basePoints, int available, int leastHalfPoints)
{
    const int base = std::max(1, basePoints) * 2;
    if (twips <= available || available <= 0 || leastHalfPoints <= 0 || leastHalfPoints >= base)
        return base;
    // Shrinks in proportion to the overflow: base 20, available 9000, twips 12000 give floor(15) =
    // 15 half points, never fewer than leastHalfPoints.
    return std::max(leastHalfPoints, int(std::floor(base * available / twips)));
}

int WordTextWidth(bool landscape)
{
    const rtf::TRtfDocumentSettings page;
    // Text width of the default page: A4 upright 11906 - 2 * 1134 = 9638 twips, landscape 16838 -
    // 2268 = 14570.
    return (landscape ? page.PaperHeight : page.PaperWidth) - page.MarginLeft - page.MarginRight;
}

// ---- The document -------------------------------------------------------------

TWpDocument::TWpDocument()
{
    Clear();
}

void TWpDocument::Clear()
{
    // Leaves one empty paragraph holding the position and one default format at index 0; the other
    // methods rely on the position always naming a paragraph block.
    blocks_.clear();
    paragraphs_.clear();
    tables_.clear();
    pictures_.clear();
    formats_.assign(1, TWpCharFormat{});
    current_ = 0;
    Landscape = false;
    paragraphs_.emplace_back();
    blocks_.push_back({false, 0});
    posBlock_ = 0;
    posOffset_ = 0;
}

uint32_t TWpDocument::FormatIndex(const TWpCharFormat& format)
{
    // Formats are interned by linear search and kept until Clear, so equal formats share one index
    // and every index a run holds stays valid.
    for (std::size_t i = 0; i < formats_.size(); ++i)
        if (formats_[i] == format)
            return uint32_t(i);
    formats_.push_back(format);
    return uint32_t(formats_.size() - 1);
}

void TWpDocument::SetCurrentFormat(const TWpCharFormat& format)
{
    current_ = FormatIndex(format);
    // An empty paragraph takes the format for its mark, so an empty line has
    // the height of the font that is set.
    TWpParagraph& p = PositionParagraph();
    if (p.Runs.empty())
        p.MarkFormat = current_;
}

std::size_t TWpDocument::SplitRunsAt(TWpParagraph& p, int offset)
{
    // Returns the index of the first run starting at or after offset, cutting a text run when
    // offset falls inside it. Example: runs "abc" and "de", offset 4: the second run becomes "d"
    // and "e" and 2 is returned. A picture is never cut, since its single position can only equal
    // at. An offset past the end gives the run count.
    int at = 0;
    for (std::size_t i = 0; i < p.Runs.size(); ++i) {
        if (at >= offset)
            return i;
        TWpRun& run = p.Runs[i];
        const int len = run.Picture >= 0 ? 1 : int(run.Text.size());
        if (offset < at + len) {
            // Inside a text run: cut it in two.
            TWpRun tail = run;
            tail.Text = run.Text.mid(offset - at);
            run.Text.truncate(offset - at);
            p.Runs.insert(p.Runs.begin() + std::ptrdiff_t(i) + 1, std::move(tail));
            return i + 1;
        }
        at += len;
    }
    return p.Runs.size();
}

void TWpDocument::TypeText(QStringView text)
{
    if (text.isEmpty())
        return;
    TWpParagraph& p = PositionParagraph();
    const std::size_t i = SplitRunsAt(p, posOffset_);
    // Text joins the run just before the position when that run is text in the current format,
    // which keeps runs few.
    if (i > 0 && p.Runs[i - 1].Picture < 0 && p.Runs[i - 1].Format == current_) {
        p.Runs[i - 1].Text.append(text);
    } else {
        TWpRun run;
        run.Format = current_;
        run.Text = text.toString();
        p.Runs.insert(p.Runs.begin() + std::ptrdiff_t(i), std::move(run));
    }
    posOffset_ += int(text.size());
}

int TWpDocument::SplitParagraph(int offset)
{
    // The tail takes the alignment and mark format but not the page break flag. It is stored at
    // the end of paragraphs_ while its block goes right after the current one, so block order, not
    // store order, is document order.
    const int index = blocks_[std::size_t(posBlock_)].Index;
    const std::size_t i = SplitRunsAt(paragraphs_[std::size_t(index)], offset);
    TWpParagraph tail;
    {
        TWpParagraph& p = paragraphs_[std::size_t(index)];
        tail.Align = p.Align;
        tail.MarkFormat = p.MarkFormat;
        tail.Runs.assign(std::make_move_iterator(p.Runs.begin() + std::ptrdiff_t(i)),
                         std::make_move_iterator(p.Runs.end()));
        p.Runs.erase(p.Runs.begin() + std::ptrdiff_t(i), p.Runs.end());
    }
    paragraphs_.push_back(std::move(tail));
    blocks_.insert(blocks_.begin() + posBlock_ + 1, TWpBlock{false, int(paragraphs_.size() - 1)});
    return posBlock_ + 1;
}

void TWpDocument::TypeParagraph()
{
    // Both halves get the current format as their mark, so an empty line on either side has the
    // height of the set font.
    PositionParagraph().MarkFormat = current_;
    posBlock_ = SplitParagraph(posOffset_);
    posOffset_ = 0;
    PositionParagraph().MarkFormat = current_;
}

void TWpDocument::InsertPageBreak()
{
    // At a paragraph's start the break only marks it; elsewhere, or when already marked, the
    // paragraph is split and the tail starts the new page (at offset 0 this leaves an empty marked
    // paragraph before it).
    if (posOffset_ == 0 && !PositionParagraph().PageBreakBefore) {
        PositionParagraph().PageBreakBefore = true;
        return;
    }
    posBlock_ = SplitParagraph(posOffset_);
    posOffset_ = 0;
    PositionParagraph().PageBreakBefore = true;
}

void TWpDocument::InsertPicture(const QByteArray& png, QSize pixels)
{
    // The bytes are kept in pictures_; the run takes one position and is never merged with a
    // neighbour.
    pictures_.push_back({png, pixels});
    TWpParagraph& p = PositionParagraph();
    const std::size_t i = SplitRunsAt(p, posOffset_);
    TWpRun run;
    run.Format = current_;
    run.Picture = int(pictures_.size() - 1);
    p.Runs.insert(p.Runs.begin() + std::ptrdiff_t(i), std::move(run));
    posOffset_ += 1;
}

void TWpDocument::InsertTable(std::unique_ptr<TWpTable> table)
{
    if (!table)
        return;
    // Mid-paragraph the paragraph is split first; the table then goes before the position's
    // paragraph and posBlock_ moves up one, so the position stays on a paragraph. At offset 0 the
    // table lands before the whole paragraph.
    if (posOffset_ > 0) {
        posBlock_ = SplitParagraph(posOffset_);
        posOffset_ = 0;
    }
    tables_.push_back(std::move(table));
    blocks_.insert(blocks_.begin() + posBlock_, TWpBlock{true, int(tables_.size() - 1)});
    ++posBlock_;
}

TWpAlign TWpDocument::Alignment() const
{
    return PositionParagraph().Align;
}

void TWpDocument::SetAlignment(TWpAlign align)
{
    PositionParagraph().Align = align;
}

void TWpDocument::MoveToStart()
{
    // The position moves to the first paragraph block; with none it stays where it was.
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        if (!blocks_[b].IsTable) {
            posBlock_ = int(b);
            posOffset_ = 0;
            return;
        }
    }
}

void TWpDocument::MoveToEnd()
{
    // Tables are inserted before the position's paragraph and split tails after it, so here the
    // last block is a paragraph.
    posBlock_ = int(blocks_.size()) - 1;
    posOffset_ = PositionParagraph().Length();
}

int TWpDocument::LineCount() const
{
    int n = 0;
    // One line per paragraph and one per table cell, row by row, in block order; LineText and
    // SetLineText use the same numbering.
    for (const TWpBlock& b : blocks_)
        n += b.IsTable ? Table(b).Rows() * Table(b).Cols() : 1;
    return n;
}

QString TWpDocument::LineText(int index) const
{
    if (index < 0)
        return QString();
    for (const TWpBlock& b : blocks_) {
        if (!b.IsTable) {
            if (index == 0)
                return Paragraph(b).Text();
            --index;
            continue;
        }
        const TWpTable& t = Table(b);
        // A table without columns has no cells, so the division below is never reached for it.
        const int cells = t.Rows() * t.Cols();
        if (index < cells)
            return t.Cell(index / t.Cols(), index % t.Cols()).toString();
        index -= cells;
    }
    return QString();
}

bool TWpDocument::SetLineText(int index, QStringView text)
{
    if (index < 0)
        return false;
    for (std::size_t bi = 0; bi < blocks_.size(); ++bi) {
        const TWpBlock& b = blocks_[bi];
        if (!b.IsTable) {
            if (index == 0) {
                TWpParagraph& p = paragraphs_[std::size_t(b.Index)];
                // The new text takes the first run's format, or an empty paragraph's mark format;
                // pictures and all other runs are dropped, and empty text leaves no runs.
                const uint32_t format = p.Runs.empty() ? p.MarkFormat : p.Runs.front().Format;
                p.Runs.clear();
                if (!text.isEmpty()) {
                    TWpRun run;
                    run.Format = format;
                    run.Text = text.toString();
                    p.Runs.push_back(std::move(run));
                }
                // Keeps the position inside the paragraph when the new text is shorter.
                if (int(bi) == posBlock_)
                    posOffset_ = std::min(posOffset_, p.Length());
                return true;
            }
            --index;
            continue;
        }
        TWpTable& t = *tables_[std::size_t(b.Index)];
        const int cells = t.Rows() * t.Cols();
        if (index < cells) {
            // SetCell fills cells not yet appended with empty ones.
            t.SetCell(index / t.Cols(), index % t.Cols(), text);
            return true;
        }
        index -= cells;
    }
    return false;
}

std::size_t TWpDocument::MemoryBytes() const
{
    // Text counts at 2 bytes per character of capacity and pictures by their PNG bytes; the format
    // table is not counted.
    std::size_t bytes = blocks_.capacity() * sizeof(TWpBlock) + paragraphs_.capacity() * sizeof(TWpParagraph);
    for (const TWpParagraph& p : paragraphs_)
        for (const TWpRun& r : p.Runs)
            bytes += sizeof(TWpRun) + std::size_t(r.Text.capacity()) * 2;
    for (const auto& t : tables_)
        bytes += t->MemoryBytes();
    for (const TWpPicture& pic : pictures_)
        bytes += std::size_t(pic.Png.size());
    return bytes;
}

} // namespace reports
