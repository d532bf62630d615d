#include "output/ZT_TabDruck.h"

#include "output/GraphicsSettings.h"
#include "output/OutputTexts.h"
#include "platform/FileChars.h"
#include "platform/Hooks.h"
#include "platform/MessagePump.h"
#include "platform/OwnTexts.h"
#include "platform/PlatformTexts.h"
#include "platform/PrintCanvas.h"
#include "platform/Printer.h"
#include "platform/SafeFile.h"
#include "platform/StringGrid.h"
#include "platform/TextCodec.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <climits>
#include <cmath>

using platform::TPrintCanvas;
using platform::TTextAlign;

bool TrimCellsInFile = false;

namespace {

// v enlarged by p percent (at most 100), rounded as the window system's MulDiv.
int Percent(int v, int p)
{
    if (p < 1)
        return v;
    const long long prod = static_cast<long long>(v) * std::min(p, 100);
    const long long q = prod >= 0 ? (prod + 50) / 100 : -((-prod + 50) / 100);
    return v + static_cast<int>(q);
}

int RoundHalfEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

QStringView TrimmedControl(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

class TBusyCursor {
public:
    TBusyCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            set_ = true;
        }
    }
    ~TBusyCursor()
    {
        if (set_)
            QGuiApplication::restoreOverrideCursor();
    }
private:
    bool set_ = false;
};

} // namespace

// Everything a job reads, copied at its start: a preview drawn while a long
// printout lets messages through may change the component's properties.
struct TZT_TabDruck::TJob {
    int LM = 0, TM = 0, RM = 0, BM = 0;
    int Offset = 0;
    QFont FontHeader, FontData, FontDate, FontTitle;
    TPrintCanvas* Canvas = nullptr;
    int Breite = 0, Hoehe = 0;
    uint8_t Target = AG_Bildschirm;
    bool ToFile = false;
    QString JobName;
    uint8_t Align = da_Mitte;
    QString FileName;
    int32_t Von = 1, Bis = 99;
    bool Frame = true, ColLines = true, RowLines = true;
    int LS = 10, LW = 20;
    uint8_t PosNr = sp_UntenMitte, PosDate = sp_UntenLeft;
    QString DateText;
    QStringList Titles;
    int Copies = 1;
    int LastCol = -1;
    int RowCount = 1, FixedRows = 0, FixedCols = 0;
    std::vector<int> Widths;                // screen widths of columns 0..LastCol
    int GridPoints = 9;
};

// The grid's cells 0..LastCol of every row, copied once for a long job.
struct TZT_TabDruck::TSnapshot {
    int Cols = 0;
    std::vector<char16_t> Chars;
    std::vector<uint32_t> Ends;             // end of each cell, row by row
    QStringView Cell(int c, int r) const
    {
        const std::size_t i = std::size_t(r) * std::size_t(Cols) + std::size_t(c);
        const uint32_t b = i == 0 ? 0 : Ends[i - 1];
        return QStringView(Chars.data() + b, qsizetype(Ends[i] - b));
    }
};

namespace {

struct TGridSource {
    const platform::TStringGridModel& Grid;
    QStringView Cell(int c, int r) const { return Grid.CellView(c, r); }
};

} // namespace

TZT_TabDruck::TZT_TabDruck() = default;
TZT_TabDruck::~TZT_TabDruck() = default;

void TZT_TabDruck::SetTable(platform::TStringGridModel* grid, int columnCount)
{
    table_ = grid;
    lastPrintedColumn_ = std::min(columnCount, MaxDruckSpalten) - 1;
}

void TZT_TabDruck::SetTable(platform::TStringGridModel* grid, int columnCount, const QFont& gridFont)
{
    SetTable(grid, columnCount);
    TableFont = gridFont;
}

namespace {

double FontPointSize(const QFont& font)
{
    return platform::FontPointSize(font, 96);
}

} // namespace

double TZT_TabDruck::GridFontPoints(const QFont& font)
{
    double dpi = 96.0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* s = QGuiApplication::primaryScreen())
            dpi = s->logicalDotsPerInchY();
    return platform::FontPointSize(font, static_cast<int>(std::lround(dpi)));
}

bool TZT_TabDruck::ExecutePrinterSetup(int32_t pageCount)
{
    return RunPrinterSetup(pageCount, nullptr);
}

bool TZT_TabDruck::ExecutePrinterSetup(const std::function<TPageLayoutInfo(int orientation)>& layoutFor)
{
    return RunPrinterSetup(0, &layoutFor);
}

