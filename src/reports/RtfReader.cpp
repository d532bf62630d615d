/*
 * Parses RTF bytes into a QTextDocument in one pass. run() splits the input into braces, control
 * words, hex escapes and plain bytes, and keeps a stack of Group entries whose character state,
 * paragraph state and destination decide where each piece goes: the font table, the colour table,
 * the list tables, picture data or body text. Body text collects in para_ as runs of equal
 * formatting. A finished paragraph goes straight into the document, or into a cell of a row when
 * it belongs to a table; whole tables are inserted at once by flushTable when they end. Counters
 * for paragraphs, table cells and picture pixels are checked against limits, and refuse() stops
 * the reading, after which ReadRtf empties the document.
 */
#include "reports/RtfReader.h"

#include "platform/FileChars.h"
#include "platform/PlatformTexts.h"
#include "platform/TextCodec.h"
#include "reports/ReportTexts.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace rtf {

namespace {

// Code page 437, bytes 0x80..0xFF.
const char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Limits that keep absurd input from costing absurd time or memory.
constexpr std::size_t kMaxDepth = 2000;          // nested groups kept apart
// Caps the cell definitions kept for one row and the cells read into one row; paragraphs of cells
// past the cap are merged into the row's last cell by endCell.
constexpr std::size_t kMaxCells = MaxCells;      // cells of one table row
// Tab stops kept per paragraph; any further \tx or \tb in the same paragraph state is dropped.
constexpr std::size_t kMaxTabs = 64;
constexpr int kMaxTwips = 31680;                 // 22 inches
// Picture bytes beyond this size are not stored, whether they come as hex digits or as a \bin
// block.
constexpr qsizetype kMaxPictureBytes = 64 * 1024 * 1024;

// Used for values that may be negative, such as indents and row height; for example \li-40000
// becomes -31680 and \fi50000 becomes 31680.
int clampTwips(int v) { return std::clamp(v, -kMaxTwips, kMaxTwips); }

// The destination of a group decides how its text and control words are handled; Skip drops
// everything except braces and the byte count of \bin.
enum class Dest : uint8_t {
    Text, Skip, FontTable, ColourTable, Picture, Numbering, ListTable, ListOverrideTable
};

// What closes with a group and must be finished then.
enum class Owner : uint8_t { None, Picture, Numbering, FontEntry };

// Compared as a whole with ==, so consecutive characters with equal state share one Piece and one
// cached QTextCharFormat; halfPoints 24 is 12 points.
struct CharState {
    int font = -1;                 // -1: the document's default font
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    // Indexes into the colour table; 0 and any index outside the table give no colour (see
    // colour()).
    int colour = 0;
    int background = 0;
    bool operator==(const CharState&) const = default;
};

// Indents, spacing and tab positions are in twips; nextTabKind applies only to the next tab stop
// and then returns to Left.
struct ParaState {
    TAlign align = TAlign::Left;
    int li = 0, fi = 0, ri = 0, sb = 0, sa = 0;
    std::vector<TRtfTab> tabs;
    TTabKind nextTabKind = TTabKind::Left;
    TBullet bullet = TBullet::None;
    // Set by \intbl; decides whether endParagraph puts the paragraph into the current cell instead
    // of the body.
    bool inTable = false;
};

// A pushed group starts as a copy of its parent, so the closing brace restores the state that held
// before the opening one.
struct Group {
    CharState ch;
    ParaState pa;
    Dest dest = Dest::Text;
    Owner owner = Owner::None;
    int uc = 1;
};

// Holds either a run of text or one picture; appendChar never adds text to a piece that holds an
// image.
struct Piece {
    CharState ch;
    QString text;
    QImage image;                  // set for a picture
    QSizeF imageSize;              // shown size in pixels
};

// endChar is the character state in force at \par; it becomes the block's own character format.
struct Para {
    ParaState ps;
    CharState endChar;
    std::vector<Piece> pieces;
    bool hasContent() const { return !pieces.empty(); }
};

using Cell = std::vector<Para>;

// Several RTF words map to the same value, for instance every underline variant maps to Ul and
// every line border style to BrdrLine.
enum class Kw : uint16_t {
    Unknown,
    // destinations
    Rtf, FontTbl, ColorTbl, Pict, ShpPict, NonShpPict, Pn, ListTable, ListOverrideTable, SkipDest,
    // document
    Deff, AnsiCpg, Pc, Ansi, PaperW, PaperH, MargL, MargR, MargT, MargB, Landscape,
    PgWSxn, PgHSxn, MargLSxn, MargRSxn, MargTSxn, MargBSxn, LndscpSxn, DefTab,
    // fonts and colours
    F, FCharset, Cpg, Red, Green, Blue,
    // characters
    Plain, B, I, Ul, UlNone, Strike, Fs, Cf, Cb, Highlight, V, U, Uc,
    // special characters
    Par, Sect, Page, Line, Tab, EmDash, EnDash, Bullet, LQuote, RQuote, LDblQuote, RDblQuote,
    EmSpace, EnSpace, QmSpace,
    // paragraphs
    Pard, Ql, Qc, Qr, Qj, Li, Fi, Ri, Sb, Sa, Tx, Tqc, Tqr, Tqdec, Tb, Ls,
    // numbering
    PnLvlBlt, PnNumbered,
    // list tables
    List, ListLevel, LevelNfc, ListId, ListOverride,
    // tables
    Intbl, Cell, NestCell, Row, Trowd, Cellx, Trgaph, Trleft, Trql, Trqc, Trqr, Trrh, Trhdr,
    ClBrdrT, ClBrdrL, ClBrdrB, ClBrdrR, TrBrdrT, TrBrdrL, TrBrdrB, TrBrdrR, TrBrdrV, OtherBorder,
    BrdrLine, BrdrDb, BrdrNone, BrdrW, BrdrCf, ClVertAlT, ClVertAlC, ClVertAlB, ClCbPat,
    // pictures
    PngBlip, JpegBlip, OtherPicture, PicW, PicH, PicWGoal, PicHGoal, PicScaleX, PicScaleY,
    Bin,
};

// Built once on first use; run() cuts control word names to 32 letters before the lookup, so an
// overlong name never matches an entry and stays Unknown.
const std::unordered_map<std::string_view, Kw>& keywords()
{
    static const std::unordered_map<std::string_view, Kw> table = {
        {"rtf", Kw::Rtf}, {"fonttbl", Kw::FontTbl}, {"colortbl", Kw::ColorTbl}, {"pict", Kw::Pict},
        {"shppict", Kw::ShpPict}, {"nonshppict", Kw::NonShpPict}, {"pn", Kw::Pn},
        {"listtable", Kw::ListTable}, {"listoverridetable", Kw::ListOverrideTable},
        // Destinations whose text is not part of the document.
        {"stylesheet", Kw::SkipDest}, {"info", Kw::SkipDest}, {"header", Kw::SkipDest},
        {"headerl", Kw::SkipDest}, {"headerr", Kw::SkipDest}, {"headerf", Kw::SkipDest},
        {"footer", Kw::SkipDest}, {"footerl", Kw::SkipDest}, {"footerr", Kw::SkipDest},
        {"footerf", Kw::SkipDest}, {"footnote", Kw::SkipDest}, {"annotation", Kw::SkipDest},
        {"pntext", Kw::SkipDest}, {"listtext", Kw::SkipDest}, {"fldinst", Kw::SkipDest},
        {"objdata", Kw::SkipDest}, {"objclass", Kw::SkipDest}, {"xe", Kw::SkipDest}, {"tc", Kw::SkipDest},
        {"txe", Kw::SkipDest}, {"rxe", Kw::SkipDest}, {"author", Kw::SkipDest}, {"title", Kw::SkipDest},
        {"subject", Kw::SkipDest}, {"operator", Kw::SkipDest}, {"comment", Kw::SkipDest},
        {"doccomm", Kw::SkipDest}, {"keywords", Kw::SkipDest}, {"ftnsep", Kw::SkipDest},
        {"ftnsepc", Kw::SkipDest}, {"ftncn", Kw::SkipDest}, {"aftnsep", Kw::SkipDest},
        {"aftnsepc", Kw::SkipDest}, {"aftncn", Kw::SkipDest}, {"generator", Kw::SkipDest},
        {"pntxta", Kw::SkipDest}, {"pntxtb", Kw::SkipDest}, {"bkmkstart", Kw::SkipDest},
        {"bkmkend", Kw::SkipDest}, {"datafield", Kw::SkipDest}, {"filetbl", Kw::SkipDest},
        {"revtbl", Kw::SkipDest}, {"rsidtbl", Kw::SkipDest}, {"themedata", Kw::SkipDest},
        {"colorschememapping", Kw::SkipDest}, {"latentstyles", Kw::SkipDest},
        {"leveltext", Kw::SkipDest}, {"levelnumbers", Kw::SkipDest}, {"falt", Kw::SkipDest},
        {"panose", Kw::SkipDest}, {"private", Kw::SkipDest}, {"atnid", Kw::SkipDest},
        {"atnauthor", Kw::SkipDest},
        {"deff", Kw::Deff}, {"ansicpg", Kw::AnsiCpg}, {"pc", Kw::Pc}, {"ansi", Kw::Ansi},
        {"paperw", Kw::PaperW}, {"paperh", Kw::PaperH}, {"margl", Kw::MargL}, {"margr", Kw::MargR},
        {"margt", Kw::MargT}, {"margb", Kw::MargB}, {"landscape", Kw::Landscape},
        {"pgwsxn", Kw::PgWSxn}, {"pghsxn", Kw::PgHSxn}, {"marglsxn", Kw::MargLSxn},
        {"margrsxn", Kw::MargRSxn}, {"margtsxn", Kw::MargTSxn}, {"margbsxn", Kw::MargBSxn},
        {"lndscpsxn", Kw::LndscpSxn}, {"deftab", Kw::DefTab},
        {"f", Kw::F}, {"fcharset", Kw::FCharset}, {"cpg", Kw::Cpg},
        {"red", Kw::Red}, {"green", Kw::Green}, {"blue", Kw::Blue},
        {"plain", Kw::Plain}, {"b", Kw::B}, {"i", Kw::I}, {"ul", Kw::Ul}, {"uld", Kw::Ul},
        {"uldb", Kw::Ul}, {"ulw", Kw::Ul}, {"uldash", Kw::Ul}, {"ulth", Kw::Ul}, {"ulwave", Kw::Ul},
        {"ulnone", Kw::UlNone}, {"strike", Kw::Strike}, {"striked", Kw::Strike}, {"fs", Kw::Fs},
        {"cf", Kw::Cf}, {"cb", Kw::Cb}, {"chcbpat", Kw::Cb}, {"highlight", Kw::Highlight}, {"v", Kw::V},
        {"u", Kw::U}, {"uc", Kw::Uc},
        {"par", Kw::Par}, {"sect", Kw::Sect}, {"page", Kw::Page}, {"line", Kw::Line}, {"tab", Kw::Tab},
        {"emdash", Kw::EmDash}, {"endash", Kw::EnDash}, {"bullet", Kw::Bullet}, {"lquote", Kw::LQuote},
        {"rquote", Kw::RQuote}, {"ldblquote", Kw::LDblQuote}, {"rdblquote", Kw::RDblQuote},
        {"emspace", Kw::EmSpace}, {"enspace", Kw::EnSpace}, {"qmspace", Kw::QmSpace},
        {"pard", Kw::Pard}, {"ql", Kw::Ql}, {"qc", Kw::Qc}, {"qr", Kw::Qr}, {"qj", Kw::Qj},
        {"li", Kw::Li}, {"lin", Kw::Li}, {"fi", Kw::Fi}, {"ri", Kw::Ri}, {"rin", Kw::Ri},
        {"sb", Kw::Sb}, {"sa", Kw::Sa}, {"tx", Kw::Tx}, {"tqc", Kw::Tqc}, {"tqr", Kw::Tqr},
        {"tqdec", Kw::Tqdec}, {"tb", Kw::Tb}, {"ls", Kw::Ls},
        {"pnlvlblt", Kw::PnLvlBlt}, {"pnlvlbody", Kw::PnNumbered}, {"pndec", Kw::PnNumbered},
        {"pnlvlcont", Kw::PnNumbered},
        {"list", Kw::List}, {"listlevel", Kw::ListLevel}, {"levelnfc", Kw::LevelNfc},
        {"levelnfcn", Kw::LevelNfc}, {"listid", Kw::ListId}, {"listoverride", Kw::ListOverride},
        {"intbl", Kw::Intbl}, {"cell", Kw::Cell}, {"nestcell", Kw::NestCell}, {"row", Kw::Row},
        {"trowd", Kw::Trowd}, {"cellx", Kw::Cellx}, {"trgaph", Kw::Trgaph}, {"trleft", Kw::Trleft},
        {"trql", Kw::Trql}, {"trqc", Kw::Trqc}, {"trqr", Kw::Trqr}, {"trrh", Kw::Trrh},
        {"trhdr", Kw::Trhdr},
        {"clbrdrt", Kw::ClBrdrT}, {"clbrdrl", Kw::ClBrdrL}, {"clbrdrb", Kw::ClBrdrB},
        {"clbrdrr", Kw::ClBrdrR}, {"trbrdrt", Kw::TrBrdrT}, {"trbrdrl", Kw::TrBrdrL},
        {"trbrdrb", Kw::TrBrdrB}, {"trbrdrr", Kw::TrBrdrR}, {"trbrdrv", Kw::TrBrdrV},
        {"trbrdrh", Kw::OtherBorder}, {"brdrt", Kw::OtherBorder}, {"brdrl", Kw::OtherBorder},
        {"brdrb", Kw::OtherBorder}, {"brdrr", Kw::OtherBorder}, {"box", Kw::OtherBorder},
        {"brdrs", Kw::BrdrLine}, {"brdrth", Kw::BrdrLine}, {"brdrsh", Kw::BrdrLine},
        {"brdrdot", Kw::BrdrLine}, {"brdrdash", Kw::BrdrLine}, {"brdrhair", Kw::BrdrLine},
        {"brdrdb", Kw::BrdrDb}, {"brdrnone", Kw::BrdrNone}, {"brdrnil", Kw::BrdrNone},
        {"brdrw", Kw::BrdrW}, {"brdrcf", Kw::BrdrCf},
        {"clvertalt", Kw::ClVertAlT}, {"clvertalc", Kw::ClVertAlC}, {"clvertalb", Kw::ClVertAlB},
        {"clcbpat", Kw::ClCbPat},
        {"pngblip", Kw::PngBlip}, {"jpegblip", Kw::JpegBlip}, {"wmetafile", Kw::OtherPicture},
        {"emfblip", Kw::OtherPicture}, {"macpict", Kw::OtherPicture}, {"pmmetafile", Kw::OtherPicture},
        {"dibitmap", Kw::OtherPicture}, {"wbitmap", Kw::OtherPicture},
        {"picw", Kw::PicW}, {"pich", Kw::PicH}, {"picwgoal", Kw::PicWGoal}, {"pichgoal", Kw::PicHGoal},
        {"picscalex", Kw::PicScaleX}, {"picscaley", Kw::PicScaleY},
        {"bin", Kw::Bin},
    };
    return table;
}

// Destinations we understand even when they are marked as ignorable.
bool isKnownDestination(Kw k)
{
    // Consulted after \*: a marked word outside this set turns its whole group into Skip, while
    // these are read as usual.
    switch (k) {
    case Kw::FontTbl: case Kw::ColorTbl: case Kw::Pict: case Kw::ShpPict: case Kw::Pn:
    case Kw::ListTable: case Kw::ListOverrideTable:
        return true;
    default:
        return false;
    }
}

// codePage 0 lets codePageOfFont choose from the character set, then from the document's code
// page.
struct FontEntry {
    QString name;
    int charset = CharsetAnsi;
    int codePage = 0;              // 0: from the character set
};

// nibble holds a pending high hex digit, -1 when none; goalw and goalh are in twips, scalex and
// scaley in percent.
struct Picture {
    enum Kind : uint8_t { Unknown, Png, Jpeg, Other } kind = Unknown;
    QByteArray data;
    int nibble = -1;
    int picw = 0, pich = 0, goalw = 0, goalh = 0, scalex = 100, scaley = 100;
};

// lastBlock starts at -2 so that no block number minus one equals it, and the first list paragraph
// always starts a new list.
struct ListTrack {
    QTextList* list = nullptr;
    TBullet kind = TBullet::None;
    int lastBlock = -2;
};

// Meant to be used once: construct with the bytes and the document, call run(), then read info.
class Reader {
public:
    Reader(const QByteArray& data, QTextDocument* doc) : data_(data), doc_(doc), cursor_(doc)
    {
        // Decodes each of the 256 byte values once, so Windows-1252 text and font names need only
        // a table lookup per byte.
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            cp1252_[b] = platform::DecodeWindows1252(&c, 1).at(0);
        }
    }

