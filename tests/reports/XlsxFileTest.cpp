// The workbook model and its XLSX file, read back by unzip and LibreOffice.
#include "reports/Workbook.h"
#include "reports/XlsxFile.h"

#include "support/ExternalTools.h"
#include "support/HostileText.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace reports;

namespace {

QString Part(const QString& file, const QString& part)
{
    const auto r = testsupport::runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    EXPECT_EQ(r.exitCode, 0) << part.toStdString() << " " << r.err.toStdString();
    return QString::fromUtf8(r.out);
}

bool WellFormed(const QString& xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

QByteArray SmallPng()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(XlsxFormatCodes, ReportFormatsBecomeLocaleFreeCodes)
{
    EXPECT_EQ(XlsxNumberFormatCode(QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(XlsxNumberFormatCode(QStringLiteral("0,00")), QStringLiteral("0.00"));
    EXPECT_EQ(XlsxNumberFormatCode(QStringLiteral("0.000")), QStringLiteral("0.000"));
    EXPECT_EQ(XlsxNumberFormatCode(QStringLiteral("TT.MM.JJJJ")), QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(XlsxNumberFormatCode(QStringLiteral("TT.MM.JJJJ hh:mm")), QStringLiteral("dd.mm.yyyy hh:mm"));
    EXPECT_EQ(XlsxNumberFormatCode(QStringLiteral("M/d/yyyy")), QStringLiteral("m/d/yyyy"));
    EXPECT_EQ(XlsxNumberFormatCode(QStringLiteral("hh:mm")), QStringLiteral("hh:mm"));
    EXPECT_EQ(XlsxNumberFormatCode(QStringLiteral("@")), QStringLiteral("@"));
    EXPECT_EQ(XlsxNumberFormatCode(QStringLiteral("(0,0000)")), QStringLiteral("\"(\"0.0000\")\""));
    EXPECT_EQ(XlsxNumberFormatCode(QString()), QString());
}

TEST(Workbook, CellsKeepKindValueAndStyle)
{
    TWorkbook book;
    const uint32_t grey = book.StyleIndex({QStringLiteral("0,00"), true, 0x808080, THorzAlign::General});
    EXPECT_EQ(book.StyleIndex({QStringLiteral("0,00"), true, 0x808080, THorzAlign::General}), grey);
    TWorksheet& s = book.Sheet(0);
    EXPECT_EQ(s.Name(), QStringLiteral("Tabelle1"));
    s.SetText(0, 0, u"Titel");
    s.SetNumber(2, 3, 1.5, grey);
    s.SetText(2, 1, u"=1+1");
    EXPECT_EQ(s.KindAt(0, 0), TCellKind::Text);
    EXPECT_EQ(s.KindAt(1, 0), TCellKind::Empty);
    EXPECT_EQ(s.KindAt(2, 2), TCellKind::Empty);
    EXPECT_EQ(s.NumberAt(2, 3), 1.5);
    EXPECT_EQ(s.StyleAt(2, 3), grey);
    EXPECT_EQ(s.TextAt(2, 1), QStringLiteral("=1+1"));
    EXPECT_FALSE(s.SetText(XlsxMaxRows, 0, u"x"));
    EXPECT_FALSE(s.SetNumber(0, XlsxMaxCols, 1));
    EXPECT_TRUE(s.SetText(XlsxMaxRows - 1, XlsxMaxCols - 1, u"last"));
}

TEST(Workbook, NewSheetsGoAfterTheGivenOneWithFreshNames)
{
    TWorkbook book;
    EXPECT_EQ(book.InsertSheetAfter(0), 1);
    EXPECT_EQ(book.InsertSheetAfter(0), 1);
    EXPECT_EQ(book.SheetCount(), 3);
    EXPECT_EQ(book.Sheet(0).Name(), QStringLiteral("Tabelle1"));
    EXPECT_EQ(book.Sheet(1).Name(), QStringLiteral("Tabelle3"));
    EXPECT_EQ(book.Sheet(2).Name(), QStringLiteral("Tabelle2"));
}

TEST(XlsxFile, PartsHoldCellsFormatsFillsTitlesAndPicture)
{
    REQUIRE_TOOL("unzip");
    QTemporaryDir dir;
    TWorkbook book;
    const uint32_t grey = book.StyleIndex({QStringLiteral("0,00"), true, 0x808080, THorzAlign::General});
    const uint32_t date = book.StyleIndex({QStringLiteral("TT.MM.JJJJ"), false, 0, THorzAlign::Right});
    TWorksheet& s = book.Sheet(0);
    s.SetText(0, 0, u"Zähler Süd");
    s.SetText(1, 0, u"=1+1");
    s.SetText(2, 0, u"Kopf", grey);
    s.SetEmpty(2, 1, grey);
    s.SetNumber(3, 0, 38384.0, date);
    s.SetNumber(3, 2, 12.25, grey);
    s.SetText(4, 0, u"a\x01" "b <&>");
    s.PrintTitleFirstRow = 2;
    s.PrintTitleLastRow = 2;
    s.PrintTitleFirstCol = 0;
    s.PrintTitleLastCol = 0;
    s.Pictures.push_back({6, 1, SmallPng(), 40, 30});
    const int second = book.InsertSheetAfter(0);
    book.Sheet(second).SetText(0, 0, u"Zweite");

    const QString file = dir.filePath(QStringLiteral("b.xlsx"));
    QString error;
    platform::TWriteFailure failure;
    ASSERT_TRUE(WriteXlsxFile(book, file, &failure)) << failure.Text().toStdString();

    const QString sheet = Part(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QString styles = Part(file, QStringLiteral("xl/styles.xml"));
    const QString workbook = Part(file, QStringLiteral("xl/workbook.xml"));
    ASSERT_TRUE(WellFormed(sheet)) << sheet.toStdString();
    // Constant-memory mode writes strings inline.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A1\" t=\"inlineStr\"><is><t>Zähler Süd</t></is></c>")))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>=1+1</t>")));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<f>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>38384</v>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>12.25</v>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("&lt;&amp;&gt;")));
    // The formatted empty cell has a style and no value.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B3\" s=\"\\d+\"/>"))));
    EXPECT_FALSE(sheet.contains(QStringLiteral("r=\"B4\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<drawing ")));

    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"0.00\""))) << styles.toStdString();
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"dd.mm.yyyy\"")));
    EXPECT_TRUE(styles.contains(QStringLiteral("<fgColor rgb=\"FF808080\"/>")));
    EXPECT_TRUE(styles.contains(QStringLiteral("horizontal=\"right\"")));

