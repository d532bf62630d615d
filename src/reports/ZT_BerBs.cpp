/*
 * Implements the base report object: every operation a back end does not override ends in
 * Abstract, which throws EAbstractReportOperation naming that operation. Only AddText, AddLine,
 * WriteLines and SetFontFrom have bodies of their own, and they reach the target solely through
 * the virtual WriteLine and SetFont, so a back end that overrides those two gets the four others
 * as well. FontParts turns a QFont into the name, whole-point size and style bits that SetFont
 * takes. AbortClick only sets the shared Aborted flag and disables the pressed control.
 */
#include "reports/ZT_BerBs.h"

#include "platform/FontNames.h"
#include "platform/Hooks.h"

#include <QCoreApplication>
#include <QObject>
#include <QVariant>
#include <cmath>

// The title is cut to ReportTitleCapacity (132) characters; the file name and callback are kept as
// given.
TBer_Intf_Basis::TBer_Intf_Basis(const QString& title, const QString& fileName, TReportCallback callback)
    : title_(title.left(ReportTitleCapacity)), fileName_(fileName), callback_(std::move(callback))
{
    OnCellColor = nullptr;
    Aborted = false;
}

TBer_Intf_Basis::~TBer_Intf_Basis() = default;

void TBer_Intf_Basis::Abstract(const char* operation)
{
    // The message carries the operation's name, e.g. "abstract report operation: SaveToFile", so a
    // caught exception tells which override a back end lacks.
    throw EAbstractReportOperation(std::string("abstract report operation: ") + operation);
}

void TBer_Intf_Basis::LoadFromFile(const QString&) { Abstract("LoadFromFile"); }
void TBer_Intf_Basis::SaveToFile(const QString&) { Abstract("SaveToFile"); }
void TBer_Intf_Basis::AddText(const QString& text) { WriteLine(text); }
void TBer_Intf_Basis::WriteLine(const QString&) { Abstract("WriteLine"); }
void TBer_Intf_Basis::WriteAligned(const QString&, uint8_t) { Abstract("WriteAligned"); }
void TBer_Intf_Basis::AddLine(const QString& text) { WriteLine(text); }
void TBer_Intf_Basis::InsertGraphic(const TReportGraphic&) { Abstract("InsertGraphic"); }
void TBer_Intf_Basis::WriteLines(const QStringList& memo)
{
    // Each line is cut to ReportLineCapacity before WriteLine sees it: a 300-character line loses
    // its last 45 characters.
    for (const QString& line : memo)
        WriteLine(line.left(ReportLineCapacity));
}

void TBer_Intf_Basis::WriteTable(const platform::TStringGridModel&) { Abstract("WriteTable"); }
void TBer_Intf_Basis::PasteFromClipboard() { Abstract("PasteFromClipboard"); }
void TBer_Intf_Basis::AfterPaste() { Abstract("AfterPaste"); }
void TBer_Intf_Basis::NewLine() { Abstract("NewLine"); }
void TBer_Intf_Basis::NewPage() { Abstract("NewPage"); }
void TBer_Intf_Basis::SkipLines(int) { Abstract("SkipLines"); }
void TBer_Intf_Basis::SetFontFrom(const QFont& font)
{
    QString name;
    uint16_t size = 0;
    TReportFontStyles style = 0;
    FontParts(font, name, size, style);
    SetFont(name, size, style);
}

void TBer_Intf_Basis::SetFont(const QString&, uint16_t, TReportFontStyles) { Abstract("SetFont"); }
void TBer_Intf_Basis::SetOrientation(uint8_t) { Abstract("SetOrientation"); }
void TBer_Intf_Basis::PrintDialog() { Abstract("PrintDialog"); }
void TBer_Intf_Basis::Print(uint16_t, uint16_t) { Abstract("Print"); }
void TBer_Intf_Basis::Preview() { Abstract("Preview"); }
// Abstract is declared noreturn, so these queries need no return statement of their own.
QString TBer_Intf_Basis::GetLine(uint16_t) { Abstract("GetLine"); }
int TBer_Intf_Basis::GetLineCount() { Abstract("GetLineCount"); }
void TBer_Intf_Basis::SetLine(uint16_t, const QString&) { Abstract("SetLine"); }
bool TBer_Intf_Basis::SetVisible(bool) { Abstract("SetVisible"); }
bool TBer_Intf_Basis::ShowResult(bool) { Abstract("ShowResult"); }
bool TBer_Intf_Basis::IsVisible() { Abstract("IsVisible"); }
void TBer_Intf_Basis::Clear(const QString&) { Abstract("Clear"); }
void TBer_Intf_Basis::SetCaption(const QString&) { Abstract("SetCaption"); }

void TBer_Intf_Basis::AbortClick(QObject* sender)
{
    Aborted = true;
    if (sender != nullptr)
        sender->setProperty("enabled", false);
}

void TBer_Intf_Basis::NotImplementedYet()
{
    platform::ShowMessageBox(QString::fromLatin1(NotImplementedText), QCoreApplication::applicationName(),
                             platform::mb::Ok);
}

bool TBer_Intf_Basis::PutGraphicOnClipboard(const TReportGraphic& graphic)
{
    return platform::SetClipboardContent(graphic.Content);
}

void TBer_Intf_Basis::FontParts(const QFont& font, QString& name, uint16_t& size, TReportFontStyles& style)
{
    name = platform::FontFamilyName(font.family());
    double points = font.pointSizeF();
    // A font set in pixels has no point size (pointSizeF answers -1); its pixels are read at 96
    // per inch, so 16 px become 12 pt.
    if (points <= 0 && font.pixelSize() > 0)
        points = font.pixelSize() * 72.0 / 96.0;
    const double rounded = std::nearbyint(points);
    // Clamped to 1..65535 so the uint16_t cast cannot wrap: a font with neither size gives -1,
    // hence 1; 10.5 pt rounds to 10 under the default ties-to-even mode.
    size = uint16_t(std::clamp(rounded, 1.0, 65535.0));
    // Styles are rebuilt from zero, so whatever the caller's variable held never leaks into the
    // bits.
    style = 0;
    if (font.bold())
        style |= rfsBold;
    if (font.italic())
        style |= rfsItalic;
    if (font.underline())
        style |= rfsUnderline;
    if (font.strikeOut())
        style |= rfsStrikeOut;
}
