#include "reports/XlsxFile.h"

#include "platform/CNumericLocale.h"
#include "platform/FileChars.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QStringEncoder>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

namespace reports {

namespace {

bool IsPlainNumberFormat(const QString& f)
{
    if (f.isEmpty() || f[0] != QLatin1Char('0'))
        return false;
    if (f.size() == 1)
        return true;
    if (f.size() < 3)
        return false;
    for (qsizetype i = 2; i < f.size(); ++i)
        if (f[i] != QLatin1Char('0'))
            return false;
    return f[1] != QLatin1Char('0');
}

} // namespace

QString XlsxNumberFormatCode(const QString& f)
{
    if (f.isEmpty() || f == QLatin1String("@"))
        return f;
    if (f.size() > 2 && f.front() == QLatin1Char('(') && f.back() == QLatin1Char(')')) {
        // A number shown in brackets: the brackets as quoted literals.
        return QStringLiteral("\"(\"") + XlsxNumberFormatCode(f.mid(1, f.size() - 2)) + QStringLiteral("\")\"");
    }
    if (IsPlainNumberFormat(f)) {
        QString code = f;
        if (code.size() > 1)
            code[1] = QLatin1Char('.');
        return code;
    }
    // A date, a time or both, in the German letters or the platform's.
    QString code;
    code.reserve(f.size() + 4);
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        switch (c.unicode()) {
        case 'T': case 't': case 'd': case 'D':
            code += QLatin1Char('d');
            break;
        case 'M': case 'm':
            code += QLatin1Char('m');
            break;
        case 'J': case 'j': case 'y': case 'Y':
            code += QLatin1Char('y');
            break;
        case 'h': case 'H':
            code += QLatin1Char('h');
            break;
        case 's': case 'S':
            code += QLatin1Char('s');
            break;
        case '\'': {
            // A quoted literal of the platform's format.
            const qsizetype end = f.indexOf(QLatin1Char('\''), i + 1);
            const QString literal = f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            code += QLatin1Char('"') + literal + QLatin1Char('"');
            i = end < 0 ? f.size() : end;
            break;
        }
        case 'A': case 'a':
            if (i + 1 < f.size() && (f[i + 1] == QLatin1Char('P') || f[i + 1] == QLatin1Char('p'))) {
                code += QLatin1String("AM/PM");
                ++i;
            } else {
                code += QLatin1String("\"") + c + QLatin1String("\"");
            }
            break;
        default:
            if (c.isLetter())
                code += QLatin1String("\"") + c + QLatin1String("\"");
            else
                code += c;
        }
    }
    return code;
}

namespace {

// The value of a hex digit; -1 for any other character.
int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Whether an underscore at text[i] begins what a reader takes as the escape
// of a character: "_xHHHH_" as the file format has it; LibreOffice also reads
// one to three hex digits ("_x1_", "_x5F_") when they give a control
// character or the underscore.
bool StartsEscape(QStringView text, qsizetype i)
{
    if (i + 4 > text.size() || text[i] != QLatin1Char('_') || text[i + 1] != QLatin1Char('x'))
        return false;
    int value = 0;
    for (qsizetype k = i + 2; k < i + 7 && k < text.size(); ++k) {
        if (text[k] == QLatin1Char('_')) {
            const qsizetype digits = k - i - 2;
            return digits == 4 || (digits > 0 && (value < 0x20 || value == 0x5F));
        }
        const int digit = HexValue(text[k]);
        if (digit < 0)
            return false;
        value = value * 16 + digit;
    }
    return false;
}

// Whether the file holds a character as the escape "_xHHHH_": the control
// characters XML holds but a reader would not see as they stand (CR reads as
// LF). Of them only CR is left once a text is holdable; the library would
// escape it the same way, but without seeing an underscore of the text just
// before it.
bool WrittenAsEscape(QChar c)
{
    return c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n');
}

} // namespace

bool XlsxCellTextDiffers(QStringView text)
{
    if (platform::HasUnholdable(text, platform::XmlCanHold))
        return true;
    for (const QChar c : text)
        if (WrittenAsEscape(c))
            return true;
    for (qsizetype i = text.indexOf(QLatin1String("_x")); i >= 0; i = text.indexOf(QLatin1String("_x"), i + 1))
        if (StartsEscape(text, i))
            return true;
    return false;
}