    EXPECT_TRUE(workbook.contains(QStringLiteral("Tabelle1!$A:$A,Tabelle1!$3:$3"))) << workbook.toStdString();
    EXPECT_TRUE(workbook.indexOf(QStringLiteral("Tabelle1")) < workbook.indexOf(QStringLiteral("Tabelle2")));

    const auto list = testsupport::runTool(QStringLiteral("unzip"), {QStringLiteral("-l"), file});
    EXPECT_TRUE(list.out.contains("xl/media/image1.png"));
}

TEST(XlsxFile, UnwritablePlaceIsReportedAndLeavesNoFile)
{
    QTemporaryDir dir;
    testsupport::writeFile(dir.filePath(QStringLiteral("plain")), "x");
    TWorkbook book;
    book.Sheet(0).SetText(0, 0, u"x");
    platform::TWriteFailure failure;
    const QString file = dir.filePath(QStringLiteral("plain/b.xlsx"));
    EXPECT_FALSE(WriteXlsxFile(book, file, &failure));
    EXPECT_FALSE(failure.Reason().isEmpty());
    EXPECT_FALSE(QFile::exists(file));
}

TEST(XlsxFile, BrokenPictureFailsTheWriting)
{
    QTemporaryDir dir;
    TWorkbook book;
    book.Sheet(0).Pictures.push_back({0, 0, QByteArray("not a picture"), 10, 10});
    platform::TWriteFailure failure;
    const QString file = dir.filePath(QStringLiteral("b.xlsx"));
    EXPECT_FALSE(WriteXlsxFile(book, file, &failure));
    // Named by the library's error number (its image error), in our words.
    EXPECT_EQ(failure.Reason(false), QStringLiteral("the file format's library reports error 26"));
    EXPECT_EQ(failure.Reason(true), QStringLiteral("die Bibliothek des Dateiformats meldet Fehler 26"));
    EXPECT_EQ(failure.ErrorCode, 0);
    EXPECT_FALSE(QFile::exists(file));
}