bool TZT_TabDruck::RunPrinterSetup(int32_t pageCount, const std::function<TPageLayoutInfo(int)>* layoutFor)
{
    platform::TPrinterService& printer = platform::Printer();
    const int saved = printer.Orientation();
    printer.SetOrientation(GraphicsSettings.PrintOrientation);
    TPageLayoutInfo now;
    if (layoutFor) {
        now = (*layoutFor)(printer.Orientation());
        pageCount = now.Pages;
    }
    pageCount = std::max<int32_t>(1, pageCount);
    if (Bis_Seite > pageCount)
        Bis_Seite = pageCount;

    platform::TPrintDialogRequest request;
    request.Range = Druck_Bereich;
    request.FromPage = Von_Seite;
    request.ToPage = Bis_Seite;
    // With all pages chosen the page numbers mean nothing yet: the boxes show
    // what "all" is, from the first page to the last, so nobody takes the
    // record's default of 99 for a limit.
    if (Druck_Bereich != db_Seitenzahlen) {
        request.FromPage = 1;
        request.ToPage = pageCount;
    }
    request.MinPage = 1;
    request.MaxPage = pageCount;
    request.AllowSelection = false;
    request.AllowPageNumbers = true;
    request.AllowPrintToFile = true;
    request.PrintToFile = DruckInDatei;
    request.WarnNoPrinter = true;
    request.Orientation = printer.Orientation();
    request.Targets = printer.Targets();
    request.Target = printer.Target();
    request.JobName = DruckAuftragsName;
    request.PreviousFile = DruckDateiName;
    request.PdfFileName = printer.PdfFileName();
    if (layoutFor) {
        request.Note = now.Note;
        request.LayoutFor = [layout = *layoutFor](int orientation) {
            const TPageLayoutInfo info = layout(orientation);
            return platform::TPrintDialogRequest::TLayoutInfo{info.Pages, info.Note};
        };
    }

    const platform::THooks& h = platform::Hooks();
    platform::TPrintDialogAnswer answer = h.PrintDialog ? h.PrintDialog(request) : platform::TPrintDialogAnswer{};
    if (answer.Accepted && answer.Range == db_Seitenzahlen && layoutFor) {
        // Pages past the last one of the orientation chosen would print
        // nothing: refused, and the user learns why.
        const int32_t pages = std::max<int32_t>(1, (*layoutFor)(answer.Orientation).Pages);
        if (answer.FromPage > pages) {
            platform::ShowMessageBox(platform::OwnText(platform::TOwnText::PagesDoNotExist)
                                         .arg(answer.FromPage)
                                         .arg(std::max(answer.FromPage, answer.ToPage))
                                         .arg(platform::PagesText(pages)),
                                     platform::PlatformText(platform::TPlatformText::PrintTitle),
                                     platform::mb::Ok | platform::mb::IconExclamation);
            answer.Accepted = false;
        } else {
            answer.ToPage = std::min(answer.ToPage, pages);
        }
    }
    if (answer.Accepted) {
        // The range counts pages; a "selection" has no meaning here and prints all.
        Druck_Bereich = answer.Range == db_Seitenzahlen ? db_Seitenzahlen : db_AlleSeiten;
        if (Druck_Bereich == db_Seitenzahlen) {
            Von_Seite = std::max(1, answer.FromPage);
            Bis_Seite = std::max(Von_Seite, answer.ToPage);
        }
        DruckInDatei = answer.PrintToFile;
        Kopien = std::max(1, answer.Copies);
        if (!answer.Target.isEmpty())
            printer.SetTarget(answer.Target);
        // A file chosen for a PDF printout is that job's; a text-file job or
        // a printer queue leaves the next job to ask for its own.
        if (!answer.PdfFileName.isEmpty() && !DruckInDatei && printer.Target() == platform::PdfTargetName())
            printer.SetPdfFileName(answer.PdfFileName);
        else
            printer.ForgetPdfChoice();
        printer.SetOrientation(answer.Orientation);
    }
    GraphicsSettings.PrintOrientation = static_cast<uint8_t>(printer.Orientation());
    printer.SetOrientation(saved);
    return answer.Accepted;
}

// The job as the properties stand now.
TZT_TabDruck::TJob TZT_TabDruck::JobFromProperties() const
{
    TJob job;
    job.LM = DruckSeitenRand_Links;
    job.TM = DruckSeitenRand_Oben;
    job.RM = DruckSeitenRand_Rechts;
    job.BM = DruckSeitenRand_Unten;
    job.Offset = Offset_SeiteNr;
    job.FontHeader = Schrift_SpaltenUeberschriftZeilen;
    job.FontData = Schrift_DatenZeilen;
    job.FontDate = Schrift_DatumSeitenzahlZeilen;
    job.FontTitle = Schrift_TabellenUeberschriftZeilen;
    job.Canvas = Canvas;
    job.Breite = Breite;
    job.Hoehe = Hoehe;
    job.Target = AusgabeGeraet;
    job.ToFile = DruckInDatei;
    job.JobName = DruckAuftragsName;
    job.Align = Ausrichtung;
    job.FileName = DruckDateiName;
    // All pages means all pages, however many the table has.
    job.Von = Druck_Bereich == db_AlleSeiten ? 1 : Von_Seite;
    job.Bis = Druck_Bereich == db_AlleSeiten ? INT32_MAX : Bis_Seite;
    job.Frame = Rahmen;
    job.ColLines = Spalten_Trennlinien;
    job.RowLines = Zeilen_Trennlinien;
    job.LS = Luecke_Senkrecht;
    job.LW = Luecke_Waagerecht;
    job.PosNr = Position_SeitenNr;
    job.PosDate = Position_Datum;
    job.DateText = Datums_Label;
    job.Titles = kopfZeilen_;
    job.Copies = Kopien;
    return job;
}