    void run();
    TRtfReadInfo info;

private:
    // Callers check that the stack is not empty before using it.
    Group& top() { return stack_.back(); }
    void push();
    bool pop();
    void controlWord(std::string_view name, bool hasParam, int param, const char*& p, const char* end);
    void textByte(unsigned char b);
    void hexByte(unsigned char b);
    void appendChar(QChar c);
    bool consumeSkip();
    void endParagraph(bool forceTable = false);
    void pageBreak();
    void endCell();
    void endRow();
    void flushPendingRow();
    void finishPicture();
    void commitFont();
    TRtfBorder* borderTarget();
    QChar decodeByte(unsigned char b);
    int codePageOfFont(int font) const;

    // Building the document.
    QTextCharFormat charFormat(const CharState& ch);
    QTextBlockFormat blockFormat(const ParaState& ps, bool pageBreak);
    void insertParagraph(QTextCursor& c, const Para& p, bool useCurrentBlock, bool pageBreak, ListTrack& lists);
    void insertBodyParagraph(const Para& p);
    void flushTable();
    QTextTableCellFormat cellFormat(const TRtfCellFormat& def) const;
    QColor colour(int index) const;

    // Held by reference, so the byte array must outlive the Reader; ReadRtf keeps both in the same
    // scope.
    const QByteArray& data_;
    QTextDocument* doc_;
    // Places body paragraphs; flushTable also moves it to the end to insert a table there.
    QTextCursor cursor_;
    std::vector<Group> stack_;
    // Opening braces beyond kMaxDepth only count here; pop() uses them up first, so groups deeper
    // than the cap share the state of the deepest kept group.
    std::size_t overflow_ = 0;
    // Set by \*; cleared by the next brace, plain byte, or the control word it applies to.
    bool ignorable_ = false;
    int skip_ = 0;
    // Ends the loop in run() once the outermost group closes or a limit is exceeded.
    bool done_ = false;

