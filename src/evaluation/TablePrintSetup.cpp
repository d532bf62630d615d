/*
 * Fills the table printing component from the table window's output parameters and content: page
 * margins as percentages of the sheet, title lines, the grid and its column count, four fonts made
 * from the grid font, cell gaps and the date label. PrepareTablePrintComponent runs these steps in
 * a fixed order, because the preview font scaling reads the margins set just before it and the
 * title font size depends on the longest title line. The copy helpers move the dialog fields and
 * the job fields between TTableOutputParams and TZT_TabDruck in both directions. EstimatePageCount
 * and LeftOutColumnsNote give the page estimate and the note on columns that did not fit the
 * paper.
 */
#include "evaluation/TablePrintSetup.h"

#include "output/OutputTexts.h"

#include "base/ZT_Tools.h"
#include "evaluation/HeadTemplate.h"
#include "platform/PrintCanvas.h"
#include "platform/Printer.h"
#include "platform/StringGrid.h"

#include <cmath>

namespace {

// std::nearbyint rounds in the current floating-point rounding mode. Under the default mode halves
// go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; every rounded size in this file goes
// through it.
int32_t RoundHalfEven(double v)
{
    return static_cast<int32_t>(std::nearbyint(v));
}

} // namespace

int32_t EstimatePageCount(int rowCount, int printOrientation)
{
    // Orientation 1 divides in whole numbers (100 rows → 100 / 28 = 3); any other orientation
    // rounds rowCount / 64.4 (100 rows → 1.55 → 2). The floor of 1 makes an empty table, or a
    // negative count, still one page.
    const int32_t pages = printOrientation == 1 ? rowCount / 28 : RoundHalfEven(rowCount / 64.4);
    return pages < 1 ? 1 : pages;
}

QSize PrinterPageSize(platform::TPrinterService& printer, int orientation)
{
    // The page of the other orientation is the same sheet turned.
    const QSize now(printer.PageWidth(), printer.PageHeight());
    // Both sides are compared as "is 1" or "is not 1", so two orientations that are both not 1
    // count as equal and keep the printer's size unturned.
    return (orientation == 1) == (printer.Orientation() == 1) ? now : now.transposed();
}

TPrintMargins PrintMarginsOf(int32_t breite, int32_t hoehe, const std::array<double, 4>& percent, int orientation)
{
    // With orientation 1 the sides swap, so left and right percentages apply to hoehe and top and
    // bottom to breite. Example: breite 2000, hoehe 3000 and 5 % left give 150 with orientation 1
    // and 100 otherwise.
    const int32_t across = orientation == 1 ? hoehe : breite;
    const int32_t down = orientation == 1 ? breite : hoehe;
    TPrintMargins m;
    m.Links = RoundHalfEven(across * percent[0] / 100.0);
    m.Oben = RoundHalfEven(down * percent[1] / 100.0);
    m.Rechts = RoundHalfEven(across * percent[2] / 100.0);
    m.Unten = RoundHalfEven(down * percent[3] / 100.0);
    return m;
}

// These are the six fields the print dialog edits; CopyDialogFieldsToParams is its exact mirror,
// so a field added to one must be added to the other too.
void CopyDialogFieldsToComponent(const TTableOutputParams& p, TZT_TabDruck& d)
{
    d.AusgabeGeraet = p.AusgabeGeraet;
    d.DruckInDatei = p.DruckInDatei;
    d.DruckDateiName = p.DruckDateiName;
    d.Druck_Bereich = p.Druck_Bereich;
    d.Von_Seite = p.Von_Seite;
    d.Bis_Seite = p.Bis_Seite;
}

void CopyDialogFieldsToParams(const TZT_TabDruck& d, TTableOutputParams& p)
{
    p.AusgabeGeraet = d.AusgabeGeraet;
    p.DruckInDatei = d.DruckInDatei;
    p.DruckDateiName = d.DruckDateiName;
    p.Druck_Bereich = d.Druck_Bereich;
    p.Von_Seite = d.Von_Seite;
    p.Bis_Seite = d.Bis_Seite;
}

// A whole job also needs the frame, separator lines and the page-number and date positions, which
// the dialog copy leaves untouched.
void CopyJobFieldsToComponent(const TTableOutputParams& p, TZT_TabDruck& d)
{
    CopyDialogFieldsToComponent(p, d);
    d.Ausrichtung = p.Ausrichtung;
    d.Rahmen = p.Rahmen;
    d.Spalten_Trennlinien = p.Spalten_Trennlinien;
    d.Zeilen_Trennlinien = p.Zeilen_Trennlinien;
    d.Position_SeitenNr = p.Position_SeitenNr;
    d.Position_Datum = p.Position_Datum;
}