// The table's shape as it stands now: its rows and printed columns.
void TZT_TabDruck::TakeTableShape(TJob& job) const
{
    const platform::TStringGridModel& grid = *table_;
    job.LastCol = lastPrintedColumn_;
    job.RowCount = grid.RowCount();
    job.FixedRows = grid.FixedRows();
    job.FixedCols = grid.FixedCols();
    job.Widths.clear();
    for (int c = 0; c <= job.LastCol; ++c)
        job.Widths.push_back(grid.ColWidth(c));
    job.GridPoints = std::max(1, static_cast<int>(std::lround(GridFontPoints(TableFont))));
}

bool TZT_TabDruck::PrintTable()
{
    nothingInRange_ = false;
    writeFailure_ = {};
    if (AusgabeGeraet != AG_Drucker)
        DruckInDatei = false;

    TJob job = JobFromProperties();
    if (!table_)
        return !job.ToFile && job.Target != AG_Drucker;
    const platform::TStringGridModel& grid = *table_;
    TakeTableShape(job);

    const bool preview = job.Target != AG_Drucker;
    if (preview)
        return Run(job, TGridSource{grid}, false);

    // A printout or a text file lets messages through between rows; it works
    // on a copy of the grid, so edits, sorts or a new evaluation do not change
    // the pages under way.
    platform::TPrintJobGuard guard;
    if (!guard.Acquired()) {
        platform::Beep();
        return true;
    }
    // Copying the largest table takes longer than messages may wait: they go
    // through while it is made. A copy the table changed under starts over
    // with the table as it then stands; after a few such tries the copy is
    // made in one go, so a table that keeps changing cannot hold the job up.
    platform::MessagePump& pump = platform::MessagePump::Default();
    pump.PumpNow();
    TSnapshot snap;
    constexpr int PumpedTries = 3;
    for (int attempt = 0;; ++attempt) {
        const bool letThrough = attempt < PumpedTries;
        if (attempt > 0)
            TakeTableShape(job);
        const uint64_t changes = grid.ContentChanges();
        snap.Cols = job.LastCol + 1;
        snap.Chars.clear();
        snap.Ends.clear();
        if (snap.Cols > 0 && job.RowCount > 0) {
            snap.Ends.reserve(std::size_t(job.RowCount) * std::size_t(snap.Cols));
            // Room for the texts by the last row's length, so the copy is
            // not moved again and again while it grows.
            std::size_t sample = 0;
            for (int c = 0; c < snap.Cols; ++c)
                sample += std::size_t(grid.CellView(c, job.RowCount - 1).size());
            snap.Chars.reserve((sample + std::size_t(snap.Cols)) * std::size_t(job.RowCount) * 5 / 4);
        }
        bool changed = false;
        // A row keeps its texts one after another: each row is one move.
        for (int r = 0; r < job.RowCount && !changed; ++r) {
            const char16_t* chars = nullptr;
            const uint32_t* ends = nullptr;
            const int stored = grid.RowTexts(r, snap.Cols, chars, ends);
            const uint32_t length = stored > 0 ? ends[stored - 1] : 0;
            const auto base = static_cast<uint32_t>(snap.Chars.size());
            snap.Chars.insert(snap.Chars.end(), chars, chars + length);
            for (int c = 0; c < stored; ++c)
                snap.Ends.push_back(base + ends[c]);
            snap.Ends.insert(snap.Ends.end(), std::size_t(snap.Cols - stored), base + length);
            if (letThrough && (r & 1023) == 1023 && pump.Pump())
                changed = grid.ContentChanges() != changes;
        }
        if (!changed)
            break;
    }
    // The layout and the job's start come next, without messages between:
    // they get a whole interval of their own.
    pump.PumpNow();
    return Run(job, snap, false);
}

int32_t TZT_TabDruck::CountPages()
{
    if (!table_ || !Canvas) {
        pageCount_ = 1;
        return pageCount_;
    }
    // The job a printout of all pages would be: the same columns and rows
    // per page, nothing drawn.
    TJob job = JobFromProperties();
    job.Target = AG_Vorschau;
    job.ToFile = false;
    job.Von = 1;
    job.Bis = INT32_MAX;
    TakeTableShape(job);
    Run(job, TGridSource{*table_}, true);
    return pageCount_;
}