    // Tables read from the header.
    std::unordered_map<int, FontEntry> fonts_;
    // The font number being read, -1 when none; name characters go into fontPending_ only while it
    // is set.
    int fontEntry_ = -1;
    FontEntry fontPending_;
    std::vector<QColor> colours_;
    // Components of the colour being read; colourSeen_ tells whether any was given, since an entry
    // without one is stored as an invalid QColor.
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colourSeen_ = false;
    int defaultFont_ = 0;
    int docCodePage_ = 1252;
    std::unordered_map<int, int> listNfc_;     // list id -> number format of level 1
    std::unordered_map<int, int> overrideNfc_; // \ls -> number format
    int curListId_ = 0, curListNfc_ = -1, listLevels_ = 0, overrideListId_ = 0;
    // Bullet kind read inside a \pn group; pop() moves it into the enclosing group's paragraph
    // state and resets it.
    TBullet pnKind_ = TBullet::None;
    Picture pict_;

    // Page.
    int paperw_ = 0, paperh_ = 0;
    bool landscape_ = false;

    // Paragraph and table in progress.
    Para para_;
    Cell cell_;
    std::vector<Cell> rowCells_;
    TRtfRowFormat rowDef_;
    TRtfCellFormat cellDef_;
    // Which border the following \brdr words change; \trowd, \cellx, \brdrnone and unhandled
    // border words reset it to None.
    enum class BorderTarget : uint8_t {
        None, CellT, CellL, CellB, CellR, RowT, RowL, RowB, RowR, RowV
    } borderTarget_ = BorderTarget::None;
    // Set by \page; the next body paragraph, or the next table, gets a page break before it.
    bool pendingPageBreak_ = false;

    // Document building state.
    bool freshBlock_ = true;           // the last block is empty and unused
    // Rows of the table being read; the whole table goes into the document at
    // once when it ends (row by row, QTextTable re-indexes all its cells).
    struct PendingRow {
        TRtfRowFormat def;
        std::vector<Cell> cells;
    };
    // Rows collected since the current table began; emptied by flushTable or by a refusal.
    std::vector<PendingRow> tableRows_;
    // Taken from pendingPageBreak_ when the first row of a table is stored, so the break lands
    // before the table rather than before a later paragraph.
    bool tablePageBreak_ = false;
    // Tracks list continuation in the body; each table cell gets its own ListTrack in flushTable.
    ListTrack bodyLists_;
    // A one-entry cache: charFormat returns lastCharFormat_ again when the state equals lastChar_.
    CharState lastChar_;
    QTextCharFormat lastCharFormat_;
    bool haveLastChar_ = false;
    // Numbers image resources so each picture of a read gets its own name.
    int imageCount_ = 0;
    QChar cp1252_[256];

    // What the document holds so far, against the limits; refuse() stops
    // reading.
    qint64 cells_ = 0;
    qint64 paragraphs_ = 0;
    qint64 pixels_ = 0;
    void refuse(const QString& what, qint64 count, qint64 limit);
    void countParagraph();
};

// Only the first refusal is kept; callers pass the limit as both count and limit, and done_ stops
// run() at its next turn.
void Reader::refuse(const QString& what, qint64 count, qint64 limit)
{
    if (!info.Refusal.isEmpty())
        return;
    // Said in the program's language, numbers grouped as that language does.
    const bool german = platform::PlatformDialogsGerman();
    const QLocale locale = german ? QLocale(QLocale::German, QLocale::Germany)
                                  : QLocale(QLocale::English, QLocale::UnitedStates);
    info.Refusal = reports::ReportText(reports::TReportText::DocumentTooLarge, german)
                       .arg(locale.toString(count), what, locale.toString(limit));
    done_ = true;
}

// Called for each paragraph end and for each line separator appendChar adds, so both count against
// MaxDocumentParagraphs.
void Reader::countParagraph()
{
    if (++paragraphs_ > MaxDocumentParagraphs)
        refuse(reports::ReportText(reports::TReportText::CountedLines), MaxDocumentParagraphs, MaxDocumentParagraphs);
}

// The owner is reset in the copy so the finishing work of a group runs only when the group that
// started it closes, not for its subgroups.
void Reader::push()
{
    if (stack_.size() >= kMaxDepth) {
        ++overflow_;
        return;
    }
    Group g = stack_.empty() ? Group{} : top();
    g.owner = Owner::None;
    stack_.push_back(std::move(g));
}

// Returns false when the stack is empty or only the outermost group remains, which run() treats as
// the end of the document.
bool Reader::pop()
{
    if (overflow_ > 0) {
        --overflow_;
        return true;
    }
    if (stack_.empty())
        return false;
    if (stack_.size() == 1)
        return false;          // the document's own group: its state stays for the end
    // Finishing runs before the pop so finishPicture still sees the picture's group on top and the
    // paragraph's group below it.
    const Owner owner = top().owner;
    if (owner == Owner::Picture)
        finishPicture();
    else if (owner == Owner::FontEntry)
        commitFont();
    stack_.pop_back();
    // Applied after the pop, so the bullet goes into the enclosing group's paragraph state and
    // stays for the following paragraphs until \pard.
    if (owner == Owner::Numbering) {
        top().pa.bullet = pnKind_;
        pnKind_ = TBullet::None;
    }
    return true;
}