TEST(XlsxFile, LibreOfficeReadsTheCells)
{
    REQUIRE_TOOL("soffice");
    QTemporaryDir dir;
    TWorkbook book;
    const uint32_t date = book.StyleIndex({QStringLiteral("TT.MM.JJJJ"), false, 0, THorzAlign::Right});
    const uint32_t two = book.StyleIndex({QStringLiteral("0,00"), false, 0, THorzAlign::Right});
    TWorksheet& s = book.Sheet(0);
    s.SetText(0, 0, u"Zähler");
    s.SetNumber(1, 0, 38384.0, date);
    s.SetNumber(1, 1, 12.5, two);
    s.SetText(1, 2, u"=1+1");
    const QString file = dir.filePath(QStringLiteral("b.xlsx"));
    ASSERT_TRUE(WriteXlsxFile(book, file));
    // The texts as an English office suite shows them ("12.50").
    const testsupport::ToolLocale english(QStringLiteral("C.UTF-8"));
    QString error;
    const QString csv = testsupport::convertWithLibreOffice(file, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                                            dir.path(), &error);
    ASSERT_FALSE(csv.isEmpty()) << error.toStdString();
    const QString text = QString::fromUtf8(testsupport::readFile(csv));
    EXPECT_EQ(text.trimmed(), QStringLiteral("Zähler,,\n01.02.2005,12.50,=1+1")) << text.toStdString();
}

// ---- Characters XML cannot hold ---------------------------------------------------------

namespace {

// One row per hostile character (its text, then a text after it), a text
// like the file's escapes, then plain rows up to 62 rows in all, the last one
// "Ende".
constexpr int HostileSheetRows = 62;

QString EscapeLookalike()
{
    return QStringLiteral("Unterstrich _x005F_ _x000d_ _x41_ _x00E4_");
}

TWorkbook HostileWorkbook()
{
    TWorkbook book;
    TWorksheet& s = book.Sheet(0);
    const int n = int(testsupport::HostileChars().size());
    for (int i = 0; i < n; ++i) {
        s.SetText(i, 0, testsupport::HostileCell(i));
        s.SetText(i, 1, QStringLiteral("nach%1").arg(i));
    }
    // A text that looks like the file's own escape of a character.
    s.SetText(n, 0, EscapeLookalike());
    for (int r = n + 1; r < HostileSheetRows - 1; ++r) {
        s.SetText(r, 0, QStringLiteral("Zeile%1").arg(r));
        s.SetNumber(r, 1, r);
    }
    s.SetText(HostileSheetRows - 1, 0, u"Ende");
    return book;
}

// What a reader must see of the hostile cell of row i.
QString ExpectedHostileCell(int i)
{
    return testsupport::HostileChars()[std::size_t(i)].XmlForbidden ? testsupport::ReplacedCell(i)
                                                                    : testsupport::HostileCell(i);
}

} // namespace

TEST(XlsxFile, SheetStaysWellFormedXmlWithCharactersXmlCannotHold)
{
    REQUIRE_TOOL("unzip");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("z.xlsx"));
    QString error;
    platform::TWriteFailure failure;
    ASSERT_TRUE(WriteXlsxFile(HostileWorkbook(), file, &failure)) << failure.Text().toStdString();
    const auto r = testsupport::runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), file,
                                                                  QStringLiteral("xl/worksheets/sheet1.xml")});
    ASSERT_EQ(r.exitCode, 0);
    // The bytes themselves: a strict reader refuses a wrong UTF-8 sequence as
    // well as a character XML 1.0 forbids.
    QXmlStreamReader reader(r.out);
    QStringList texts;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("t"))
            texts << reader.readElementText();
    }
    ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString() << " at line " << reader.lineNumber()
                                    << " column " << reader.columnNumber();
    const auto& chars = testsupport::HostileChars();
    ASSERT_EQ(texts.size(), 2 * int(chars.size()) + (HostileSheetRows - int(chars.size())));
    for (int i = 0; i < int(chars.size()); ++i) {
        EXPECT_EQ(texts[2 * i], ExpectedHostileCell(i)) << chars[std::size_t(i)].Name;
        EXPECT_EQ(texts[2 * i + 1], QStringLiteral("nach%1").arg(i)) << chars[std::size_t(i)].Name;
    }
    // Its underscores that begin an escape are escaped themselves.
    EXPECT_EQ(texts[2 * int(chars.size())], QStringLiteral("Unterstrich _x005F_x005F_ _x005F_x000d_ _x41_ _x005F_x00E4_"));
    EXPECT_EQ(texts.last(), QStringLiteral("Ende"));
}