// ---- One job: the steps of Run ---------------------------------------------

// The working geometry of one job on its canvas: what the steps share
// besides the layout that tests read (layout_).
struct TZT_TabDruck::TPageFrame {
    bool Printer = false;               // a printout; otherwise the preview
    int FirstData = 1;                  // the first data row
    int RowCount = 0;
    int TitleM = 0;                     // height of an "M" in the title font
    int UsableWidth = 0;
    int UsableHeight = 0;
    int Count = 0;                      // printed columns
    int RowHeight = 1;
    int TableTop = 0;                   // top of the first data row
    int Bottom0 = 0;                    // table bottom before any data row
    int MaxRows = 0;                    // data rows a full page holds
    int32_t Pages = 0;                  // pages laid out (none without data rows)
    int CentreShift = 0;                // a text's offset inside its row
    int Right = 0;                      // right edge of the table
    int TitleX = 0;
    TTextAlign TitleAlign = TTextAlign::Left;
    QFont TitleFont;

    // The table's bottom on a page whose first data row is r.
    int BottomOf(int r) const
    {
        const int remaining = RowCount - r;
        return Bottom0 + std::min(remaining, MaxRows) * RowHeight;
    }
    // Rows a page starting at row r holds: it is full once the next row's
    // bottom would reach the table bottom.
    int RowsOn(int r) const
    {
        const int remaining = RowCount - r;
        const long long t = static_cast<long long>(BottomOf(r)) - TableTop;
        long long m = (t + RowHeight - 1) / RowHeight - 1;
        if (t <= 0)
            m = 1;
        m = std::max<long long>(1, m);
        return static_cast<int>(std::min<long long>(m, remaining));
    }
};

// The lines of a text file, encoded and written in blocks.
struct TZT_TabDruck::TTextLines {
    static constexpr qsizetype BlockSize = 1 << 16;
    platform::SafeFile& File;
    QString Line;                       // the line being built
    QByteArray Buffer;
    bool Ok = true;                     // every block written so far

    explicit TTextLines(platform::SafeFile& file) : File(file) { Buffer.reserve(BlockSize); }
    void Flush()
    {
        if (!Buffer.isEmpty() && !File.Write(Buffer))
            Ok = false;
        Buffer.clear();
    }
    void EndLine()
    {
        Buffer += platform::EncodeLine(Line);
        Buffer += "\r\n";
        Line.clear();
        if (Buffer.size() >= BlockSize)
            Flush();
    }
};

namespace {

// ';' between the cells of a CSV file, else a TAB: by the extension of the
// file's own name, never of a directory above it.
QChar CellSeparator(const QString& name)
{
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    const QString base = name.mid(slash + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    QString ext = dot >= 0 ? base.mid(dot + 1, 3) : QString();
    for (QChar& ch : ext)
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 32);
    return ext == QLatin1String("CSV") ? QLatin1Char(';') : QLatin1Char('\t');
}

// x of a text between x1 and x2 by the cells' alignment, and its alignment.
int AlignedX(uint8_t align, int gap, int x1, int x2, TTextAlign& a)
{
    switch (align) {
    case da_Links: a = TTextAlign::Left; return x1 + gap;
    case da_Rechts: a = TTextAlign::Right; return x2 - gap;
    default: a = TTextAlign::Center; return x1 + RoundHalfEven((x2 - x1) / 2.0);
    }
}

// x of the date or page line between x1 and x2 by its position, and its alignment.
int PositionX(uint8_t pos, int gap, int x1, int x2, TTextAlign& a)
{
    switch (pos) {
    case sp_ObenLinks: case sp_UntenLeft: a = TTextAlign::Left; return x1 + gap;
    case sp_ObenRechts: case sp_UntenRechts: a = TTextAlign::Right; return x2 - gap;
    default: a = TTextAlign::Center; return x1 + RoundHalfEven((x2 - x1) / 2.0);
    }
}

// The title font at the largest size at which every line is at most `room`
// wide (at least 1 point); the font itself when they fit already.
QFont TitleFontThatFits(TPrintCanvas& canvas, const QStringList& titles, const QFont& font, int room)
{
    auto widest = [&](const QFont& f) {
        canvas.SetFont(f);
        int w = 0;
        for (const QString& t : titles)
            w = std::max(w, canvas.TextWidth(t));
        return w;
    };
    const int w = widest(font);
    if (w <= room)
        return font;
    constexpr double MinPoints = 1.0;
    QFont f = font;
    auto fits = [&](double points) {
        f.setPointSizeF(points);
        return widest(f) <= room;
    };
    // Widths do not grow quite in proportion to the size (hinting, whole
    // pixels): from the proportional guess down to a size that fits, then up
    // again to the largest one that still does.
    double hi = FontPointSize(font);
    double lo = MinPoints;
    for (double guess = hi * room / w; guess > MinPoints; guess *= 0.97) {
        if (fits(guess)) {
            lo = guess;
            break;
        }
        hi = guess;
    }
    for (int step = 0; step < 12 && hi - lo > 0.01; ++step) {
        const double mid = (lo + hi) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid;
    }
    QFont fitted = font;
    fitted.setPointSizeF(lo);
    return fitted;
}

} // namespace