// Anything before the first opening brace is skipped; the loop runs until the input ends or done_
// is set.
void Reader::run()
{
    const char* p = data_.constData();
    const char* end = p + data_.size();
    while (p < end && *p != '{')
        ++p;
    while (p < end && !done_) {
        const char c = *p;
        if (c == '{') {
            ++p;
            push();
            ignorable_ = false;
            skip_ = 0;
        } else if (c == '}') {
            ++p;
            ignorable_ = false;
            skip_ = 0;
            if (!pop())
                done_ = true;      // the document's group closed
        } else if (c == '\\') {
            ++p;
            if (p >= end)
                break;
            const char s = *p;
            // Reads letters, an optional minus directly followed by a digit, digits, and one space
            // that belongs to the word; for example "\fs-5 x" gives name fs, parameter -5, and the
            // text continues at x.
            if ((s >= 'a' && s <= 'z') || (s >= 'A' && s <= 'Z')) {
                const char* start = p;
                while (p < end && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')))
                    ++p;
                // Names longer than 32 letters are cut; all letters are still consumed.
                std::string_view name(start, std::size_t(std::min<std::ptrdiff_t>(p - start, 32)));
                bool hasParam = false;
                bool negative = false;
                long long value = 0;
                if (p < end && *p == '-' && p + 1 < end && p[1] >= '0' && p[1] <= '9') {
                    negative = true;
                    ++p;
                }
                while (p < end && *p >= '0' && *p <= '9') {
                    hasParam = true;
                    // Once the value reaches 10^10 further digits are consumed but not added, so
                    // the value cannot overflow; the clamp below then brings it into int range,
                    // e.g. \li99999999999 becomes INT_MAX.
                    if (value < 10'000'000'000LL)
                        value = value * 10 + (*p - '0');
                    ++p;
                }
                if (p < end && *p == ' ')
                    ++p;
                if (negative)
                    value = -value;
                value = std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
                controlWord(name, hasParam, int(value), p, end);
            } else if (s == '\'') {
                ++p;
                int v = 0;
                int digits = 0;
                while (digits < 2 && p < end) {
                    const char h = *p;
                    int d;
                    if (h >= '0' && h <= '9') d = h - '0';
                    else if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
                    else if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
                    else break;
                    v = v * 16 + d;
                    ++digits;
                    ++p;
                }
                // Exactly two hex digits make a byte; "\'4x" consumes the 4 and produces nothing.
                if (digits == 2)
                    hexByte(static_cast<unsigned char>(v));
            } else {
                ++p;
                // \* only marks the next control word and does not use up a fallback character.
                ignorable_ = ignorable_ || s == '*';
                if (s == '*')
                    continue;
                if (consumeSkip() || stack_.empty())
                    continue;
                switch (s) {
                case '\\': case '{': case '}':
                    appendChar(QLatin1Char(s));
                    break;
                case '~': appendChar(QChar(0x00A0)); break;
                case '_': appendChar(QChar(0x2011)); break;
                case '-': appendChar(QChar(0x00AD)); break;
                case '\t': appendChar(QLatin1Char('\t')); break;
                // A backslash before a line break ends the paragraph in body text.
                case '\r': case '\n':
                    if (top().dest == Dest::Text)
                        endParagraph();
                    break;
                default: break;
                }
            }
        } else {
            ++p;
            ignorable_ = false;
            // Raw line breaks are ignored, but they still clear a pending \* mark.
            if (c == '\r' || c == '\n')
                continue;
            textByte(static_cast<unsigned char>(c));
        }
    }
    // Whatever is still open ends here.
    if (info.Refusal.isEmpty()) {
        if (para_.hasContent())
            endParagraph();
        flushPendingRow();
    }
    if (info.Refusal.isEmpty())
        flushTable();

    // A page size given in the RTF replaces the one in the settings; with landscape set and width
    // above height the two are swapped, and Landscape carries the orientation.
    TRtfDocumentSettings& s = info.Settings;
    int w = paperw_ > 0 ? paperw_ : s.PaperWidth;
    int h = paperh_ > 0 ? paperh_ : s.PaperHeight;
    if (landscape_ && w > h)
        std::swap(w, h);
    s.PaperWidth = w;
    s.PaperHeight = h;
    s.Landscape = landscape_;
    s.DefaultFont = 0;       // fonts are resolved into the document
}

bool Reader::consumeSkip()
{
    if (skip_ > 0) {
        --skip_;
        return true;
    }
    return false;
}

// Order: the font's own \cpg, then an OEM character set meaning 437, then the document's code
// page; font -1 uses the \deff font.
int Reader::codePageOfFont(int font) const
{
    const auto it = fonts_.find(font < 0 ? defaultFont_ : font);
    if (it != fonts_.end()) {
        if (it->second.codePage)
            return it->second.codePage;
        if (it->second.charset == CharsetOem)
            return 437;
    }
    return docCodePage_;
}

QChar Reader::decodeByte(unsigned char b)
{
    // Only bytes from 0x80 up differ between the two code pages handled here; all others use the
    // Windows-1252 table.
    if (b >= 0x80 && codePageOfFont(top().ch.font) == 437)
        return QChar(kCp437High[b - 0x80]);
    return cp1252_[b];
}

void Reader::textByte(unsigned char b)
{
    if (stack_.empty())
        return;
    Group& g = top();
    // In a picture, hex digits pair up into bytes and any other byte, spaces and line breaks
    // included, is ignored; "89 50" gives the bytes 0x89 and 0x50.
    if (g.dest == Dest::Picture) {
        int d = -1;
        if (b >= '0' && b <= '9') d = b - '0';
        else if (b >= 'a' && b <= 'f') d = b - 'a' + 10;
        else if (b >= 'A' && b <= 'F') d = b - 'A' + 10;
        if (d < 0 || pict_.data.size() >= kMaxPictureBytes)
            return;
        if (pict_.nibble < 0) {
            pict_.nibble = d;
        } else {
            pict_.data.append(char((pict_.nibble << 4) | d));
            pict_.nibble = -1;
        }
        return;
    }
    if (consumeSkip())
        return;
    // A ';' ends a font entry; name characters are kept only up to 256.
    if (g.dest == Dest::FontTable) {
        if (b == ';')
            commitFont();
        else if (fontEntry_ >= 0 && fontPending_.name.size() < 256)
            fontPending_.name.append(cp1252_[b]);
        return;
    }
    if (g.dest == Dest::ColourTable) {
        // The colour table keeps at most 4096 entries; a ';' without components adds an invalid
        // colour at that index, which colour() then reports as none.
        if (b == ';') {
            if (colours_.size() < 4096)
                colours_.push_back(colourSeen_ ? QColor(red_, green_, blue_) : QColor());
            red_ = green_ = blue_ = 0;
            colourSeen_ = false;
        }
        return;
    }
    if (b == '\t') {
        appendChar(QLatin1Char('\t'));
        return;
    }
    // Other control bytes below 0x20 are dropped; a tab byte is kept as a tab.
    if (b < 0x20)
        return;
    appendChar(decodeByte(b));
}

void Reader::hexByte(unsigned char b)
{
    if (stack_.empty())
        return;
    // Picture data comes only from plain hex digits and \bin; \'hh inside a picture is ignored.
    if (top().dest == Dest::Picture)
        return;
    if (consumeSkip())
        return;
    if (top().dest == Dest::FontTable) {
        if (fontEntry_ >= 0 && fontPending_.name.size() < 256)
            fontPending_.name.append(cp1252_[b]);
        return;
    }
    appendChar(decodeByte(b));
}

void Reader::appendChar(QChar c)
{
    const Group& g = top();
    // Text outside the body destination or under \v is dropped.
    if (g.dest != Dest::Text || g.ch.hidden)
        return;
    // Characters with a meaning of their own inside a QTextDocument (block and
    // frame marks, object places) and control characters never go in as text.
    const char16_t u = c.unicode();
    if (u == '\n' || u == '\r' || u == 0x0B || u == 0x0C || u == 0x2029 || u == 0x2028) {
        c = QChar(QChar::LineSeparator);
        // A line break costs the layout a line as a paragraph does.
        countParagraph();
        if (!info.Refusal.isEmpty())
            return;
    } else if ((u < 0x20 && u != '\t') || u == QChar::ObjectReplacementCharacter || (u >= 0xFDD0 && u <= 0xFDEF)) {
        return;
    }
    // A new piece starts when the formatting changes or the last piece is a picture; "a{\b b}c"
    // gives three pieces.
    if (para_.pieces.empty() || !para_.pieces.back().image.isNull() || !(para_.pieces.back().ch == g.ch))
        para_.pieces.push_back(Piece{g.ch, QString(), QImage(), QSizeF()});
    para_.pieces.back().text.append(c);
}

// An entry with an empty name does not replace an earlier entry under the same number, so a
// repeated "{\f1;}" keeps the first name.
void Reader::commitFont()
{
    if (fontEntry_ >= 0) {
        QString name = fontPending_.name.trimmed();
        fontPending_.name = name;
        if (!name.isEmpty() || !fonts_.count(fontEntry_))
            fonts_[fontEntry_] = fontPending_;
    }
    fontEntry_ = -1;
    fontPending_ = FontEntry{};
}

// Returns the border the current \brdr words change, inside cellDef_ or rowDef_, or null when no
// border is selected.
TRtfBorder* Reader::borderTarget()
{
    switch (borderTarget_) {
    case BorderTarget::CellT: return &cellDef_.Top;
    case BorderTarget::CellL: return &cellDef_.Left;
    case BorderTarget::CellB: return &cellDef_.Bottom;
    case BorderTarget::CellR: return &cellDef_.Right;
    case BorderTarget::RowT: return &rowDef_.FrameTop;
    case BorderTarget::RowL: return &rowDef_.FrameLeft;
    case BorderTarget::RowB: return &rowDef_.FrameBottom;
    case BorderTarget::RowR: return &rowDef_.FrameRight;
    case BorderTarget::RowV: return &rowDef_.InsideVertical;
    case BorderTarget::None: break;
    }
    return nullptr;
}

// Handles the word in a fixed order: \bin in any destination, then the \* mark, Skip, picture
// words, words that change the destination, words of the table destinations, and last the body
// words.
void Reader::controlWord(std::string_view name, bool hasParam, int param, const char*& p, const char* end)
{
    if (stack_.empty())
        return;
    const auto it = keywords().find(name);
    const Kw kw = it == keywords().end() ? Kw::Unknown : it->second;
    Group& g = top();

    if (kw == Kw::Bin) {
        // Raw bytes follow; they may hold anything, braces included.
        const qint64 n = std::clamp<qint64>(hasParam ? param : 0, 0, end - p);
        if (g.dest == Dest::Picture && pict_.data.size() + n <= kMaxPictureBytes)
            pict_.data.append(p, qsizetype(n));
        p += n;
        return;
    }
    if (ignorable_) {
        ignorable_ = false;
        // For example "{\*\shppict ...}" is read because the word is known, while "{\*\foo ...}"
        // makes the whole group Skip.
        if (!isKnownDestination(kw)) {
            g.dest = Dest::Skip;
            return;
        }
    }
    if (g.dest == Dest::Skip)
        return;
    if (g.dest == Dest::Picture) {
        switch (kw) {
        case Kw::PngBlip: if (pict_.kind == Picture::Unknown) pict_.kind = Picture::Png; break;
        case Kw::JpegBlip: if (pict_.kind == Picture::Unknown) pict_.kind = Picture::Jpeg; break;
        case Kw::OtherPicture: pict_.kind = Picture::Other; break;
        case Kw::PicW: pict_.picw = param; break;
        case Kw::PicH: pict_.pich = param; break;
        case Kw::PicWGoal: pict_.goalw = param; break;
        case Kw::PicHGoal: pict_.goalh = param; break;
        case Kw::PicScaleX: pict_.scalex = param; break;
        case Kw::PicScaleY: pict_.scaley = param; break;
        default: break;
        }
        return;
    }
    // A toggle is on without a parameter or with a nonzero one: \b turns bold on, \b0 off.
    const bool on = !hasParam || param != 0;

    switch (kw) {
    case Kw::Unknown:
    case Kw::Rtf:
    case Kw::ShpPict:
        // Unknown words are ignored; the text of their group stays.
        if (kw == Kw::Unknown)
            consumeSkip();
        return;
    case Kw::SkipDest:
    case Kw::NonShpPict:
        g.dest = Dest::Skip;
        return;
    case Kw::FontTbl:
        g.dest = Dest::FontTable;
        return;
    case Kw::ColorTbl:
        g.dest = Dest::ColourTable;
        colours_.clear();
        return;
    case Kw::Pict:
        // A picture is read only in body text; one inside another destination is skipped with its
        // group.
        if (g.dest != Dest::Text) {
            g.dest = Dest::Skip;
            return;
        }
        g.dest = Dest::Picture;
        g.owner = Owner::Picture;
        // The one Picture is reset for each \pict, and finishPicture runs when its group closes.
        pict_ = Picture{};
        return;
    case Kw::Pn:
        g.dest = Dest::Numbering;
        g.owner = Owner::Numbering;
        // A \pn group is numbered unless \pnlvlblt appears inside it.
        pnKind_ = TBullet::Numbered;
        return;
    case Kw::ListTable:
        g.dest = Dest::ListTable;
        return;
    case Kw::ListOverrideTable:
        g.dest = Dest::ListOverrideTable;
        return;
    default:
        break;
    }

    switch (g.dest) {
    case Dest::FontTable:
        switch (kw) {
        case Kw::F:
            commitFont();
            fontEntry_ = std::max(0, param);
            // A \f inside a subgroup of the font table marks that subgroup, so its entry is
            // committed when it closes even without a ';'; entries written directly in the table
            // group are committed by ';' or the next \f.
            if (g.owner == Owner::None && stack_.size() >= 2 && stack_[stack_.size() - 2].dest == Dest::FontTable)
                g.owner = Owner::FontEntry;
            break;
        case Kw::FCharset: fontPending_.charset = param; break;
        case Kw::U:
            if (fontEntry_ >= 0 && fontPending_.name.size() < 256)
                fontPending_.name.append(QChar(char16_t(uint16_t(param))));
            skip_ = g.uc;
            break;
        // Only code pages 437 and 1252 are kept; any other gives 0, leaving the choice to the
        // character set.
        case Kw::Cpg: fontPending_.codePage = (param == 437 || param == 1252) ? param : 0; break;
        default: break;
        }
        return;
    case Dest::ColourTable:
        switch (kw) {
        case Kw::Red: red_ = std::clamp(param, 0, 255); colourSeen_ = true; break;
        case Kw::Green: green_ = std::clamp(param, 0, 255); colourSeen_ = true; break;
        case Kw::Blue: blue_ = std::clamp(param, 0, 255); colourSeen_ = true; break;
        default: break;
        }
        return;
    case Dest::Numbering:
        if (kw == Kw::PnLvlBlt)
            pnKind_ = TBullet::Bullet;
        return;
    case Dest::ListTable:
        switch (kw) {
        // Only the first \levelnfc seen while at most one \listlevel has been read counts as the
        // list's format.
        case Kw::List: curListId_ = 0; curListNfc_ = -1; listLevels_ = 0; break;
        case Kw::ListLevel: ++listLevels_; break;
        case Kw::LevelNfc:
            if (listLevels_ <= 1 && curListNfc_ < 0) {
                curListNfc_ = param;
                if (curListId_)
                    listNfc_[curListId_] = param;
            }
            break;
        case Kw::ListId:
            curListId_ = param;
            // The format is stored under the list id whichever comes first, \listid or \levelnfc,
            // up to 4096 lists.
            if (listNfc_.size() < 4096)
                listNfc_[param] = curListNfc_;
            break;
        default: break;
        }
        return;
    case Dest::ListOverrideTable:
        switch (kw) {
        case Kw::ListOverride: overrideListId_ = 0; break;
        case Kw::ListId: overrideListId_ = param; break;
        case Kw::Ls: {
            const auto l = listNfc_.find(overrideListId_);
            if (overrideNfc_.size() < 4096)
                overrideNfc_[param] = l == listNfc_.end() ? 23 : l->second;
            break;
        }
        default: break;
        }
        return;
    case Dest::Text:
        break;
    default:
        return;
    }

    // The body: text, paragraphs and tables.
    if (consumeSkip())
        return;
    CharState& ch = g.ch;
    ParaState& pa = g.pa;
    switch (kw) {
    case Kw::Deff: defaultFont_ = param; break;
    // Any \ansicpg value other than 437 is read as 1252.
    case Kw::AnsiCpg: docCodePage_ = param == 437 ? 437 : 1252; break;
    case Kw::Pc: docCodePage_ = 437; break;
    case Kw::Ansi: docCodePage_ = 1252; break;
    // Paper sizes may be up to four times kMaxTwips; a negative value becomes 0 and so counts as
    // not given.
    case Kw::PaperW: case Kw::PgWSxn: paperw_ = std::clamp(param, 0, kMaxTwips * 4); info.HasPageSettings = true; break;
    case Kw::PaperH: case Kw::PgHSxn: paperh_ = std::clamp(param, 0, kMaxTwips * 4); info.HasPageSettings = true; break;
    case Kw::MargL: case Kw::MargLSxn: info.Settings.MarginLeft = std::clamp(param, 0, kMaxTwips); info.HasPageSettings = true; break;
    case Kw::MargR: case Kw::MargRSxn: info.Settings.MarginRight = std::clamp(param, 0, kMaxTwips); info.HasPageSettings = true; break;
    case Kw::MargT: case Kw::MargTSxn: info.Settings.MarginTop = std::clamp(param, 0, kMaxTwips); info.HasPageSettings = true; break;
    case Kw::MargB: case Kw::MargBSxn: info.Settings.MarginBottom = std::clamp(param, 0, kMaxTwips); info.HasPageSettings = true; break;
    case Kw::Landscape: case Kw::LndscpSxn: landscape_ = true; info.HasPageSettings = true; break;
    // At least 1 twip, so the tab width is never zero or negative.
    case Kw::DefTab: info.Settings.DefaultTabWidth = std::clamp(param, 1, kMaxTwips); break;

    case Kw::F: ch.font = param; break;
    case Kw::Plain: ch = CharState{}; break;
    case Kw::B: ch.bold = on; break;
    case Kw::I: ch.italic = on; break;
    case Kw::Ul: ch.underline = on; break;
    case Kw::UlNone: ch.underline = false; break;
    case Kw::Strike: ch.strike = on; break;
    case Kw::V: ch.hidden = on; break;
    // \fs without a parameter returns to 24 half-points; otherwise 2..3276 half-points, that is
    // 1..1638 points.
    case Kw::Fs: ch.halfPoints = hasParam ? std::clamp(param, 2, 3276) : 24; break;
    case Kw::Cf: ch.colour = std::max(0, param); break;
    case Kw::Cb: case Kw::Highlight: ch.background = std::max(0, param); break;
    case Kw::U:
        appendChar(QChar(char16_t(uint16_t(param))));
        skip_ = g.uc;
        break;
    case Kw::Uc: g.uc = std::clamp(param, 0, 16); break;

    // A section end is kept only as a paragraph end.
    case Kw::Par: case Kw::Sect: endParagraph(); break;
    case Kw::Page: pageBreak(); break;
    case Kw::Line: appendChar(QChar(QChar::LineSeparator)); break;
    case Kw::Tab: appendChar(QLatin1Char('\t')); break;
    case Kw::EmDash: appendChar(QChar(0x2014)); break;
    case Kw::EnDash: appendChar(QChar(0x2013)); break;
    case Kw::Bullet: appendChar(QChar(0x2022)); break;
    case Kw::LQuote: appendChar(QChar(0x2018)); break;
    case Kw::RQuote: appendChar(QChar(0x2019)); break;
    case Kw::LDblQuote: appendChar(QChar(0x201C)); break;
    case Kw::RDblQuote: appendChar(QChar(0x201D)); break;
    case Kw::EmSpace: appendChar(QChar(0x2003)); break;
    case Kw::EnSpace: appendChar(QChar(0x2002)); break;
    case Kw::QmSpace: appendChar(QChar(0x2005)); break;

    case Kw::Pard: pa = ParaState{}; break;
    case Kw::Ql: pa.align = TAlign::Left; break;
    case Kw::Qc: pa.align = TAlign::Center; break;
    case Kw::Qr: pa.align = TAlign::Right; break;
    case Kw::Qj: pa.align = TAlign::Justify; break;
    case Kw::Li: pa.li = clampTwips(param); break;
    case Kw::Fi: pa.fi = clampTwips(param); break;
    case Kw::Ri: pa.ri = clampTwips(param); break;
    case Kw::Sb: pa.sb = std::clamp(param, 0, kMaxTwips); break;
    case Kw::Sa: pa.sa = std::clamp(param, 0, kMaxTwips); break;
    case Kw::Tqc: pa.nextTabKind = TTabKind::Center; break;
    case Kw::Tqr: pa.nextTabKind = TTabKind::Right; break;
    case Kw::Tqdec: pa.nextTabKind = TTabKind::Decimal; break;
    case Kw::Tx: case Kw::Tb:
        // Positions are capped at kMaxTwips and non-positive ones ignored; the kind set by \tqc,
        // \tqr or \tqdec is used once and then reset.
        if (pa.tabs.size() < kMaxTabs && param > 0)
            pa.tabs.push_back(TRtfTab{std::min(param, kMaxTwips), pa.nextTabKind});
        pa.nextTabKind = TTabKind::Left;
        break;
    case Kw::Ls: {
        const auto o = overrideNfc_.find(param);
        const int nfc = o == overrideNfc_.end() ? 23 : o->second;
        // Format 23, 255, a negative value, or an unknown \ls gives a bullet; any other format
        // gives a numbered list, e.g. an override of a list with \levelnfc0 is numbered.
        pa.bullet = (nfc == 23 || nfc == 255 || nfc < 0) ? TBullet::Bullet : TBullet::Numbered;
        break;
    }

    case Kw::Intbl: pa.inTable = true; break;
    case Kw::Cell: endCell(); break;
    // Ends a paragraph into the current cell without closing the cell.
    case Kw::NestCell: endParagraph(true); break;
    case Kw::Row: endRow(); break;
    case Kw::Trowd:
        // A new row definition starts empty; cell formats then build up until each \cellx stores
        // one.
        rowDef_ = TRtfRowFormat{};
        cellDef_ = TRtfCellFormat{};
        borderTarget_ = BorderTarget::None;
        break;
    case Kw::Cellx:
        if (rowDef_.Cells.size() < kMaxCells) {
            // Each \cellx stores the cell format collected so far with its right edge and starts
            // the next cell's format afresh.
            cellDef_.RightEdge = std::clamp(param, -MaxCellEdge, MaxCellEdge);
            rowDef_.Cells.push_back(cellDef_);
        }
        cellDef_ = TRtfCellFormat{};
        borderTarget_ = BorderTarget::None;
        break;
    case Kw::Trgaph: rowDef_.CellGap = std::clamp(param, 0, 1440); break;
    case Kw::Trleft: rowDef_.LeftEdge = std::clamp(param, -MaxCellEdge, MaxCellEdge); break;
    case Kw::Trql: rowDef_.RowAlign = TAlign::Left; break;
    case Kw::Trqc: rowDef_.RowAlign = TAlign::Center; break;
    case Kw::Trqr: rowDef_.RowAlign = TAlign::Right; break;
    case Kw::Trrh: rowDef_.Height = clampTwips(param); break;
    case Kw::Trhdr: rowDef_.Header = true; break;
    case Kw::ClBrdrT: borderTarget_ = BorderTarget::CellT; break;
    case Kw::ClBrdrL: borderTarget_ = BorderTarget::CellL; break;
    case Kw::ClBrdrB: borderTarget_ = BorderTarget::CellB; break;
    case Kw::ClBrdrR: borderTarget_ = BorderTarget::CellR; break;
    case Kw::TrBrdrT: borderTarget_ = BorderTarget::RowT; break;
    case Kw::TrBrdrL: borderTarget_ = BorderTarget::RowL; break;
    case Kw::TrBrdrB: borderTarget_ = BorderTarget::RowB; break;
    case Kw::TrBrdrR: borderTarget_ = BorderTarget::RowR; break;
    case Kw::TrBrdrV: borderTarget_ = BorderTarget::RowV; break;
    case Kw::OtherBorder: borderTarget_ = BorderTarget::None; break;
    case Kw::BrdrLine:
    case Kw::BrdrDb:
        if (TRtfBorder* b = borderTarget()) {
            // A line style without an earlier \brdrw gets 10 twips; \brdrdb makes it double, any
            // other line style single.
            if (b->Width == 0)
                b->Width = 10;
            b->Double = kw == Kw::BrdrDb;
        }
        break;
    case Kw::BrdrNone:
        if (TRtfBorder* b = borderTarget())
            *b = TRtfBorder{};
        borderTarget_ = BorderTarget::None;
        break;
    case Kw::BrdrW:
        if (TRtfBorder* b = borderTarget())
            b->Width = std::clamp(param, 0, 255);
        break;
    case Kw::BrdrCf:
        if (TRtfBorder* b = borderTarget())
            b->Colour = std::max(0, param);
        break;
    case Kw::ClVertAlT: cellDef_.VAlign = TVAlign::Top; break;
    case Kw::ClVertAlC: cellDef_.VAlign = TVAlign::Center; break;
    case Kw::ClVertAlB: cellDef_.VAlign = TVAlign::Bottom; break;
    case Kw::ClCbPat: cellDef_.Shading = std::max(0, param); break;
    default: break;
    }
}

// Only PNG and JPEG are decoded; other kinds, and pictures that fail, count in DroppedPictures.
void Reader::finishPicture()
{
    QImage image;
    if (pict_.kind == Picture::Png || pict_.kind == Picture::Jpeg) {
        // The size first: a few bytes of compressed picture may decode to
        // gigabytes.
        QBuffer buffer(&pict_.data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, pict_.kind == Picture::Png ? "PNG" : "JPG");
        // The size comes from the image header before decoding; an invalid size gives 0 pixels, no
        // decoding, and a dropped picture.
        const QSize size = reader.size();
        const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
        // Compared by subtraction so pixels_ + pixels cannot overflow; going over the budget
        // refuses the whole document, not just this picture.
        if (pixels > MaxPicturePixels - pixels_) {
            refuse(reports::ReportText(reports::TReportText::CountedPicturePixels), MaxPicturePixels, MaxPicturePixels);
            return;
        }
        if (pixels > 0) {
            pixels_ += pixels;
            reader.read(&image);
        }
    }
    if (image.isNull()) {
        ++info.DroppedPictures;
        return;
    }
    // The shown size: the goal in twips (scaled), else the picture's own.
    const auto toPixels = [](int goal, int scale, int own) {
        double px = goal > 0 ? goal / 15.0 : own;
        if (scale > 0 && scale != 100)
            px = px * std::min(scale, 10000) / 100.0;
        return std::clamp(px, 1.0, double(kMaxTwips) / 15.0);
    };
    const QSizeF size(toPixels(pict_.goalw, pict_.scalex, image.width()),
                      toPixels(pict_.goalh, pict_.scaley, image.height()));
    // The picture's group lies inside the paragraph's group: its state below.
    const CharState ch = stack_.size() >= 2 ? stack_[stack_.size() - 2].ch : top().ch;
    para_.pieces.push_back(Piece{ch, QString(), image, size});
}

void Reader::endParagraph(bool forceTable)
{
    if (stack_.empty())
        return;
    // Each paragraph end counts against the limit, whether it ends in the body or in a cell.
    countParagraph();
    if (!info.Refusal.isEmpty())
        return;
    Para p = std::move(para_);
    para_ = Para{};
    // Paragraph and end character state come from the group at \par, not from when the text was
    // read, so "{\qc text\par}" is centred.
    p.ps = top().pa;
    p.endChar = top().ch;
    // \cell and \nestcell force the paragraph into the cell even without \intbl; each cell keeps
    // at most 100000 paragraphs and drops the rest.
    if (p.ps.inTable || forceTable) {
        if (cell_.size() < 100000)
            cell_.push_back(std::move(p));
        return;
    }
    // A body paragraph closes any open row and table first, so they come before it in the
    // document.
    flushPendingRow();
    flushTable();
    insertBodyParagraph(p);
}

void Reader::pageBreak()
{
    // Inside a table a page break only ends the paragraph.
    if (top().pa.inTable) {
        endParagraph();
        return;
    }
    // Outside a table it closes the open paragraph, row and table, and the break waits in
    // pendingPageBreak_ for what comes next.
    if (para_.hasContent())
        endParagraph();
    flushPendingRow();
    flushTable();
    pendingPageBreak_ = true;
}

void Reader::endCell()
{
    // What stands between the last \par and \cell is the cell's last
    // paragraph, also when it is empty.
    endParagraph(true);
    // When the row is full, the cell's paragraphs go into the row's last cell instead of a new
    // one.
    if (rowCells_.size() < kMaxCells) {
        rowCells_.push_back(std::move(cell_));
    } else {
        for (Para& p : cell_)
            rowCells_.back().push_back(std::move(p));
    }
    cell_.clear();
}

void Reader::endRow()
{
    // A \row also closes a cell that was started but not ended by \cell.
    if (para_.hasContent() || !cell_.empty())
        endCell();
    // A row without cells adds nothing and leaves any pending page break for later.
    if (rowCells_.empty())
        return;
    if (tableRows_.empty()) {
        tablePageBreak_ = pendingPageBreak_;
        pendingPageBreak_ = false;
    }
    // A row counts as many cells as it has read or defined, whichever is more, capped at
    // kMaxCells; e.g. two read and three defined count three.
    cells_ += qint64(std::min(std::max(rowCells_.size(), rowDef_.Cells.size()), kMaxCells));
    if (cells_ > MaxDocumentCells) {
        refuse(reports::ReportText(reports::TReportText::CountedTableCells), MaxDocumentCells, MaxDocumentCells);
        // On refusal the collected rows are discarded so nothing of the table reaches the
        // document.
        rowCells_.clear();
        tableRows_.clear();
        return;
    }
    tableRows_.push_back(PendingRow{rowDef_, std::move(rowCells_)});
    rowCells_.clear();
}

void Reader::flushPendingRow()
{
    // Unfinished cell content at a paragraph end, page break or end of input becomes a row of its
    // own.
    if (!cell_.empty() || !rowCells_.empty())
        endRow();
}

// ---- Building the document ----------------------------------------------------------

QColor Reader::colour(int index) const
{
    // Index 0 never gives a colour, even when the table's first entry holds one.
    if (index <= 0 || index >= int(colours_.size()))
        return QColor();
    return colours_[std::size_t(index)];
}

QTextCharFormat Reader::charFormat(const CharState& ch)
{
    // Only the last state is cached, which pays off for consecutive pieces and paragraphs with
    // equal formatting.
    if (haveLastChar_ && ch == lastChar_)
        return lastCharFormat_;
    QTextCharFormat f;
    const auto font = fonts_.find(ch.font < 0 ? defaultFont_ : ch.font);
    if (font != fonts_.end()) {
        if (!font->second.name.isEmpty())
            f.setFontFamilies({font->second.name});
        // An OEM character set is kept in the format's FontCharsetProperty.
        if (font->second.charset == CharsetOem)
            f.setProperty(FontCharsetProperty, CharsetOem);
    }
    // Half-points to points: 24 gives 12.
    f.setFontPointSize(ch.halfPoints / 2.0);
    f.setFontWeight(ch.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(ch.italic);
    f.setFontUnderline(ch.underline);
    f.setFontStrikeOut(ch.strike);
    if (const QColor c = colour(ch.colour); c.isValid())
        f.setForeground(c);
    if (const QColor c = colour(ch.background); c.isValid())
        f.setBackground(c);
    lastChar_ = ch;
    lastCharFormat_ = f;
    haveLastChar_ = true;
    return f;
}

QTextBlockFormat Reader::blockFormat(const ParaState& ps, bool pageBreak)
{
    QTextBlockFormat f;
    switch (ps.align) {
    case TAlign::Left: f.setAlignment(Qt::AlignLeft); break;
    case TAlign::Center: f.setAlignment(Qt::AlignHCenter); break;
    case TAlign::Right: f.setAlignment(Qt::AlignRight); break;
    case TAlign::Justify: f.setAlignment(Qt::AlignJustify); break;
    }
    // Twips become pixels at 15 twips per pixel: 720 twips give 48.
    double left = ps.li / 15.0;
    double first = ps.fi / 15.0;
    // For a list paragraph the document's indentWidth is subtracted, since the list indent holds
    // the bullet; with indentWidth 40, \li720 gives a left margin of 8.
    if (ps.bullet != TBullet::None) {
        // The list's own indent holds the bullet; the hanging first line is its room.
        left = std::max(0.0, left - doc_->indentWidth());
        first = 0;
    }
    f.setLeftMargin(left);
    f.setTextIndent(first);
    f.setRightMargin(ps.ri / 15.0);
    f.setTopMargin(ps.sb / 15.0);
    f.setBottomMargin(ps.sa / 15.0);
    if (!ps.tabs.empty()) {
        QList<QTextOption::Tab> tabs;
        for (const TRtfTab& t : ps.tabs) {
            QTextOption::TabType type = QTextOption::LeftTab;
            QChar delim;
            switch (t.Kind) {
            case TTabKind::Left: break;
            case TTabKind::Center: type = QTextOption::CenterTab; break;
            case TTabKind::Right: type = QTextOption::RightTab; break;
            // A decimal tab aligns on a comma.
            case TTabKind::Decimal: type = QTextOption::DelimiterTab; delim = QLatin1Char(','); break;
            }
            tabs.append(QTextOption::Tab(t.Position / 15.0, type, delim));
        }
        f.setTabPositions(tabs);
    }
    if (pageBreak)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    return f;
}

// With useCurrentBlock the paragraph fills the block the cursor stands in, the fresh empty block
// of the body or the first block of a cell, instead of inserting a new one before its text.
void Reader::insertParagraph(QTextCursor& c, const Para& p, bool useCurrentBlock, bool pageBreak, ListTrack& lists)
{
    const QTextBlockFormat bf = blockFormat(p.ps, pageBreak);
    const QTextCharFormat endFormat = charFormat(p.endChar);
    if (useCurrentBlock) {
        c.setBlockFormat(bf);
        // The first block of a table cell keeps the cell's format in its
        // block character format: that one must not be replaced.
        if (!c.currentTable())
            c.setBlockCharFormat(endFormat);
    } else {
        c.insertBlock(bf, endFormat);
    }
    for (const Piece& piece : p.pieces) {
        if (!piece.image.isNull()) {
            // Names run rtfimage:1, rtfimage:2 and so on across the whole read.
            const QString name = QStringLiteral("rtfimage:%1").arg(++imageCount_);
            doc_->addResource(QTextDocument::ImageResource, QUrl(name), piece.image);
            QTextImageFormat img;
            img.merge(charFormat(piece.ch));
            img.setName(name);
            img.setWidth(piece.imageSize.width());
            img.setHeight(piece.imageSize.height());
            c.insertImage(img);
        } else if (!piece.text.isEmpty()) {
            // What a document cannot hold (DEL, a C1 control from a byte
            // Windows-1252 leaves undefined, a noncharacter, half a surrogate
            // pair) shows as U+FFFD, as the writer writes it: a document
            // saved again holds the text the editor showed.
            if (platform::HasUnholdable(piece.text, platform::DocumentCanHold))
                c.insertText(platform::HoldableText(piece.text, platform::DocumentCanHold), charFormat(piece.ch));
            else
                c.insertText(piece.text, charFormat(piece.ch));
        }
    }
    if (p.ps.bullet == TBullet::None) {
        lists.list = nullptr;
        return;
    }
    const int number = c.block().blockNumber();
    // A list goes on only with the same kind in the very next block; otherwise a new list of
    // indent 1 starts with this block.
    if (lists.list && lists.kind == p.ps.bullet && lists.lastBlock == number - 1) {
        lists.list->add(c.block());
    } else {
        QTextListFormat lf;
        lf.setStyle(p.ps.bullet == TBullet::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
        lf.setIndent(1);
        lists.list = c.createList(lf);
        lists.kind = p.ps.bullet;
    }
    lists.lastBlock = number;
}

void Reader::insertBodyParagraph(const Para& p)
{
    // A pending page break is taken by the first body paragraph after it and then cleared.
    const bool pageBreak = pendingPageBreak_;
    pendingPageBreak_ = false;
    insertParagraph(cursor_, p, freshBlock_, pageBreak, bodyLists_);
    freshBlock_ = false;
}

// A border with width 0 or less gets no style; a missing or invalid colour gives black.
QTextTableCellFormat Reader::cellFormat(const TRtfCellFormat& def) const
{
    QTextTableCellFormat f;
    const auto border = [this](const TRtfBorder& b, auto setWidth, auto setStyle, auto setBrush) {
        setWidth(b.Width / 15.0);
        setStyle(b.Width <= 0 ? QTextFrameFormat::BorderStyle_None
                              : (b.Double ? QTextFrameFormat::BorderStyle_Double : QTextFrameFormat::BorderStyle_Solid));
        const QColor c = colour(b.Colour);
        setBrush(QBrush(c.isValid() ? c : QColor(Qt::black)));
    };
    border(def.Top, [&](qreal w) { f.setTopBorder(w); }, [&](auto s) { f.setTopBorderStyle(s); },
           [&](const QBrush& b) { f.setTopBorderBrush(b); });
    border(def.Left, [&](qreal w) { f.setLeftBorder(w); }, [&](auto s) { f.setLeftBorderStyle(s); },
           [&](const QBrush& b) { f.setLeftBorderBrush(b); });
    border(def.Bottom, [&](qreal w) { f.setBottomBorder(w); }, [&](auto s) { f.setBottomBorderStyle(s); },
           [&](const QBrush& b) { f.setBottomBorderBrush(b); });
    border(def.Right, [&](qreal w) { f.setRightBorder(w); }, [&](auto s) { f.setRightBorderStyle(s); },
           [&](const QBrush& b) { f.setRightBorderBrush(b); });
    switch (def.VAlign) {
    case TVAlign::Top: break;   // the cells' own way
    case TVAlign::Center: f.setVerticalAlignment(QTextCharFormat::AlignMiddle); break;
    case TVAlign::Bottom: f.setVerticalAlignment(QTextCharFormat::AlignBottom); break;
    }
    if (const QColor c = colour(def.Shading); c.isValid())
        f.setBackground(c);
    return f;
}

// The column count is the most cells any row read or defined, at least 1 and at most kMaxCells;
// the table format comes from the first row.
void Reader::flushTable()
{
    if (tableRows_.empty())
        return;
    std::size_t widest = 1;
    for (const PendingRow& r : tableRows_)
        widest = std::max({widest, r.cells.size(), r.def.Cells.size()});
    const int n = int(std::min(widest, kMaxCells));
    const int rows = int(tableRows_.size());
    const TRtfRowFormat& def = tableRows_.front().def;

    QTextTableFormat tf;
    tf.setBorderCollapse(true);
    tf.setCellSpacing(0);
    tf.setCellPadding(def.CellGap / 15.0);
    // The frame border is the first with a width among top, left, bottom and right.
    const TRtfBorder& frame = def.FrameTop.Width > 0 ? def.FrameTop
                              : def.FrameLeft.Width > 0 ? def.FrameLeft
                              : def.FrameBottom.Width > 0 ? def.FrameBottom : def.FrameRight;
    if (frame.Width > 0) {
        tf.setBorder(frame.Width / 15.0);
        tf.setBorderStyle(frame.Double ? QTextFrameFormat::BorderStyle_Double : QTextFrameFormat::BorderStyle_Solid);
        const QColor c = colour(frame.Colour);
        tf.setBorderBrush(QBrush(c.isValid() ? c : QColor(Qt::black)));
    } else {
        tf.setBorder(0);
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    }
    switch (def.RowAlign) {
    case TAlign::Center: tf.setAlignment(Qt::AlignHCenter); break;
    case TAlign::Right: tf.setAlignment(Qt::AlignRight); break;
    default: tf.setAlignment(Qt::AlignLeft); break;
    }
    int headers = 0;
    // Only leading rows marked \trhdr count as header rows; one later in the table is not a
    // header.
    while (headers < rows && tableRows_[std::size_t(headers)].def.Header)
        ++headers;
    if (headers > 0)
        tf.setHeaderRowCount(headers);
    // Column widths from the row that defines the most cells.
    const TRtfRowFormat* widestDef = &def;
    for (const PendingRow& r : tableRows_)
        if (r.def.Cells.size() > widestDef->Cells.size())
            widestDef = &r.def;
    QList<QTextLength> widths;
    // Column widths are fixed only when every defined cell has a positive width and their count
    // equals the columns; \trleft0 with \cellx1440 and \cellx2880 gives two columns of 96 pixels.
    int left = widestDef->LeftEdge;
    bool fixed = !widestDef->Cells.empty();
    for (const TRtfCellFormat& c : widestDef->Cells) {
        const int w = c.RightEdge - left;
        if (w <= 0)
            fixed = false;
        // Each width is capped at MaxColumnTwips before the conversion to pixels.
        widths.append(QTextLength(QTextLength::FixedLength, std::min(w, MaxColumnTwips) / 15.0));
        left = c.RightEdge;
    }
    if (fixed && widths.size() == n)
        tf.setColumnWidthConstraints(widths);
    if (tablePageBreak_)
        tf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    tablePageBreak_ = false;

    // The table goes at the end, after whatever came before; the empty block
    // Qt keeps behind it takes the next paragraph.
    cursor_.movePosition(QTextCursor::End);
    QTextTable* table = cursor_.insertTable(rows, n, tf);
    for (int r = 0; r < rows; ++r) {
        PendingRow& row = tableRows_[std::size_t(r)];
        for (int i = 0; i < n; ++i) {
            QTextTableCell cell = table->cellAt(r, i);
            if (!cell.isValid())
                continue;
            // Cells without a definition in their row get the default format; cells past the row's
            // content stay empty.
            cell.setFormat(cellFormat(i < int(row.def.Cells.size()) ? row.def.Cells[std::size_t(i)] : TRtfCellFormat{}));
            if (i >= int(row.cells.size()))
                continue;
            QTextCursor c = cell.firstCursorPosition();
            ListTrack lists;
            bool first = true;
            for (const Para& p : row.cells[std::size_t(i)]) {
                insertParagraph(c, p, first, false, lists);
                first = false;
            }
        }
    }
    tableRows_.clear();
    cursor_.movePosition(QTextCursor::End);
    // The empty block after the table is fresh for the next paragraph, and body lists start over.
    freshBlock_ = true;
    bodyLists_.list = nullptr;
}

} // namespace

// Leading spaces, tabs and line breaks are allowed; the "{\rtf" that follows must match exactly,
// case included.
bool LooksLikeRtf(const QByteArray& data)
{
    qsizetype i = 0;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

QChar Cp437ToUnicode(unsigned char byte)
{
    // Bytes below 0x80 map to the code point of the same number.
    return byte < 0x80 ? QChar(byte) : QChar(kCp437High[byte - 0x80]);
}

bool ReadRtf(const QByteArray& data, QTextDocument* document, TRtfReadInfo* info)
{
    // A null document or data that does not look like RTF returns false without touching the
    // document.
    if (!document || !LooksLikeRtf(data))
        return false;
    // Undo recording is off while the document is cleared and filled, then set back to its earlier
    // state.
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    Reader reader(data, document);
    bool refused = false;
    {
        // Without a layout, and without telling the views, while the text
        // goes in: a layout would lay a whole table out again for every
        // piece put into one of its cells, and a view would follow every
        // step. The views learn of the whole text with the new layout below.
        const QSignalBlocker quiet(document);
        document->setDocumentLayout(nullptr);
        reader.run();
        refused = !reader.info.Refusal.isEmpty();
        // On refusal the partly filled document is emptied; info still gets the Refusal text and
        // the function returns false.
        if (refused)
            document->clear();
    }
    document->setUndoRedoEnabled(undo);
    // A fresh layout for the whole text (QTextDocument makes it on demand,
    // and tells its views).
    document->documentLayout();
    if (info) {
        *info = reader.info;
    }
    return !refused;
}

bool LoadRtfFile(const QString& fileName, QTextDocument* document, TRtfReadInfo* info)
{
    // Returns false, with info untouched, when the file cannot be opened.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return ReadRtf(f.readAll(), document, info);
}

} // namespace rtf