TEST(XlsxFile, CellTextsReplaceWhatXmlCannotHoldAndEscapeEscapeLookalikes)
{
    EXPECT_FALSE(XlsxCellTextDiffers(u"Z\u00E4hler 1,5 kWh\t_x_ _x41_ x0041_"));
    // LibreOffice reads "_x12_" as U+0012.
    EXPECT_TRUE(XlsxCellTextDiffers(u"a_x12_"));
    EXPECT_TRUE(XlsxCellTextDiffers(u"a_x0041_"));
    EXPECT_TRUE(XlsxCellTextDiffers(u"a\uFFFF"));
    EXPECT_EQ(XlsxCellText(u"_x0041__xFFFF_"), QStringLiteral("_x005F_x0041__x005F_xFFFF_"));
    EXPECT_EQ(XlsxCellText(QString(QChar(0)) + QStringLiteral("b")), QString::fromUtf16(u"\uFFFDb"));
}

// ---- Texts that look like the file's escapes --------------------------------------------

namespace {

// Cell texts around the escapes "_xHHHH_" of the file, and how the file holds
// each: the underscore of a text that begins an escape in what is written is
// escaped itself, also where the escape of a CR closes it.
struct TEscapeCase {
    const char16_t* Text;
    const char16_t* File;
};
const TEscapeCase EscapeCases[] = {
    {u"_x0041\rdrei", u"_x005F_x0041_x000D_drei"},     // the CR's escape closes the text's own
    {u"a_x00e4\r\nb", u"a_x005F_x00e4_x000D_\nb"},
    {u"\r", u"_x000D_"},
    {u"\rx0041_", u"_x000D_x0041_"},                    // the CR's escape keeps its own underscore
    {u"_\r_", u"__x000D__"},
    {u"_x0041_", u"_x005F_x0041_"},
    {u"_x000D_", u"_x005F_x000D_"},
    {u"_x005F_x0041_", u"_x005F_x005F_x005F_x0041_"},
    {u"x0041\r_", u"x0041_x000D__"},
    {u"_x004G\r", u"_x004G_x000D_"},
    // LibreOffice reads one to three hex digits too, when they give a
    // control character or the underscore.
    {u"_x12\r", u"_x005F_x12_x000D_"},
    {u"a_x1_b _x5F_ _x01F_", u"a_x005F_x1_b _x005F_x5F_ _x005F_x01F_"},
    {u"_x41_ _x7F_ _x020_ _x_ _x00041_", u"_x41_ _x7F_ _x020_ _x_ _x00041_"},
    {u"Z\u00E4hler\t_x_ x0041_", u"Z\u00E4hler\t_x_ x0041_"},
};

// A text of the file read as the file format says: "_xHHHH_" is the
// character HHHH, read from the left.
QString ReadEscapes(const QString& text)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype at = 0;
    for (auto it = escape.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        out += QChar(char16_t(m.captured(1).toUInt(nullptr, 16)));
        at = m.capturedEnd();
    }
    return out + text.mid(at);
}