QString XlsxCellText(QStringView text)
{
    const QString holdable = platform::HoldableText(text, platform::XmlCanHold);
    // First the escapes of characters, then the underscores of the text that
    // begin an escape in what is written: the text "_x0041" before a CR
    // becomes "_x0041_x000D_", which a reader would take as "A" and more.
    QString escaped;
    escaped.reserve(holdable.size());
    std::vector<bool> literal;   // whether escaped[k] is a character of the text
    literal.reserve(std::size_t(holdable.size()));
    for (const QChar c : holdable) {
        if (WrittenAsEscape(c)) {
            static const char hex[] = "0123456789ABCDEF";
            escaped += QLatin1String("_x00");
            escaped += QLatin1Char(hex[c.unicode() >> 4]);
            escaped += QLatin1Char(hex[c.unicode() & 0xF]);
            escaped += QLatin1Char('_');
            literal.resize(std::size_t(escaped.size()), false);
        } else {
            escaped += c;
            literal.push_back(true);
        }
    }
    QString out;
    out.reserve(escaped.size());
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (literal[std::size_t(i)] && StartsEscape(escaped, i))
            out += QLatin1String("_x005F");
        out += escaped[i];
    }
    return out;
}

qsizetype XlsxCellTextKept(QStringView text)
{
    qsizetype n = std::min<qsizetype>(text.size(), XlsxMaxCellChars);
    // No character becomes more than 7 in the file ("_x000D_", "_x005F_").
    if (n <= XlsxMaxCellChars / 7)
        return n;
    // The file form's characters as the library counts them: code points.
    const auto fileLength = [](const QString& form) {
        qsizetype lows = 0;
        for (const QChar c : form)
            lows += c.isLowSurrogate() ? 1 : 0;
        return form.size() - lows;
    };
    const auto fits = [&](qsizetype keep) {
        const QStringView kept = text.left(keep);
        return !XlsxCellTextDiffers(kept) || fileLength(XlsxCellText(kept)) <= XlsxMaxCellChars;
    };
    if (!fits(n)) {
        // A shorter text never has a longer file form: the longest that fits.
        qsizetype good = XlsxMaxCellChars / 7;
        qsizetype bad = n;
        while (bad - good > 1) {
            const qsizetype mid = good + (bad - good) / 2;
            (fits(mid) ? good : bad) = mid;
        }
        n = good;
    }
    // A surrogate pair stays whole or goes whole.
    if (n > 0 && n < text.size() && text[n - 1].isHighSurrogate() && text[n].isLowSurrogate())
        --n;
    return n;
}

namespace {

class TXlsxWriter {
public:
    explicit TXlsxWriter(const TWorkbook& workbook) : book_(workbook) {}

    // The file and why it could not be written.
    const platform::TWriteFailure& WriteFailure() const { return failure_; }

    bool Write(const QString& fileName)
    {
        fileName_ = fileName;
        // The library writes the temporary file beside the final name; an
        // earlier file of that name is replaced only by a complete workbook.
        platform::SafeFile file(fileName);
        if (!file.Reserve())
            return Fail(file.WriteFailure());
        const QByteArray name = QFile::encodeName(file.TemporaryName());
        // The library writes every number (cell values, column widths, row
        // heights, margins) with printf: under a German locale "12345,6",
        // which spreadsheet programs read as 12345 or refuse. Its rows go to
        // its temporary file as they are written and the rest when it is
        // closed, so the whole life of the workbook runs with the C numbers.
        const platform::ScopedCNumericLocale cNumbers;
        if (!cNumbers.Active())
            return FailErrno(ENOMEM);
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = nullptr;
        options.use_zip64 = LXW_FALSE;
        errno = 0;
        lxw_workbook* wb = workbook_new_opt(name.constData(), &options);
        if (wb == nullptr)
            return FailErrno(errno);
        wb_ = wb;
        bool ok = WriteSheets();
        // Closing assembles the file; it also frees the workbook after a
        // failure. The library says only that it failed; the system's error
        // number says why (a full disk, mostly).
        errno = 0;
        const lxw_error closed = workbook_close(wb);
        const int closeErrno = errno;
        wb_ = nullptr;
        if (ok && closed != LXW_NO_ERROR)
            ok = closeErrno != 0 ? FailErrno(closeErrno) : FailLibrary(closed);
        if (!ok)
            file.Fail(failure_.Why, failure_.ErrorCode);
        if (!file.Commit())
            return Fail(file.WriteFailure());
        return ok;
    }

private:
    bool Fail(const platform::TWriteFailure& failure)
    {
        if (!failure_.Failed())
            failure_ = failure;
        return false;
    }
    bool FailErrno(int err) { return Fail(platform::TWriteFailure::FromError(fileName_, err)); }
    // The library tells which of its steps failed, not why, and its texts are
    // English only: a step on its files failed for a reason the system did not
    // tell, memory ran out, or the library refused the data, which is named by
    // its error number.
    bool FailLibrary(lxw_error err)
    {
        switch (err) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED: return FailErrno(ENOMEM);
        case LXW_ERROR_CREATING_XLSX_FILE:
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return FailErrno(0);
        default: return Fail({fileName_, 0, platform::LibraryErrorReason(int(err))});
        }
    }
    // step names what was written, for the reader of the code.
    bool Check(lxw_error err, const char* step)
    {
        (void)step;
        return err == LXW_NO_ERROR || FailLibrary(err);
    }