// One layout for every page: the job's geometry, fonts and columns. Drawing
// pages, counting them and writing the text file all go through here.
template <class Source>
bool TZT_TabDruck::Run(TJob& job, const Source& source, bool drawNothing)
{
    layout_ = TLayout{};
    layout_.HeaderRows = job.FixedRows > 0 ? job.FixedRows : 1;
    layout_.LastPrintedColumn = job.LastCol;
    if (job.ToFile)
        return WriteTextFile(job, source);
    if (!job.Canvas)
        return false;

    TPageFrame frame = MeasureRows(job);
    PlanColumns(job, frame);
    LeaveOffColumns(job, source, frame);
    PlanPages(job, frame);
    pageCount_ = std::max<int32_t>(1, frame.Pages);
    if (drawNothing)
        return true;

    TBusyCursor busy;
    if (!BeginJob(job, frame))
        return false;
    FitTitleLines(job, frame);
    const bool drawn = DrawPages(job, source, frame);
    return frame.Printer ? EndJob(job, drawn) : drawn;
}

// ---- The text file ----------------------------------------------------------

// The title lines, the header rows and the data rows, one line each, cells
// between separators; written whole or not at all.
template <class Source>
bool TZT_TabDruck::WriteTextFile(const TJob& job, const Source& source)
{
    pageCount_ = 1;
    // The whole table is page 1 of a text file: a range after it would
    // write an empty file; nothing is touched, and the caller says so.
    if (job.Von > 1 || job.Bis < 1) {
        nothingInRange_ = true;
        return false;
    }
    TBusyCursor busy;
    if (job.FileName.isEmpty()) {
        writeFailure_ = {QString(), 0, platform::WriteReason(platform::TPlatformText::WriteNoName)};
        return false;
    }
    platform::SafeFile file(job.FileName);
    if (!file.Open()) {
        writeFailure_ = file.WriteFailure();
        return false;
    }
    TTextLines lines(file);
    if (layout_.HeaderRows < job.RowCount && job.LastCol >= 0)
        WriteTableLines(lines, job, source, CellSeparator(job.FileName));
    lines.Flush();
    if (!lines.Ok)
        file.Fail();
    if (!file.Commit()) {
        writeFailure_ = file.WriteFailure();
        return false;
    }
    return true;
}

template <class Source>
void TZT_TabDruck::WriteTableLines(TTextLines& lines, const TJob& job, const Source& source, QChar sep) const
{
    for (const QString& t : job.Titles) {
        lines.Line = platform::OneLineText(TrimmedControl(t));
        lines.EndLine();
    }
    const int headerRows = layout_.HeaderRows;
    for (int h = 0; h < headerRows; ++h)
        WriteRowLine(lines, job, source, h, false, sep);
    platform::MessagePump& pump = platform::MessagePump::Default();
    for (int r = headerRows; r < job.RowCount && lines.Ok; ++r) {
        WriteRowLine(lines, job, source, r, true, sep);
        pump.Pump();
    }
}

// Row r as one line: the columns of screen width above 0 and always the last.
template <class Source>
void TZT_TabDruck::WriteRowLine(TTextLines& lines, const TJob& job, const Source& source, int r, bool data,
                                QChar sep) const
{
    for (int c = 0; c <= job.LastCol; ++c) {
        const bool last = c == job.LastCol;
        if (!last && job.Widths[std::size_t(c)] == 0)
            continue;
        QStringView cell = source.Cell(c, r);
        if (data && TrimCellsInFile)
            cell = TrimmedControl(cell);
        // A line break inside a cell would start a new row for every
        // reader of the file: it becomes a blank.
        QString oneLine;
        if (platform::HasLineBreak(cell)) {
            oneLine = platform::OneLineText(cell);
            cell = oneLine;
        }
        // Each cell with its separator is cut to 255 characters.
        const qsizetype room = last ? 255 : 254;
        lines.Line += cell.left(std::min<qsizetype>(cell.size(), room));
        if (!last)
            lines.Line += sep;
    }
    lines.EndLine();
}

// ---- The page layout --------------------------------------------------------