// The rows of a CSV file of LibreOffice, separated by TAB and quoted with '"'
// where a cell holds a line break, a TAB or a quote.
std::vector<QStringList> ReadCsv(const QString& csv)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < csv.size() && csv[i + 1] == QLatin1Char('"'))
                cell += csv[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                cell += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('\t')) {
            row << cell;
            cell.clear();
        } else if (c == QLatin1Char('\n')) {
            rows.push_back(row << cell);
            row.clear();
            cell.clear();
        } else {
            cell += c;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty())
        rows.push_back(row << cell);
    return rows;
}

} // namespace

TEST(XlsxFile, TextsLikeEscapesAreWrittenSoTheyReadBackAsWritten)
{
    for (const TEscapeCase& c : EscapeCases) {
        const QString text = QString::fromUtf16(c.Text);
        EXPECT_EQ(XlsxCellText(text).toStdString(), QString::fromUtf16(c.File).toStdString());
        EXPECT_EQ(ReadEscapes(XlsxCellText(text)).toStdString(), text.toStdString());
        EXPECT_EQ(XlsxCellTextDiffers(text), XlsxCellText(text) != text) << text.toStdString();
    }
}

TEST(XlsxFile, LibreOfficeReadsTextsLikeEscapesAsWritten)
{
    REQUIRE_TOOL("soffice");
    QTemporaryDir dir;
    TWorkbook book;
    TWorksheet& s = book.Sheet(0);
    int rows = 0;
    for (const TEscapeCase& c : EscapeCases) {
        s.SetText(rows, 0, QString::fromUtf16(c.Text));
        s.SetText(rows++, 1, u"|");
    }
    const QString file = dir.filePath(QStringLiteral("e.xlsx"));
    QString error;
    platform::TWriteFailure failure;
    ASSERT_TRUE(WriteXlsxFile(book, file, &failure)) << failure.Text().toStdString();
    const QString csv = testsupport::convertWithLibreOffice(
        file, QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76"), dir.filePath(QStringLiteral("out")), &error);
    ASSERT_FALSE(csv.isEmpty()) << error.toStdString();
    const std::vector<QStringList> read = ReadCsv(QString::fromUtf8(testsupport::readFile(csv)));
    ASSERT_EQ(int(read.size()), rows);
    for (int r = 0; r < rows; ++r) {
        // LibreOffice keeps a CR alone, but takes CR LF as its line break.
        const QString text = QString::fromUtf16(EscapeCases[r].Text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
        EXPECT_EQ(read[std::size_t(r)], QStringList({text, QStringLiteral("|")})) << text.toStdString();
    }
}
// The library takes a text of at most 32,767 characters with its escapes: a
// cell keeps no more of a text than fits so, and a pair of surrogates whole.
TEST(XlsxFile, LongTextsKeepWhatFitsTheFileWithTheirEscapes)
{
    REQUIRE_TOOL("unzip");
    const struct {
        const char* Name;
        QString Text;
        int Kept;
    } cases[] = {
        {"plain", QString(40000, QLatin1Char('a')), XlsxMaxCellChars},
        // "ab_x000D_" is 9 characters: 3,640 of them, then "ab".
        {"CR", QStringLiteral("ab\r").repeated(11000), 3640 * 3 + 2},
        // "_x005F_x0041_" is 13: 2,520 of them, then "_x0041" without its end.
        {"escape lookalikes", QStringLiteral("_x0041_").repeated(4700), 2520 * 7 + 6},
        {"pair at the end", QString(XlsxMaxCellChars - 1, QLatin1Char('a')) + QString::fromUtf16(u"\U0001F600"),
         XlsxMaxCellChars - 1},
    };
    QTemporaryDir dir;
    TWorkbook book;
    TWorksheet& s = book.Sheet(0);
    int row = 0;
    for (const auto& c : cases)
        s.SetText(row++, 0, c.Text);
    const QString file = dir.filePath(QStringLiteral("l.xlsx"));
    QString error;
    platform::TWriteFailure failure;
    ASSERT_TRUE(WriteXlsxFile(book, file, &failure)) << failure.Text().toStdString();
    QXmlStreamReader reader(Part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QStringList texts;
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("t"))
            texts << ReadEscapes(reader.readElementText());
    ASSERT_EQ(texts.size(), row);
    for (int r = 0; r < row; ++r) {
        EXPECT_EQ(s.TextAt(r, 0), cases[r].Text.left(cases[r].Kept)) << cases[r].Name;
        EXPECT_EQ(texts[r], s.TextAt(r, 0)) << cases[r].Name;
    }
}

TEST(XlsxFile, LibreOfficeReadsEveryRowAndTheTextAfterACharacterXmlCannotHold)
{
    REQUIRE_TOOL("soffice");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("z.xlsx"));
    ASSERT_TRUE(WriteXlsxFile(HostileWorkbook(), file));
    QString error;
    const QString csv = testsupport::convertWithLibreOffice(
        file, QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76"), dir.filePath(QStringLiteral("out")), &error);
    ASSERT_FALSE(csv.isEmpty()) << error.toStdString();
    const QByteArray bytes = testsupport::readFile(csv);
    // Rows end with LF; a cell holding one is quoted, none here does.
    QStringList rows = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    ASSERT_EQ(rows.size(), HostileSheetRows) << bytes.toStdString();
    const auto& chars = testsupport::HostileChars();
    for (int i = 0; i < int(chars.size()); ++i) {
        const QStringList cells = rows[i].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 2) << chars[std::size_t(i)].Name;
        EXPECT_EQ(cells[0], ExpectedHostileCell(i)) << chars[std::size_t(i)].Name;
        EXPECT_EQ(cells[1], QStringLiteral("nach%1").arg(i)) << chars[std::size_t(i)].Name;
    }
    EXPECT_EQ(rows[int(chars.size())], EscapeLookalike() + QLatin1Char('\t'));
    EXPECT_EQ(rows[HostileSheetRows - 2], QStringLiteral("Zeile%1\t%1").arg(HostileSheetRows - 2));
    EXPECT_EQ(rows.last(), QStringLiteral("Ende\t"));
}

// ---- The users' own locale -------------------------------------------------------------

namespace {

// A cell of the workbook below: its value, its format and what a reader must
// take from it (a number as Python writes it, a date-time in ISO form).
struct TLocaleCell {
    int Row;
    int Col;
    double Value;
    const char* Format;
    const char* Number;     // null for a date-time
    const char* DateTime;   // null for a number
};

const std::vector<TLocaleCell>& LocaleCells()
{
    // The day report of device 31415 as a German clerk sees it: time stamps,
    // counters, differences, a day alone.
    static const std::vector<TLocaleCell> cells{
        {1, 0, 46279.4425, "dd.MM.yyyy HH:mm:ss", nullptr, "2026-09-14T10:37:12"},
        {1, 1, 12345.6, "0,0", "12345.6", nullptr},
        {1, 2, 2718.281, "0,000", "2718.281", nullptr},
        {2, 0, 46279.75, "dd.MM.yyyy HH:mm", nullptr, "2026-09-14T18:00:00"},
        {2, 1, -0.125, "0,000", "-0.125", nullptr},
        {2, 2, 1234567.891, "0,000", "1234567.891", nullptr},
        {3, 0, 46266.0, "dd.MM.yyyy", nullptr, "2026-09-01T00:00:00"},
        {3, 1, 0.0001, "0,0000", "0.0001", nullptr},
        {3, 2, 44.2, "0,0", "44.2", nullptr},
    };
    return cells;
}

QString CellName(int row, int col)
{
    return QString(QChar(u'A' + col)) + QString::number(row + 1);
}

TWorkbook LocaleWorkbook()
{
    TWorkbook book;
    TWorksheet& s = book.Sheet(0);
    s.SetText(0, 0, u"Zeit");
    s.SetText(0, 1, u"Zählerstand");
    s.SetText(0, 2, u"Differenz");
    for (const TLocaleCell& c : LocaleCells())
        s.SetNumber(c.Row, c.Col, c.Value,
                    book.StyleIndex({QString::fromLatin1(c.Format), false, 0, THorzAlign::Right}));
    // A column wide enough for its width to have a fraction.
    s.NoteColumnChars(1, 21);
    return book;
}

} // namespace

// Qt sets the C library's locale from the environment, and under a German
// one printf writes "12345,6": spreadsheet programs then read 12345, a time
// stamp loses its time, and openpyxl refuses the file. Written under
// de_DE.UTF-8, every number and date-time reads back as it was meant.
TEST(XlsxFile, WrittenUnderAGermanLocaleEveryNumberAndDateTimeReadsBackExactly)
{
    REQUIRE_TOOL("soffice");
    QString python;
    REQUIRE_PYTHON_MODULE("openpyxl", "python3-openpyxl", python);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("de.xlsx"));
    {
        testsupport::ProcessLocale german("de_DE.UTF-8");
        REQUIRE_LOCALE(german);
        char probe[16];
        std::snprintf(probe, sizeof probe, "%g", 1.5);
        ASSERT_STREQ(probe, "1,5") << "the locale does not write a decimal comma";
        QString error;
        platform::TWriteFailure failure;
        ASSERT_TRUE(WriteXlsxFile(LocaleWorkbook(), file, &failure)) << failure.Text().toStdString();
        std::snprintf(probe, sizeof probe, "%g", 1.5);
        EXPECT_STREQ(probe, "1,5") << "the process's locale is left as it was";
    }

    // openpyxl: every value, the page margins and a column width.
    const QString script = QStringLiteral(
        "import sys, datetime, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "        if isinstance(c.value, datetime.datetime):\n"
        "            print(c.coordinate, c.value.isoformat())\n"
        "        elif isinstance(c.value, (int, float)):\n"
        "            print(c.coordinate, repr(float(c.value)))\n"
        "m = ws.page_margins\n"
        "print('margins', m.left, m.right, m.top, m.bottom)\n"
        "print('width', repr(ws.column_dimensions['B'].width))\n");
    const auto py = testsupport::runTool(python, {QStringLiteral("-c"), script, file});
    EXPECT_EQ(py.exitCode, 0) << "openpyxl refuses the file: " << py.err.toStdString();
    QMap<QString, QString> read;
    for (const QString& line : QString::fromUtf8(py.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        read.insert(line.section(QLatin1Char(' '), 0, 0), line.section(QLatin1Char(' '), 1));
    for (const TLocaleCell& c : py.exitCode == 0 ? LocaleCells() : std::vector<TLocaleCell>{}) {
        const QString name = CellName(c.Row, c.Col);
        if (c.DateTime != nullptr) {
            EXPECT_EQ(read.value(name), QString::fromLatin1(c.DateTime)) << name.toStdString();
        } else {
            bool ok = false;
            EXPECT_EQ(read.value(name).toDouble(&ok), c.Value) << name.toStdString() << ": " << read.value(name).toStdString();
            EXPECT_TRUE(ok) << name.toStdString();
        }
    }
    if (py.exitCode == 0) {
        EXPECT_EQ(read.value(QStringLiteral("margins")), QStringLiteral("0.7 0.7 0.75 0.75"));
        const double width = read.value(QStringLiteral("width")).toDouble();
        EXPECT_GT(width, 24.1) << "21 characters wide, with its fraction";
        EXPECT_LT(width, 25.1);
        EXPECT_NE(width, std::floor(width)) << "the fraction of the width is kept";
    }

    // LibreOffice as a German user runs it: the cells' values as it stores them.
    const testsupport::ToolLocale officeInGerman(QStringLiteral("de_DE.UTF-8"));
    QString error;
    const QString fods = testsupport::convertWithLibreOffice(file, QStringLiteral("fods"), dir.filePath(QStringLiteral("lo")), &error);
    ASSERT_FALSE(fods.isEmpty()) << error.toStdString();
    const QString xml = QString::fromUtf8(testsupport::readFile(fods));
    QStringList values;
    const QRegularExpression cell(QStringLiteral(
        "<table:table-cell [^>]*office:(?:value|date-value)=\"([^\"]+)\""));
    for (auto it = cell.globalMatch(xml); it.hasNext();)
        values << it.next().captured(1);
    QStringList expected;
    for (const TLocaleCell& c : LocaleCells())
        expected << (c.DateTime != nullptr ? QString::fromLatin1(c.DateTime).remove(QStringLiteral("T00:00:00"))
                                           : QString::fromLatin1(c.Number));
    EXPECT_EQ(values, expected) << xml.toStdString();
}