// The component's title lines are cleared first, so lines from an earlier print do not stay. Empty
// memo lines are skipped, but the chooser text is added whenever chooserHasItems is true, even
// when it is empty. The result is the longest added line in characters, capped at 255, with 0 when
// nothing was added.
int SetPrintTitleLines(TZT_TabDruck& d, const QStringList& memoLines, bool chooserHasItems,
                       const QString& chooserText, const QString& evaluationLabel)
{
    d.ClearKopfZeilen();
    int longest = 0;
    auto add = [&](const QString& line) {
        d.SetKopfZeile(line);
        longest = std::max(longest, static_cast<int>(std::min<qsizetype>(line.size(), 255)));
    };
    for (const QString& line : memoLines)
        if (!line.isEmpty())
            add(line);
    if (chooserHasItems)
        add(chooserText);
    if (!evaluationLabel.isEmpty())
        add(evaluationLabel);
    return longest;
}

void SetPrintFonts(TZT_TabDruck& d, const QFont& gridFont, bool scaleForPreview, int printOrientation,
                   int longestTitle)
{
    QFont f = gridFont;
    double size = TZT_TabDruck::GridFontPoints(gridFont);
    if (scaleForPreview) {
        // The page's usable extent against the one the grid font was made
        // for, so a preview page holds the rows of a printed one.
        if (printOrientation == 1)
            size = RoundHalfEven(size * (d.Hoehe - d.DruckSeitenRand_Oben - d.DruckSeitenRand_Unten) / 711.0);
        else
            size = RoundHalfEven(size * (d.Breite - d.DruckSeitenRand_Links - d.DruckSeitenRand_Rechts) / 644.0);
    }
    // Scaling can round down to 0 for a small page or font, and the floor keeps at least 1 point.
    // Example: 10 pt with 1422 usable units in orientation 1 gives 10 × 1422 / 711 = 20 pt.
    size = std::max(1.0, size);
    f.setPointSizeF(size);
    // The grid font's bold, italic, underline and strike-out are dropped, so each derived font
    // starts plain and adds only its own style.
    f.setBold(false);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    QFont title = f;
    // Titles are 1.5 times the data size, or 1.2 times when the longest title line has more than
    // 60 characters: 10 pt gives 15 pt, or 12 pt with a 70-character line.
    title.setPointSizeF(std::max(1, RoundHalfEven(size * (longestTitle > 60 ? 1.2 : 1.5))));
    title.setItalic(true);
    QFont header = f;
    header.setBold(true);
    QFont date = f;
    date.setItalic(true);
    d.Schrift_DatumSeitenzahlZeilen = date;
    d.Schrift_TabellenUeberschriftZeilen = title;
    d.Schrift_SpaltenUeberschriftZeilen = header;
    d.Schrift_DatenZeilen = f;
}

void PrepareTablePrintComponent(TZT_TabDruck& d, const TTableOutputParams& params,
                                const TTablePrintContent& content, bool preview, int marginOrientation,
                                int printOrientation)
{
    // Margins must be set before SetPrintFonts, whose preview scaling subtracts them from the page
    // size. The title lines must also come first, because they give the longest length. The margin
    // orientation and the print orientation are separate parameters and may differ.
    const TPrintMargins m = PrintMarginsOf(d.Breite, d.Hoehe, params.SeitenRand_Prozent, marginOrientation);
    d.DruckSeitenRand_Links = m.Links;
    d.DruckSeitenRand_Oben = m.Oben;
    d.DruckSeitenRand_Rechts = m.Rechts;
    d.DruckSeitenRand_Unten = m.Unten;
    const int longest = SetPrintTitleLines(d, content.MemoLines, content.ChooserHasItems, content.ChooserText,
                                           content.EvaluationLabel);
    d.DruckAuftragsName = QStringLiteral("ZT_Ausgabe");
    // Without a grid the component gets a null table with zero columns, still in the grid font.
    if (content.Grid)
        d.SetTable(content.Grid, content.Grid->ColCount(), content.GridFont);
    else
        d.SetTable(nullptr, 0, content.GridFont);
    SetPrintFonts(d, content.GridFont, preview, printOrientation, longest);
    // The gaps are a two-hundredth of the page side in whole units: Hoehe 4000 gives 20, and
    // anything below 200 gives 0.
    d.Luecke_Senkrecht = d.Hoehe / 200;
    d.Luecke_Waagerecht = d.Breite / 200;
    // The page's title lines give today's date in the platform's short date
    // format ("[Dat]"); the date line says it the same way, so one page
    // never shows one date in two formats.
    d.Datums_Label = FormatDateText(platform::Now());
}

QString LeftOutColumnsNote(const QStringList& headers, int orientation)
{
    // With no left-out columns the answer is an empty string, which callers can test with isEmpty.
    // Otherwise the headers are joined with commas, and the remedy depends on the orientation: 1
    // suggests a smaller font only, any other value also suggests landscape.
    if (headers.isEmpty())
        return QString();
    // The note stands in the print dialog and the preview's status line: it
    // speaks the program's language, as they do.
    const QString remedy = OutputText(orientation == 1 ? TOutputText::RemedySmallerFont
                                                       : TOutputText::RemedyLandscapeOrSmallerFont);
    return OutputText(TOutputText::NotOnThePaper).arg(headers.join(QStringLiteral(", ")), remedy);
}
