/*
 * Turns a document into RTF bytes and either appends them to a QByteArray or writes them to a
 * QIODevice, through a buffer that is handed on once it reaches 256 KiB. Begin writes the header,
 * the font and colour tables and the page; paragraphs, text runs, pictures, page breaks and table
 * rows follow; End closes the outer group and flushes. Calls that need an open paragraph, row or
 * document open it themselves, and the flags begun_, inParagraph_, inRow_, inCell_ and
 * cellHasParagraph_ carry that state from call to call. A short device write sets failed_, which
 * End reports.
 */
#include "reports/RtfWriter.h"

#include "platform/FileChars.h"
#include "platform/FontNames.h"
#include "platform/TextCodec.h"

#include <QBuffer>
#include <QIODevice>

#include <algorithm>
#include <charconv>

namespace rtf {

namespace {

// Only put checks this size, so a putInt can leave the buffer a few bytes past it; Begin reserves
// 4 KiB more for that.
constexpr qsizetype kFlushAt = 256 * 1024;

// Sixteen bytes hold any int, sign included (at most eleven characters), so to_chars cannot run
// out of room.
void appendInt(QByteArray& out, int value)
{
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr - buf);
}

void appendWord(QByteArray& out, const char* word, int value)
{
    out.append(word);
    appendInt(out, value);
}

const char kHex[] = "0123456789abcdef";

// Writes a byte as \'hh in lower-case hex, for example 0xE9 as \'e9.
void appendHexByte(QByteArray& out, unsigned byte)
{
    out.append("\\'");
    out.append(kHex[(byte >> 4) & 0xF]);
    out.append(kHex[byte & 0xF]);
}

void appendUnicode(QByteArray& out, char16_t unit)
{
    // \u takes a signed 16-bit number; the fallback \'3f is skipped by
    // readers that understand \u (\uc1 is in the header).
    appendWord(out, "\\u", int(int16_t(unit)));
    out.append("\\'3f");
}

const char* familyWord(TFontFamily f)
{
    switch (f) {
    case TFontFamily::Roman: return "\\froman";
    case TFontFamily::Swiss: return "\\fswiss";
    case TFontFamily::Modern: return "\\fmodern";
    case TFontFamily::Script: return "\\fscript";
    case TFontFamily::Decor: return "\\fdecor";
    case TFontFamily::Tech: return "\\ftech";
    case TFontFamily::Nil: break;
    }
    return "\\fnil";
}

// A border of width zero or less writes nothing; the width is capped at 75 twips, and colour index
// 0 (the table's empty first entry) is left out.
void appendBorder(QByteArray& out, const char* prefix, const TRtfBorder& b)
{
    if (b.Width <= 0)
        return;
    out.append(prefix);
    out.append(b.Double ? "\\brdrdb" : "\\brdrs");
    appendWord(out, "\\brdrw", std::min(b.Width, 75));
    if (b.Colour > 0)
        appendWord(out, "\\brdrcf", b.Colour);
}

} // namespace

// Exactly one of device_ and target_ is set by the constructors; flush looks at target_ first.
TRtfWriter::TRtfWriter(QIODevice* device) : device_(device) {}

TRtfWriter::TRtfWriter(QByteArray* target) : target_(target) {}

// Only the buffer is flushed here; the closing brace is written by End alone.
TRtfWriter::~TRtfWriter()
{
    flush();
}

void TRtfWriter::put(const char* s)
{
    buffer_.append(s);
    maybeFlush();
}

// No flush check here; the next put makes it.
void TRtfWriter::putInt(const char* word, int value)
{
    appendWord(buffer_, word, value);
}

void TRtfWriter::maybeFlush()
{
    if (buffer_.size() >= kFlushAt)
        flush();
}

// A target always takes the bytes. A device takes them until its first short write; after that
// each buffer is dropped, though written_ still counts it. With neither set, the write counts as
// failed.
void TRtfWriter::flush()
{
    if (buffer_.isEmpty())
        return;
    if (target_) {
        target_->append(buffer_);
    } else if (device_ && !failed_) {
        if (device_->write(buffer_) != buffer_.size())
            failed_ = true;
    } else {
        failed_ = true;
    }
    written_ += buffer_.size();
    buffer_.clear();
}