// Row height and character width, measured on the target canvas, and the
// room the margins leave.
TZT_TabDruck::TPageFrame TZT_TabDruck::MeasureRows(const TJob& job)
{
    TPrintCanvas* canvas = job.Canvas;
    TPageFrame frame;
    frame.Printer = job.Target == AG_Drucker;
    frame.FirstData = layout_.HeaderRows;
    frame.RowCount = job.RowCount;
    canvas->SetFont(job.FontTitle);
    frame.TitleM = canvas->TextHeight(QStringLiteral("M"));
    canvas->SetFont(job.FontHeader);
    const int rh = std::max(1, Percent(canvas->TextHeight(QStringLiteral("M")), job.LW));
    layout_.RowHeight = rh;
    layout_.CharWidth = canvas->TextWidth(QStringLiteral("E")) - 1;
    frame.UsableWidth = job.Breite - job.LM - job.RM;
    frame.UsableHeight = job.Hoehe - job.BM - rh - job.LW;
    frame.RowHeight = rh;
    frame.CentreShift = (Percent(rh, job.LW) - rh) / 2;
    return frame;
}

// The printed columns' left edges by their screen widths; the columns that
// do not fit the usable width are left out.
void TZT_TabDruck::PlanColumns(const TJob& job, TPageFrame& frame)
{
    std::vector<int>& X = layout_.X;
    std::vector<int>& cols = layout_.Columns;
    X.assign(2, 0);
    cols.assign(1, -1);
    X[1] = job.Frame ? 1 : 0;
    for (int c = 0; c <= job.LastCol; ++c) {
        const int w = job.Widths[std::size_t(c)];
        if (w == 0)
            continue;
        const int pw = (w + 10) * layout_.CharWidth / job.GridPoints + 10;
        X.push_back(X.back() + pw + job.LS);
        cols.push_back(c);
    }
    int count = int(cols.size()) - 1;
    int lastCol = job.LastCol;
    // Columns that do not fit are left out; a column of width 0 was never
    // laid out, so stepping past it keeps the count.
    while (count >= 0 && X[std::size_t(count) + 1] > frame.UsableWidth && lastCol > 0) {
        if (job.Widths[std::size_t(lastCol)] != 0 && count > 0)
            --count;
        --lastCol;
    }
    frame.Count = count;
    layout_.LastPrintedColumn = lastCol;
}

// The shown columns left off, by their header texts, so the user can be
// told what the paper does not hold; the plan keeps the printed ones.
template <class Source>
void TZT_TabDruck::LeaveOffColumns(const TJob& job, const Source& source, TPageFrame& frame)
{
    TLayout& L = layout_;
    const std::size_t count = std::size_t(frame.Count);
    for (std::size_t n = count + 1; n < L.Columns.size(); ++n) {
        QStringList parts;
        for (int h = 0; h < L.HeaderRows; ++h) {
            const QStringView t = TrimmedControl(source.Cell(L.Columns[n], h));
            if (!t.isEmpty())
                parts << t.toString();
        }
        L.LeftOutHeaders << (parts.isEmpty() ? OutputText(TOutputText::NthColumn).arg(L.Columns[n])
                                             : parts.join(QLatin1Char(' ')));
    }
    L.X.resize(count + 2);
    L.Columns.resize(count + 1);
    frame.Right = L.X[count + 1] + job.LM;
}

// Where the table begins and ends on every page, and how many pages its data
// rows fill.
void TZT_TabDruck::PlanPages(const TJob& job, TPageFrame& frame)
{
    TLayout& L = layout_;
    const int rh = frame.RowHeight;
    const int titleLH = Percent(frame.TitleM, job.LW);
    const int headerHeight = L.HeaderRows * rh + job.LW;
    int tableTop = job.TM + headerHeight;
    const bool topLines = (job.PosDate >= 1 && job.PosDate <= 3) || (job.PosNr >= 1 && job.PosNr <= 3);
    if (!job.Titles.isEmpty() || topLines)
        tableTop += int(job.Titles.size()) * titleLH + job.LW;
    L.TitleLineHeight = titleLH;
    L.HeaderHeight = headerHeight;
    L.TableTop = tableTop;
    frame.TableTop = tableTop;
    frame.Bottom0 = tableTop + job.LW / 2;
    const long long room = static_cast<long long>(frame.UsableHeight) - job.LW - frame.Bottom0;
    frame.MaxRows = room >= 0 ? static_cast<int>(room / rh) : 0;
    L.TableBottomFull = frame.Bottom0 + frame.MaxRows * rh;
    L.RowsPerPage = job.RowCount - frame.FirstData > 0 ? frame.RowsOn(frame.FirstData) : 0;

    frame.Pages = 0;
    for (int r = frame.FirstData; r < job.RowCount; r += frame.RowsOn(r))
        ++frame.Pages;
}

// ---- Drawing the pages ------------------------------------------------------