    lxw_format* FormatOf(uint32_t style)
    {
        if (style == 0 || style >= book_.Styles().size())
            return nullptr;
        if (formats_.size() < book_.Styles().size())
            formats_.resize(book_.Styles().size(), nullptr);
        lxw_format*& format = formats_[style];
        if (format == nullptr) {
            const TCellStyle& s = book_.Styles()[style];
            format = workbook_add_format(wb_);
            if (format == nullptr)
                return nullptr;
            const QString code = XlsxNumberFormatCode(s.NumberFormat);
            if (!code.isEmpty())
                format_set_num_format(format, code.toUtf8().constData());
            if (s.HasFill) {
                format_set_pattern(format, LXW_PATTERN_SOLID);
                // The library takes 0xRRGGBB; ours are 0x00BBGGRR.
                const lxw_color_t rgb = ((s.Fill & 0xFF) << 16) | (s.Fill & 0xFF00) | ((s.Fill >> 16) & 0xFF);
                format_set_bg_color(format, rgb);
            }
            switch (s.Align) {
            case THorzAlign::General: break;
            case THorzAlign::Left: format_set_align(format, LXW_ALIGN_LEFT); break;
            case THorzAlign::Centre: format_set_align(format, LXW_ALIGN_CENTER); break;
            case THorzAlign::Right: format_set_align(format, LXW_ALIGN_RIGHT); break;
            }
        }
        return format;
    }

    // The text as the library takes it: UTF-8 ended by NUL (XlsxCellText).
    const char* Utf8(QStringView text)
    {
        QString own;
        if (XlsxCellTextDiffers(text)) {
            own = XlsxCellText(text);
            text = own;
        }
        const qsizetype need = encoder_.requiredSpace(text.size()) + 1;
        if (qsizetype(buffer_.size()) < need)
            buffer_.resize(std::size_t(need));
        char* end = encoder_.appendToBuffer(buffer_.data(), text);
        *end = '\0';
        return buffer_.data();
    }

    bool WriteSheets()
    {
        std::vector<lxw_worksheet*> sheets;
        for (int s = 0; s < book_.SheetCount(); ++s) {
            const TWorksheet& sheet = book_.Sheet(s);
            lxw_worksheet* ws = workbook_add_worksheet(wb_, sheet.Name().toUtf8().constData());
            if (ws == nullptr) {
                // A name the library refuses, else no memory for the sheet.
                const lxw_error refused = workbook_validate_sheet_name(wb_, sheet.Name().toUtf8().constData());
                return refused != LXW_NO_ERROR ? FailLibrary(refused) : FailErrno(ENOMEM);
            }
            sheets.push_back(ws);
        }
        for (int s = 0; s < book_.SheetCount(); ++s)
            if (!WriteSheet(book_.Sheet(s), sheets[std::size_t(s)]))
                return false;
        if (book_.ActiveSheet >= 0 && book_.ActiveSheet < int(sheets.size()))
            worksheet_activate(sheets[std::size_t(book_.ActiveSheet)]);
        return true;
    }

    // A title line that is wider than the columns it may print over is merged
    // across them and wrapped; its row gets the height of the lines it wraps
    // into (a spreadsheet does not size a row to a merged cell by itself).
    struct TLineLayout {
        int LastCol = 0;    // last column of the merge
        double HeightPt = 0;
    };

    // Pixel widths of a column width of w characters of the default font as
    // a spreadsheet may show it: 7 pixels a digit with the font itself, about
    // 9 where a wider font stands in for it (LibreOffice without Calibri); the
    // wider reckoning keeps a merged title on the first page either way.
    static int ColumnPixels(double w) { return int(w * 9.0 + 0.5) + 5; }
    static double ColumnWidth(int chars) { return std::min(255.0, chars * 1.1 + 1.0); }
    static constexpr double DefaultColumnWidth = 8.43;