// A font index outside the table reads as ANSI.
int TRtfWriter::charsetOf(int font) const
{
    return font >= 0 && font < int(charsets_.size()) ? charsets_[std::size_t(font)] : CharsetAnsi;
}

// Must come before any text; the other writing calls call it with defaults when it has not been
// made.
void TRtfWriter::Begin(const TRtfDocumentSettings& settings, const std::vector<TRtfFont>& fonts,
                       const std::vector<QColor>& colours)
{
    begun_ = true;
    buffer_.reserve(kFlushAt + 4096);
    put("{\\rtf1\\ansi\\ansicpg1252");
    // A negative default font is written as 0.
    putInt("\\deff", std::max(0, settings.DefaultFont));
    put("\\uc1\\deflang1031\n{\\fonttbl");
    std::vector<TRtfFont> list = fonts;
    // An empty font list gets Arial so that \f0 always names a font.
    if (list.empty())
        list.push_back({QStringLiteral("Arial"), CharsetAnsi, TFontFamily::Swiss});
    charsets_.clear();
    // charsets_ keeps each font's set by index, so that later text in that font can be encoded to
    // match it.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TRtfFont& f = list[i];
        putInt("{\\f", int(i));
        put(familyWord(f.Family));
        putInt("\\fcharset", f.Charset);
        buffer_.append(' ');
        // The name is written in the ANSI code page whatever the font's set.
        AppendText(buffer_, CleanFontName(f.Name), CharsetAnsi);
        put(";}");
        charsets_.push_back(f.Charset);
    }
    fontCount_ = int(list.size());
    // The colour table opens with an empty entry, so colours are numbered from 1 and index 0 means
    // the default colour; hence the checks Colour > 0 && Colour <= colourCount_ elsewhere.
    put("}\n{\\colortbl;");
    for (const QColor& c : colours) {
        const QColor rgb = c.toRgb();
        putInt("\\red", rgb.red());
        putInt("\\green", rgb.green());
        putInt("\\blue", rgb.blue());
        put(";");
    }
    colourCount_ = int(colours.size());
    put("}\n{\\*\\generator valdran;}\n");

    // Landscape paper is written wide side first: 11906 by 16838 twips upright becomes
    // \paperw16838\paperh11906.
    int w = settings.PaperWidth;
    int h = settings.PaperHeight;
    if (settings.Landscape && w < h)
        std::swap(w, h);
    putInt("\\paperw", w);
    putInt("\\paperh", h);
    putInt("\\margl", settings.MarginLeft);
    putInt("\\margr", settings.MarginRight);
    putInt("\\margt", settings.MarginTop);
    putInt("\\margb", settings.MarginBottom);
    putInt("\\deftab", settings.DefaultTabWidth);
    if (settings.Landscape)
        put("\\landscape");
    // The section repeats the page for readers that take it from there.
    put("\n\\sectd");
    if (settings.Landscape)
        put("\\lndscpsxn");
    putInt("\\pgwsxn", w);
    putInt("\\pghsxn", h);
    putInt("\\marglsxn", settings.MarginLeft);
    putInt("\\margrsxn", settings.MarginRight);
    putInt("\\margtsxn", settings.MarginTop);
    putInt("\\margbsxn", settings.MarginBottom);
    put("\n");
}

// Can be called again and only repeats the result. An open paragraph is closed before the row,
// because inside a cell EndParagraph only marks the cell, and EndRow then writes \cell and \row.
// With nothing written yet it still emits a header, so the output is a whole RTF document.
bool TRtfWriter::End()
{
    if (ended_)
        return !failed_;
    if (inParagraph_)
        EndParagraph();
    if (inRow_)
        EndRow();
    if (!begun_)
        Begin(TRtfDocumentSettings{}, {});
    put("}\n");
    ended_ = true;
    flush();
    return !failed_;
}