// A printout's job begins, the preview's page is cleared; then the pen and
// the font every page starts with. False when nothing of the range exists or
// the job cannot begin.
bool TZT_TabDruck::BeginJob(const TJob& job, const TPageFrame& frame)
{
    TPrintCanvas* canvas = job.Canvas;
    if (frame.Printer) {
        // Nothing of the range exists: no job, and no blank sheet; the
        // caller tells the user that nothing was printed.
        const int32_t von = std::max<int32_t>(1, job.Von);
        if (von > frame.Pages || von > job.Bis) {
            nothingInRange_ = true;
            return false;
        }
        // On the program's printer the job begins through it, so a PDF file
        // not chosen in the dialog is asked for.
        platform::TPrinterService& service = platform::Printer();
        if (canvas == &service.Canvas()) {
            service.SetTitle(job.JobName);
            if (!service.BeginDoc()) {
                writeFailure_ = service.BeginCancelled() ? platform::TWriteFailure{} : canvas->WriteFailure();
                return false;
            }
        } else if (!canvas->BeginDoc(job.JobName)) {
            writeFailure_ = canvas->WriteFailure();
            return false;
        }
    } else {
        canvas->FillPageWhite();
    }
    canvas->SetPenWidth(1);
    canvas->SetPenColor(Qt::black);
    canvas->SetBackgroundTransparent(true);
    canvas->SetFont(job.FontHeader);
    return true;
}

// Title lines: all at the place the alignment gives them between the
// margins, in one font. When a line is wider than the room that place leaves,
// the font is the title font at the largest size at which every line fits:
// the lines keep one size and stay in line, and nothing runs off the paper.
void TZT_TabDruck::FitTitleLines(const TJob& job, TPageFrame& frame) const
{
    frame.TitleX = AlignedX(job.Align, job.LS, job.LM, frame.UsableWidth, frame.TitleAlign);
    frame.TitleFont = job.FontTitle;
    if (job.Titles.isEmpty())
        return;
    const int paperRight = job.Breite - job.RM;
    int room = 0;
    switch (frame.TitleAlign) {
    case TTextAlign::Left: room = paperRight - frame.TitleX; break;
    case TTextAlign::Right: room = frame.TitleX - job.LM; break;
    default: room = 2 * std::min(frame.TitleX - job.LM, paperRight - frame.TitleX); break;
    }
    frame.TitleFont = TitleFontThatFits(*job.Canvas, job.Titles, job.FontTitle, std::max(1, room));
    job.Canvas->SetFont(job.FontHeader);
}

// The pages of the range, each copy after the other; new pages only between
// pages drawn. False when the canvas refused a new page.
template <class Source>
bool TZT_TabDruck::DrawPages(const TJob& job, const Source& source, const TPageFrame& frame)
{
    TPrintCanvas* canvas = job.Canvas;
    const int32_t von = std::max<int32_t>(1, job.Von);
    const int32_t bis = job.Bis;
    bool ok = true;
    // Copies repeat the range within the one job: a PDF file holds them all.
    const int copies = frame.Printer ? std::max(1, job.Copies) : 1;
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            ok = canvas->NewPage() && ok;
        int32_t page = 1;
        for (int r = frame.FirstData; r < job.RowCount && page <= bis; ++page) {
            const int m = frame.RowsOn(r);
            if (page >= von) {
                DrawPageHead(job, source, frame, page, frame.BottomOf(r));
                DrawDataRows(job, source, frame, r, m);
            }
            r += m;
            if (page >= von && page < bis && r < job.RowCount) {
                if (frame.Printer)
                    ok = canvas->NewPage() && ok;
                else
                    canvas->FillPageWhite();
            }
        }
    }
    return ok;
}

// Everything of a page but its data rows.
template <class Source>
void TZT_TabDruck::DrawPageHead(const TJob& job, const Source& source, const TPageFrame& frame, int32_t page,
                                int tableBottom) const
{
    const int headTop = frame.TableTop - layout_.HeaderHeight;
    DrawDateAndPageLines(job, frame, page);
    DrawTitleLines(job, frame);
    DrawTableLines(job, frame, headTop, tableBottom);
    DrawHeaderRows(job, source, frame, headTop);
}

void TZT_TabDruck::DrawDateAndPageLines(const TJob& job, const TPageFrame& frame, int32_t page) const
{
    TPrintCanvas* canvas = job.Canvas;
    TTextAlign a;
    if (!job.Titles.isEmpty() || job.PosDate != 0 || job.PosNr != 0)
        canvas->SetFont(job.FontDate);
    if (job.PosDate != 0) {
        const int x = PositionX(job.PosDate, job.LS, job.LM, frame.UsableWidth, a);
        const int y = job.PosDate >= 4 ? frame.UsableHeight : job.TM;
        canvas->TextOut(x, y, job.DateText, a);
    }
    if (job.PosNr != 0) {
        const int x = PositionX(job.PosNr, job.LS, job.LM, frame.UsableWidth, a);
        const int y = job.PosNr >= 4 ? frame.UsableHeight - job.LW : job.TM;
        canvas->TextOut(x, y, QStringLiteral("Seite ") + QString::number(static_cast<long long>(page) + job.Offset), a);
    }
}