    // Width a line of text takes, generous: a wide fallback font shows about
    // 7.5 pixels a character, and words wrapped whole leave gaps at line ends.
    static constexpr double LineCharPixels = 7.5;
    // What a page shows across: A4 portrait (the narrower of A4 and Letter)
    // less the file's default margins of 0.7 inches a side, at 96 pixels an inch.
    static constexpr int PrintablePixels = int((210.0 / 25.4 - 1.4) * 96.0);
    static constexpr double LineHeightPt = 15.0;

    // Width of columns 0 to last.
    static int TablePixels(const TWorksheet& sheet, int last)
    {
        int pixels = 0;
        for (int c = 0; c <= last; ++c) {
            const int chars = sheet.ColumnChars(c);
            pixels += ColumnPixels(chars > 8 ? ColumnWidth(chars) : DefaultColumnWidth);
        }
        return pixels;
    }

    // A table up to twice as wide as a page prints scaled to the page's
    // width: every row whole on one page, titles whole above it. Wider ones
    // go on over pages across, with their fixed columns repeated.
    static bool FitsScaledToPageWidth(int tablePixels)
    {
        return tablePixels > PrintablePixels && tablePixels <= 2 * PrintablePixels;
    }

    // pagePixels: the width the first page shows of the table.
    static std::vector<TLineLayout> LayOutLines(const TWorksheet& sheet, int pagePixels)
    {
        std::vector<TLineLayout> out(std::size_t(sheet.RowCount()));
        for (const TWorksheet::TSpannedLine& line : sheet.SpannedLines) {
            // Only a line that is alone in its row (a paste may have put more there).
            if (line.Row < 0 || line.Row >= sheet.RowCount() || sheet.CellCount(line.Row) != 1
                || sheet.KindAt(line.Row, 0) != TCellKind::Text)
                continue;
            // The columns of the table that fit one printed page.
            int last = 0;
            int pixels = 0;
            for (int c = 0; c <= line.LastCol; ++c) {
                const int chars = sheet.ColumnChars(c);
                const int w = ColumnPixels(chars > 8 ? ColumnWidth(chars) : DefaultColumnWidth);
                if (c > 0 && pixels + w > pagePixels)
                    break;
                pixels += w;
                last = c;
            }
            const int room = std::max(pixels - 6, 20);
            const double textPixels = sheet.TextAt(line.Row, 0).size() * LineCharPixels;
            if (textPixels <= room)
                continue;
            TLineLayout& layout = out[std::size_t(line.Row)];
            layout.LastCol = last;
            layout.HeightPt = std::ceil(textPixels / room) * LineHeightPt;
        }
        return out;
    }

    lxw_format* WrappedLineFormat()
    {
        if (wrapped_ == nullptr) {
            wrapped_ = workbook_add_format(wb_);
            if (wrapped_ != nullptr) {
                format_set_text_wrap(wrapped_);
                format_set_align(wrapped_, LXW_ALIGN_LEFT);
                format_set_align(wrapped_, LXW_ALIGN_VERTICAL_TOP);
            }
        }
        return wrapped_;
    }