// Drops what would break a font table entry: control characters, the semicolon that ends an entry,
// braces, backslash and the line and paragraph separators; the result is then trimmed.
QString TRtfWriter::CleanFontName(const QString& name)
{
    const QString family = platform::FontFamilyName(name);
    QString out;
    out.reserve(family.size());
    for (QChar c : family) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == ';' || u == '{' || u == '}' || u == '\\' || u == 0x2028 || u == 0x2029)
            continue;
        out.append(c);
    }
    return out.trimmed();
}

TFontFamily TRtfWriter::FamilyOfFont(const QString& name)
{
    switch (platform::FontKindOf(name)) {
    case platform::TFontKind::Fixed: return TFontFamily::Modern;
    case platform::TFontKind::Sans: return TFontFamily::Swiss;
    case platform::TFontKind::Serif: return TFontFamily::Roman;
    case platform::TFontKind::Unknown: break;
    }
    return TFontFamily::Nil;
}

void TRtfWriter::AppendText(QByteArray& out, QStringView text, int charset)
{
    const bool oem = charset == CharsetOem;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x20 && u < 0x7F) {
            switch (u) {
            case '\\': out.append("\\\\"); break;
            case '{': out.append("\\{"); break;
            case '}': out.append("\\}"); break;
            default: out.append(char(u)); break;
            }
            continue;
        }
        switch (u) {
        case '\t':
            out.append("\\tab ");
            continue;
        case '\r':
            // CR LF is one line end, and so is a CR alone.
            if (i + 1 < text.size() && text[i + 1].unicode() == u'\n')
                ++i;
            out.append("\\line ");
            continue;
        case '\n':
        case 0x2028:
        case 0x2029:
            out.append("\\line ");
            continue;
        default:
            break;
        }
        // A character a document cannot hold (NUL, another control
        // character, a noncharacter, half a surrogate pair) goes as U+FFFD:
        // the reader sees that something stood there. A C1 control would
        // otherwise go as an undefined Windows-1252 byte.
        const qsizetype at = i;
        // CodePointAt can move i past the low half of a surrogate pair; i != at below is how a
        // pair is recognised.
        if (!platform::DocumentCanHold(platform::CodePointAt(text, i))) {
            appendUnicode(out, char16_t(platform::ReplacementCharacter));
            continue;
        }
        if (i != at) {
            // A pair goes as its two halves.
            appendUnicode(out, u);
            appendUnicode(out, text[i].unicode());
            continue;
        }
        if (!oem) {
            const int code = platform::Windows1252Code(QChar(u));
            if (code >= 0x80) {
                appendHexByte(out, unsigned(code));
                continue;
            }
        }
        appendUnicode(out, u);
    }
}

// ---- Paragraphs -----------------------------------------------------------------

void TRtfWriter::writeParagraphStart(const TRtfParagraphFormat& f, bool inTable)
{
    // \pard resets paragraph properties, so nothing carries over from the previous paragraph;
    // \intbl marks a paragraph inside a cell.
    put("\\pard");
    if (inTable)
        put("\\intbl");
    switch (f.Align) {
    case TAlign::Left: put("\\ql"); break;
    case TAlign::Center: put("\\qc"); break;
    case TAlign::Right: put("\\qr"); break;
    case TAlign::Justify: put("\\qj"); break;
    }
    int left = f.LeftIndent;
    int first = f.FirstIndent;
    // Only a bullet whose indents are both zero gets 360 and -360 twips; an indent given by the
    // caller is kept.
    if (f.Bullet != TBullet::None && left == 0 && first == 0) {
        // A bullet needs room: the usual hanging indent of a quarter inch.
        left = 360;
        first = -360;
    }
    if (left)
        putInt("\\li", left);
    if (first)
        putInt("\\fi", first);
    if (f.RightIndent)
        putInt("\\ri", f.RightIndent);
    if (f.SpaceBefore)
        putInt("\\sb", f.SpaceBefore);
    if (f.SpaceAfter)
        putInt("\\sa", f.SpaceAfter);
    // The kind word comes before the \tx it qualifies; a left tab needs no kind word.
    for (const TRtfTab& t : f.Tabs) {
        switch (t.Kind) {
        case TTabKind::Left: break;
        case TTabKind::Center: put("\\tqc"); break;
        case TTabKind::Right: put("\\tqr"); break;
        case TTabKind::Decimal: put("\\tqdec"); break;
        }
        putInt("\\tx", t.Position);
    }
    if (f.Bullet == TBullet::Bullet) {
        // The old paragraph numbering: readers that know it draw the bullet
        // themselves and skip \pntext; the others show \pntext.
        put("{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf0\\pnindent360{\\pntxtb\\'b7}}");
    } else if (f.Bullet == TBullet::Numbered) {
        // Decimal numbering from 1 with a full stop after the number.
        put("{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta.}}");
    } else {
        put(" ");   // ends the last control word (a group needs no such end)
    }
}