void TZT_TabDruck::DrawTitleLines(const TJob& job, const TPageFrame& frame) const
{
    if (job.Titles.isEmpty())
        return;
    job.Canvas->SetFont(frame.TitleFont);
    for (qsizetype i = 0; i < job.Titles.size(); ++i)
        job.Canvas->TextOut(frame.TitleX, job.TM + int(i) * layout_.TitleLineHeight, job.Titles[i], frame.TitleAlign);
}

// The frame around header and data, and the lines between the columns: a
// stronger one after the fixed columns.
void TZT_TabDruck::DrawTableLines(const TJob& job, const TPageFrame& frame, int headTop, int tableBottom) const
{
    TPrintCanvas* canvas = job.Canvas;
    const std::vector<int>& X = layout_.X;
    if (job.Frame) {
        canvas->SetPenWidth(2);
        canvas->Rectangle(job.LM, headTop, frame.Right + 2, tableBottom);
    }
    if (!job.ColLines)
        return;
    int k = job.FixedCols + 1;
    if (!job.Widths.empty() && job.Widths[0] == 0)
        k = job.FixedCols;
    k = std::max(1, k);
    if (k <= frame.Count + 1) {
        canvas->SetPenWidth(job.Frame ? 2 : 1);
        const int xk = X[std::size_t(k)] + job.LM + 1;
        canvas->Line(xk, headTop, xk, tableBottom - 1);
    }
    canvas->SetPenWidth(1);
    for (int j = k + 1; j <= frame.Count; ++j) {
        const int xj = X[std::size_t(j)] + job.LM + 1;
        canvas->Line(xj, headTop, xj, tableBottom);
    }
}

// The column header rows, each cell clipped to its column, and the line
// under them.
template <class Source>
void TZT_TabDruck::DrawHeaderRows(const TJob& job, const Source& source, const TPageFrame& frame, int headTop) const
{
    TPrintCanvas* canvas = job.Canvas;
    const TLayout& L = layout_;
    TTextAlign a;
    canvas->SetFont(job.FontHeader);
    for (int h = 0; h < L.HeaderRows; ++h) {
        const int y = headTop + h * frame.RowHeight + frame.CentreShift + job.LW / 2;
        for (int n = 1; n <= frame.Count; ++n) {
            const int x1 = L.X[std::size_t(n)], x2 = L.X[std::size_t(n) + 1];
            const int x = AlignedX(job.Align, job.LS, x1, x2, a) + job.LM;
            const QRect clip(x1 + job.LM + job.LS, y, x2 - x1 - job.LS, frame.TableTop - job.LW - y);
            canvas->TextRect(clip, x, y, source.Cell(L.Columns[std::size_t(n)], h).toString(), a);
        }
    }
    if (job.RowLines) {
        canvas->SetPenWidth(2);
        canvas->Line(job.LM, frame.TableTop, frame.Right, frame.TableTop);
        canvas->SetPenWidth(1);
    }
}

// The data rows first .. first + rows - 1 of a page, each cell clipped to
// its column; a printout lets messages through after each row.
template <class Source>
void TZT_TabDruck::DrawDataRows(const TJob& job, const Source& source, const TPageFrame& frame, int first,
                                int rows) const
{
    TPrintCanvas* canvas = job.Canvas;
    const TLayout& L = layout_;
    const int rh = frame.RowHeight;
    platform::MessagePump& pump = platform::MessagePump::Default();
    canvas->SetFont(job.FontData);
    for (int i = 0; i < rows; ++i) {
        const int rowTop = frame.TableTop + i * rh;
        const int y = rowTop + frame.CentreShift;
        TTextAlign a;
        for (int n = 1; n <= frame.Count; ++n) {
            const int x1 = L.X[std::size_t(n)], x2 = L.X[std::size_t(n) + 1];
            const int x = AlignedX(job.Align, job.LS, x1, x2, a) + job.LM;
            const QRect clip(x1 + job.LM + job.LS, y, x2 - x1 - job.LS, rowTop + rh - 1 - y);
            const QStringView cell = source.Cell(L.Columns[std::size_t(n)], first + i);
            if (!cell.isEmpty())
                canvas->TextRect(clip, x, y, cell.toString(), a);
        }
        if (job.RowLines)
            canvas->Line(job.LM, rowTop, frame.Right, rowTop);
        // A preview page is drawn in one go, with no input let through.
        if (frame.Printer)
            pump.Pump();
    }
}

// The printout's job ends; a file that could not be written is told with
// its reason.
bool TZT_TabDruck::EndJob(const TJob& job, bool drawn)
{
    platform::MessagePump::Default().PumpNow();
    const bool ok = job.Canvas->EndDoc() && drawn;
    if (!ok)
        writeFailure_ = job.Canvas->WriteFailure();
    return ok;
}