    bool WriteSheet(const TWorksheet& sheet, lxw_worksheet* ws)
    {
        // Columns and print titles before the rows: in constant-memory mode
        // the rows are gone once written.
        for (int c = 0; c < sheet.NotedColumns(); ++c) {
            const int chars = sheet.ColumnChars(c);
            if (chars > 8) {
                const double width = std::min(255.0, chars * 1.1 + 1.0);
                if (!Check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), width, nullptr), "column width"))
                    return false;
            }
        }
        if (sheet.PrintTitleFirstRow >= 0 && sheet.PrintTitleLastRow >= sheet.PrintTitleFirstRow
            && !Check(worksheet_repeat_rows(ws, lxw_row_t(sheet.PrintTitleFirstRow),
                                            lxw_row_t(sheet.PrintTitleLastRow)),
                      "print title rows"))
            return false;
        if (sheet.PrintTitleFirstCol >= 0 && sheet.PrintTitleLastCol >= sheet.PrintTitleFirstCol
            && !Check(worksheet_repeat_columns(ws, lxw_col_t(sheet.PrintTitleFirstCol),
                                               lxw_col_t(sheet.PrintTitleLastCol)),
                      "print title columns"))
            return false;
        for (const TSheetPicture& picture : sheet.Pictures) {
            if (picture.Png.isEmpty())
                continue;
            lxw_image_options opt{};
            opt.x_scale = 1.0;
            opt.y_scale = 1.0;
            if (!Check(worksheet_insert_image_buffer_opt(
                           ws, lxw_row_t(picture.Row), lxw_col_t(picture.Col),
                           reinterpret_cast<const unsigned char*>(picture.Png.constData()),
                           std::size_t(picture.Png.size()), &opt),
                       "picture"))
                return false;
        }
        if (sheet.PrintLastCol >= 0 && sheet.RowCount() > 0) {
            // The written block, pictures included.
            int lastRow = sheet.RowCount() - 1;
            int lastCol = sheet.PrintLastCol;
            for (const TSheetPicture& picture : sheet.Pictures) {
                lastRow = std::max(lastRow, picture.Row + picture.HeightPx / 20);
                lastCol = std::max(lastCol, picture.Col + picture.WidthPx / 64);
            }
            if (!Check(worksheet_print_area(ws, 0, 0, lxw_row_t(std::min(lastRow, XlsxMaxRows - 1)),
                                            lxw_col_t(std::min(lastCol, XlsxMaxCols - 1))),
                       "print area"))
                return false;
        }
        int pagePixels = PrintablePixels;
        if (sheet.PrintLastCol >= 0) {
            const int tablePixels = TablePixels(sheet, sheet.PrintLastCol);
            if (FitsScaledToPageWidth(tablePixels)) {
                worksheet_fit_to_pages(ws, 1, 0);
                pagePixels = tablePixels;
            }
        }
        const std::vector<TLineLayout> lines = LayOutLines(sheet, pagePixels);
        for (int r = 0; r < sheet.RowCount(); ++r) {
            if (lines[std::size_t(r)].HeightPt > 0) {
                const TLineLayout& line = lines[std::size_t(r)];
                lxw_format* format = WrappedLineFormat();
                if (format == nullptr)
                    return FailErrno(ENOMEM); // the library makes a format unless memory runs out
                if (!Check(worksheet_set_row(ws, lxw_row_t(r), line.HeightPt, nullptr), "row height"))
                    return false;
                const char* text = Utf8(sheet.TextOf(*sheet.CellAt(r, 0)));
                const lxw_error err =
                    line.LastCol > 0
                        ? worksheet_merge_range(ws, lxw_row_t(r), 0, lxw_row_t(r), lxw_col_t(line.LastCol), text, format)
                        : worksheet_write_string(ws, lxw_row_t(r), 0, text, format);
                if (!Check(err, "title line"))
                    return false;
                continue;
            }
            const int n = sheet.CellCount(r);
            for (int c = 0; c < n; ++c) {
                const TWorksheet::Cell& cell = *sheet.CellAt(r, c);
                if (cell.Kind == TCellKind::Empty && cell.Style == 0)
                    continue;
                lxw_format* format = FormatOf(cell.Style);
                if (cell.Style != 0 && format == nullptr)
                    return FailErrno(ENOMEM); // the library makes a format unless memory runs out
                lxw_error err = LXW_NO_ERROR;
                const lxw_row_t row = lxw_row_t(r);
                const lxw_col_t col = lxw_col_t(c);
                if (cell.Kind == TCellKind::Number && std::isfinite(cell.Number))
                    err = worksheet_write_number(ws, row, col, cell.Number, format);
                else if (cell.Kind == TCellKind::Text && cell.Text.Length > 0)
                    err = worksheet_write_string(ws, row, col, Utf8(sheet.TextOf(cell)), format);
                else if (format != nullptr)
                    err = worksheet_write_blank(ws, row, col, format);
                if (!Check(err, "cell"))
                    return false;
            }
        }
        return true;
    }

    const TWorkbook& book_;
    QString fileName_;
    platform::TWriteFailure failure_;
    lxw_workbook* wb_ = nullptr;
    std::vector<lxw_format*> formats_;
    lxw_format* wrapped_ = nullptr;
    QStringEncoder encoder_{QStringEncoder::Utf8};
    std::vector<char> buffer_;
};

} // namespace

bool WriteXlsxFile(const TWorkbook& workbook, const QString& fileName, platform::TWriteFailure* failure)
{
    TXlsxWriter writer(workbook);
    const bool ok = writer.Write(fileName);
    if (!ok && failure != nullptr)
        *failure = writer.WriteFailure();
    return ok;
}

} // namespace reports