void TRtfWriter::writeCharFormat(const TRtfCharFormat& f)
{
    // The index is clamped into the font table; with no fonts counted it becomes 0.
    putInt("\\f", std::clamp(f.Font, 0, std::max(0, fontCount_ - 1)));
    // The size is kept at least one half point.
    putInt("\\fs", std::max(1, f.HalfPoints));
    if (f.Bold)
        put("\\b");
    if (f.Italic)
        put("\\i");
    if (f.Underline)
        put("\\ul");
    if (f.Strike)
        put("\\strike");
    if (f.Colour > 0 && f.Colour <= colourCount_)
        putInt("\\cf", f.Colour);
    // The background goes as both \highlight and \cb, so readers that know only one of them still
    // show it.
    if (f.Background > 0 && f.Background <= colourCount_) {
        putInt("\\highlight", f.Background);
        putInt("\\cb", f.Background);
    }
    // The space ends the last control word before the text.
    put(" ");
}

void TRtfWriter::BeginParagraph(const TRtfParagraphFormat& format)
{
    if (!begun_)
        Begin(TRtfDocumentSettings{}, {});
    if (inParagraph_)
        EndParagraph();
    // A row with no open cell gets one here, so text written right after BeginRow lands in the
    // first cell.
    if (inRow_ && !inCell_)
        BeginCell();
    // Inside a cell, a paragraph ends with \par only once another one follows; the last one is
    // ended by \cell.
    if (inCell_ && cellHasParagraph_)
        put("\\par\n");
    writeParagraphStart(format, inCell_);
    inParagraph_ = true;
}

void TRtfWriter::Text(QStringView text, const TRtfCharFormat& format)
{
    if (!inParagraph_)
        BeginParagraph(TRtfParagraphFormat{});
    // Each run is its own group, so its character format does not carry into the next run.
    put("{");
    writeCharFormat(format);
    AppendText(buffer_, text, charsetOf(format.Font));
    put("}");
}

void TRtfWriter::LineBreak()
{
    if (!inParagraph_)
        BeginParagraph(TRtfParagraphFormat{});
    put("\\line ");
}

void TRtfWriter::Tab()
{
    if (!inParagraph_)
        BeginParagraph(TRtfParagraphFormat{});
    put("\\tab ");
}

void TRtfWriter::Picture(const QByteArray& encoded, TPictureFormat kind, QSize pixelSize, QSize goal)
{
    if (encoded.isEmpty() || pixelSize.isEmpty())
        return;
    if (!inParagraph_)
        BeginParagraph(TRtfParagraphFormat{});
    // Without a goal, each pixel becomes 15 twips (96 per inch): 200 by 100 pixels show as 3000 by
    // 1500 twips.
    if (goal.isEmpty())
        goal = pixelSize * 15;
    put(kind == TPictureFormat::Png ? "{\\pict\\pngblip" : "{\\pict\\jpegblip");
    putInt("\\picw", pixelSize.width());
    putInt("\\pich", pixelSize.height());
    putInt("\\picwgoal", goal.width());
    putInt("\\pichgoal", goal.height());
    put("\n");
    QByteArray line;
    line.reserve(130);
    // Hex digits go out in lines of 128 characters, that is 64 bytes of picture a line.
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const auto b = static_cast<unsigned char>(encoded[i]);
        line.append(kHex[b >> 4]);
        line.append(kHex[b & 0xF]);
        if (line.size() >= 128) {
            line.append('\n');
            put(line);
            line.clear();
        }
    }
    if (!line.isEmpty())
        put(line);
    put("}");
}

// Encodes the image as PNG; a null image or a failed encoding writes nothing.
void TRtfWriter::Picture(const QImage& image, QSize goal)
{
    if (image.isNull())
        return;
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    if (!image.save(&buf, "PNG"))
        return;
    Picture(png, TPictureFormat::Png, image.size(), goal);
}

void TRtfWriter::EndParagraph()
{
    if (!inParagraph_)
        return;
    inParagraph_ = false;
    // Whether \par or \cell comes next is not known yet, so inside a cell the mark waits for
    // BeginParagraph or EndCell.
    if (inCell_)
        cellHasParagraph_ = true;      // \par or \cell follows when we know which
    else
        put("\\par\n");
}

void TRtfWriter::Paragraph(const TRtfParagraphFormat& format, const std::vector<TRtfRun>& runs)
{
    BeginParagraph(format);
    for (const TRtfRun& r : runs)
        Text(r.Text, r.Format);
    EndParagraph();
}

void TRtfWriter::Paragraph(const TRtfParagraphFormat& format, QStringView text, const TRtfCharFormat& charFormat)
{
    BeginParagraph(format);
    Text(text, charFormat);
    EndParagraph();
}

// Closes any open paragraph and row first, so the break stands outside a table.
void TRtfWriter::PageBreak()
{
    if (!begun_)
        Begin(TRtfDocumentSettings{}, {});
    if (inParagraph_)
        EndParagraph();
    if (inRow_)
        EndRow();
    put("\\pard\\page\n");
}

// ---- Tables -------------------------------------------------------------------

QByteArray TRtfWriter::encodeRowFormat(const TRtfRowFormat& r) const
{
    // \trowd opens a fresh row definition. Each cell's properties are written before its \cellx,
    // which ends that cell's definition; right edges are absolute twips. Any row alignment but
    // centre and right is written as left.
    QByteArray out;
    out.append("\\trowd");
    appendWord(out, "\\trgaph", r.CellGap);
    if (r.LeftEdge)
        appendWord(out, "\\trleft", r.LeftEdge);
    switch (r.RowAlign) {
    case TAlign::Center: out.append("\\trqc"); break;
    case TAlign::Right: out.append("\\trqr"); break;
    default: out.append("\\trql"); break;
    }
    if (r.Height)
        appendWord(out, "\\trrh", r.Height);
    if (r.Header)
        out.append("\\trhdr");
    appendBorder(out, "\\trbrdrt", r.FrameTop);
    appendBorder(out, "\\trbrdrl", r.FrameLeft);
    appendBorder(out, "\\trbrdrb", r.FrameBottom);
    appendBorder(out, "\\trbrdrr", r.FrameRight);
    appendBorder(out, "\\trbrdrv", r.InsideVertical);
    out.append('\n');
    for (const TRtfCellFormat& c : r.Cells) {
        switch (c.VAlign) {
        case TVAlign::Top: break;   // the default
        case TVAlign::Center: out.append("\\clvertalc"); break;
        case TVAlign::Bottom: out.append("\\clvertalb"); break;
        }
        appendBorder(out, "\\clbrdrt", c.Top);
        appendBorder(out, "\\clbrdrl", c.Left);
        appendBorder(out, "\\clbrdrb", c.Bottom);
        appendBorder(out, "\\clbrdrr", c.Right);
        if (c.Shading > 0 && c.Shading <= colourCount_)
            appendWord(out, "\\clcbpat", c.Shading);
        appendWord(out, "\\cellx", c.RightEdge);
        out.append('\n');
    }
    return out;
}

// RTF wants the row definition before every row; the encoded bytes are kept and written again
// while the format equals the last row's.
void TRtfWriter::BeginRow(const TRtfRowFormat& format)
{
    if (!begun_)
        Begin(TRtfDocumentSettings{}, {});
    if (inParagraph_)
        EndParagraph();
    if (inRow_)
        EndRow();
    if (lastRowBytes_.isEmpty() || !(format == lastRow_)) {
        lastRow_ = format;
        lastRowBytes_ = encodeRowFormat(format);
    }
    put(lastRowBytes_);
    inRow_ = true;
    inCell_ = false;
    cellsInRow_ = 0;
}

// Does nothing outside a row; an open cell is ended first.
void TRtfWriter::BeginCell()
{
    if (!inRow_)
        return;
    if (inCell_)
        EndCell();
    inCell_ = true;
    cellHasParagraph_ = false;
}

void TRtfWriter::EndCell()
{
    if (!inRow_)
        return;
    if (!inCell_)
        BeginCell();
    if (inParagraph_)
        EndParagraph();
    // An empty cell still gets a table paragraph, so that its \cell ends a paragraph marked
    // \intbl.
    if (!cellHasParagraph_)
        put("\\pard\\intbl");
    put("\\cell\n");
    inCell_ = false;
    cellHasParagraph_ = false;
    ++cellsInRow_;
}

void TRtfWriter::EndRow()
{
    if (!inRow_)
        return;
    if (inCell_)
        EndCell();
    // A reader pairs cells with \cellx definitions: give every defined cell
    // its \cell, even when the caller wrote fewer.
    while (cellsInRow_ < int(lastRow_.Cells.size()))
        EndCell();
    put("\\row\n");
    inRow_ = false;
}

// One cell for each defined cell: missing or empty texts leave empty cells, and texts beyond the
// definition are ignored.
void TRtfWriter::TableRow(const TRtfRowFormat& format, const QStringList& texts, const TRtfCharFormat& charFormat,
                          TAlign align)
{
    BeginRow(format);
    TRtfParagraphFormat pf;
    pf.Align = align;
    const int n = int(format.Cells.size());
    for (int i = 0; i < n; ++i) {
        BeginCell();
        if (i < texts.size() && !texts[i].isEmpty()) {
            BeginParagraph(pf);
            Text(texts[i], charFormat);
            EndParagraph();
        }
        EndCell();
    }
    EndRow();
}

// A cell that has an entry in cells gets a paragraph even when that entry has no runs; cells past
// the end stay empty.
void TRtfWriter::TableRow(const TRtfRowFormat& format, const std::vector<std::vector<TRtfRun>>& cells,
                          const std::vector<TAlign>& aligns)
{
    BeginRow(format);
    const std::size_t n = format.Cells.size();
    for (std::size_t i = 0; i < n; ++i) {
        BeginCell();
        if (i < cells.size()) {
            TRtfParagraphFormat pf;
            if (i < aligns.size())
                pf.Align = aligns[i];
            BeginParagraph(pf);
            for (const TRtfRun& r : cells[i])
                Text(r.Text, r.Format);
            EndParagraph();
        }
        EndCell();
    }
    EndRow();
}

// Writes the cells directly instead of through BeginCell and EndCell, so nothing is written
// between cells but their text and \cell; texts beyond the defined cells are dropped, and missing
// ones leave empty cells.
void TRtfWriter::TextRow(const TRtfRowFormat& format, const std::vector<QStringView>& texts,
                         const TRtfCharFormat& charFormat, TAlign align)
{
    BeginRow(format);
    // Paragraph properties carry from one cell's paragraph to the next and
    // the group keeps the character format to this row's cells, so both are
    // said once; the row mark outside the group keeps the default format.
    TRtfParagraphFormat pf;
    pf.Align = align;
    writeParagraphStart(pf, true);
    put("{");
    writeCharFormat(charFormat);
    const int charset = charsetOf(charFormat.Font);
    const std::size_t n = format.Cells.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i < texts.size())
            AppendText(buffer_, texts[i], charset);
        put("\\cell\n");
        ++cellsInRow_;
    }
    put("}");
    // The row ends here rather than through EndRow, so the flags are reset by hand.
    put("\\row\n");
    inRow_ = false;
    inCell_ = false;
}

} // namespace rtf
