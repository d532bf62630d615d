/*
 * Runs a report editor window: a rich-text editor under a ruler, with font and paragraph toolbars,
 * a line-based vertical scroll bar and a four-panel status bar (0 line:column, 1 insert mode, 2
 * changed, 3 messages), backed by a rich-text printer object that holds margins, orientation,
 * header and footer. Margins and orientation flow from the printer, or from a loaded RTF file's
 * page settings and layout lines, into UpdatePageWidth, which sizes the editor and has
 * layoutEditor place it and the ruler. EditorSelectionChange mirrors the cursor's formatting into
 * the toolbar while updating_ is set, so the change handlers do not apply it back. Files come in
 * through LoadFromFile or an import converter and go out through SaveProtokoll, which writes page
 * settings in twips, or an export converter. Closing never destroys the window: it may offer to
 * save, then hides and calls the close callback.
 */
#include "reports/forms/PrtForm.h"

#include "base/ZT_Meld.h"
#include "base/ZT_Tools.h"
#include "platform/Hooks.h"
#include "platform/OwnTexts.h"
#include "platform/Printer.h"
#include "platform/ProgramPath.h"
#include "reports/Converters.h"
#include "reports/EditorLayout.h"
#include "reports/EditorText.h"
#include "reports/PageSettings.h"
#include "reports/ReportTexts.h"
#include "reports/RtfExport.h"
#include "reports/RtfReader.h"
#include "reports/forms/OLEEdit.h"
#include "reports/forms/RichPreview.h"
#include "reports/forms/anlRuler.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextDocumentFragment>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Description and pattern are separated by '|'; only CloseForm's save dialog uses this filter,
// while import and export take the converters' filters.
const QString ReportFilter = QStringLiteral("Reportdateien (*.rtf)|*.rtf");
// File name offered when a changed report that has no file yet is saved on closing.
const QString NoName = QStringLiteral("OHNENAME.RTF");

// Twips per unit of the printer's measure.
double twipsPerUnit(reports::TMeasureUnit unit)
{
    // There are 1440 twips to the inch, so millimetres give 1440 / 25.4 ≈ 56.69 twips each; every
    // other unit is treated as inches. A 20 mm margin becomes about 1134 twips.
    return unit == reports::muMillimeters ? 1440.0 / 25.4 : 1440.0;
}

} // namespace

// The form owns the rich printer built around the shared print target. The order matters: printer
// settings first, then controls, then stored margins, then the font list and counters, and the
// layout last, once every widget exists.
TPrtForm::TPrtForm(QWidget* parent, std::shared_ptr<reports::TRichPrintTarget> printer)
    : QMainWindow(parent), richPrinter_(std::make_unique<reports::TRichPrinter>(std::move(printer)))
{
    // Called before buildControls, which gives the editor and its document TerminalFont(10).
    reports::EnsureTerminalFont();
    setWindowTitle(QStringLiteral("Report"));
    setFont(QFont(QStringLiteral("Arial")));
    // The printer component's settings of this window.
    reports::TRichPrinter& rp = *richPrinter_;
    // FooterSettings replaces the footer text and footer font before every print and preview, so
    // the footer set here holds only until then.
    rp.Header = QStringLiteral("{$TITLE}");
    rp.HeaderFormat = QStringLiteral(">100");
    rp.Footer = QStringLiteral("Page {$PAGE}");
    rp.FooterFormat = QStringLiteral(">105");
    rp.ShowProgress = false;
    rp.Font_HeaderFooter = QFont(QStringLiteral("Courier New"), 10);
    rp.Options_Dialog = reports::poMargins;
    // Builds every widget used below (FontSize, FontName, VScrollBar, Editor, the status panels),
    // so it must run before them.
    buildControls();

    // FormCreate.
    const reports::TPageMargins stored{
        reports::ReadProgramIniInteger(reports::PageSection, QStringLiteral("LeftMargin"), 200),
        reports::ReadProgramIniInteger(reports::PageSection, QStringLiteral("TopMargin"), 200),
        reports::ReadProgramIniInteger(reports::PageSection, QStringLiteral("RightMargin"), 200),
        reports::ReadProgramIniInteger(reports::PageSection, QStringLiteral("BottomMargin"), 200)};
    {
        // Quietly: stored values that do not fit keep what the printer has.
        platform::ScopedHooks quiet;
        // While this block runs, any kind message box raised by SetMargins answers Ok without
        // being shown.
        platform::Hooks().KindMessageBox = [](const platform::TKindMessageRequest&) {
            return platform::TMessageAnswer::Ok;
        };
        // The stored values are divided by ten before they reach the printer: the default 200
        // becomes a margin of 20.0 in the printer's measure.
        rp.SetMargins(stored.Left / 10.0, stored.Top / 10.0, stored.Right / 10.0, stored.Bottom / 10.0);
    }
    // A fixed 60 pixels for the size box.
    FontSize->setFixedWidth(40 + 20);
    // Panel 0 shows line:column of the cursor, both counted from 1.
    setStatus(0, QStringLiteral("1:1"));
    // Panel 1 reads "Einf" in insert mode and is empty in overwrite mode; eventFilter toggles it
    // on the Insert key.
    setStatus(1, QStringLiteral("Einf"));
    // Installed families, sorted alphabetically; Arial is preselected to match the window font.
    QStringList families = QFontDatabase::families();
    families.sort();
    FontName->addItems(families);
    FontName->setCurrentText(QStringLiteral("Arial"));
    modified_ = 0;
    scrollSuppress_ = 0;
    lastScrollPos_ = 0;
    // Maximum is the line count minus one and never below 0; updateScrollBar and EditorChange
    // later set it to the full line count.
    VScrollBar->setMaximum(std::max(0, reports::LineCount(*Editor->document()) - 1));
    // Reads margins and orientation from the printer and lays the editor out for that page width.
    UpdatePageWidth();
    EditorChange();
}

TPrtForm::~TPrtForm() = default;

// Builds two toolbar rows, the central area and the status bar, then connects each control to its
// handler; every widget is parented to this form or to one of its children.
void TPrtForm::buildControls()
{
    // When a text is given the button shows that text and the icon is never set; the formatting
    // buttons pass SP_CustomBase together with a text for that reason.
    auto addButton = [](QToolBar* bar, const QString& hint, QStyle::StandardPixmap icon, bool checkable,
                        const QString& text = QString()) {
        auto* b = new QToolButton(bar);
        b->setToolTip(hint);
        if (text.isEmpty())
            b->setIcon(bar->style()->standardIcon(icon));
        else
            b->setText(text);
        b->setCheckable(checkable);
        bar->addWidget(b);
        return b;
    };

    ToolBar2 = new QToolBar(this);
    ToolBar2->setMovable(false);
    addToolBar(Qt::TopToolBarArea, ToolBar2);
    ToolButton14 = addButton(ToolBar2, QStringLiteral("Neu"), QStyle::SP_FileIcon, false);
    ToolBar2->addSeparator();
    ToolButton17 = addButton(ToolBar2, QStringLiteral("Importieren"), QStyle::SP_DialogOpenButton, false);
    ToolButton19 = addButton(ToolBar2, QStringLiteral("Exportieren"), QStyle::SP_DialogSaveButton, false);
    ToolBar2->addSeparator();
    ToolButton23 = addButton(ToolBar2, QStringLiteral("Vorschau"), QStyle::SP_FileDialogContentsView, false);
    ToolButton25 = addButton(ToolBar2, QStringLiteral("Drucken"), QStyle::SP_DialogApplyButton, false);
    ToolButton2 = addButton(ToolBar2, QStringLiteral("Seite einrichten"), QStyle::SP_FileDialogDetailedView, false,
                            QStringLiteral("ExportWord"));
    // Puts the formatting toolbar on a row of its own below the file toolbar.
    addToolBarBreak();

    ToolBar = new QToolBar(this);
    ToolBar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, ToolBar);
    FontName = new QComboBox(ToolBar);
    FontName->setToolTip(QStringLiteral("Schriftart"));
    // Editable so a font name can be typed; NoInsert keeps typed names out of the list.
    FontName->setEditable(true);
    FontName->setInsertPolicy(QComboBox::NoInsert);
    FontName->setMinimumContentsLength(18);
    ToolBar->addWidget(FontName);
    FontSize = new QSpinBox(ToolBar);
    FontSize->setToolTip(QStringLiteral("Schriftgröße"));
    // Point sizes from 1 to 1638, starting at 10.
    FontSize->setRange(1, 1638);
    FontSize->setValue(10);
    ToolBar->addWidget(FontSize);
    ToolBar->addSeparator();
    BoldButton = addButton(ToolBar, QStringLiteral("Fett"), QStyle::SP_CustomBase, true, QStringLiteral("F"));
    ItalicButton = addButton(ToolBar, QStringLiteral("Kursiv"), QStyle::SP_CustomBase, true, QStringLiteral("K"));
    UnderlineButton = addButton(ToolBar, QStringLiteral("Unterstrichen"), QStyle::SP_CustomBase, true, QStringLiteral("U"));
    ToolBar->addSeparator();
    LeftAlign = addButton(ToolBar, QStringLiteral("Linksbündig"), QStyle::SP_CustomBase, true, QStringLiteral("L"));
    CenterAlign = addButton(ToolBar, QStringLiteral("Zentriert"), QStyle::SP_CustomBase, true, QStringLiteral("Z"));
    RightAlign = addButton(ToolBar, QStringLiteral("Rechtsbündig"), QStyle::SP_CustomBase, true, QStringLiteral("R"));
    // Tags are 0 left, 2 centre, 1 right, matching AlignButtonClick's mapping (1 right, 2 centre,
    // anything else left) rather than the button order.
    LeftAlign->setProperty("Tag", 0);
    CenterAlign->setProperty("Tag", 2);
    RightAlign->setProperty("Tag", 1);
    ToolBar->addSeparator();
    BulletsButton = addButton(ToolBar, QStringLiteral("Aufzählungszeichen"), QStyle::SP_CustomBase, true,
                              QStringLiteral("•"));

    // Two-pixel frames sit above, below and to the left; in the middle the scroll area holds a
    // host widget carrying ruler and editor, and Panel4 on the right carries the vertical scroll
    // bar.
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Panel1 = new QFrame(central);
    Panel1->setFixedHeight(2);
    outer->addWidget(Panel1);
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    Panel2 = new QFrame(central);
    Panel2->setFixedWidth(2);
    middle->addWidget(Panel2);
    ScrollBox = new QScrollArea(central);
    // The scroll area never scrolls vertically and the editor's own bar is hidden too; vertical
    // movement goes only through VScrollBar. With widgetResizable off, layoutEditor alone decides
    // the host's size.
    ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setWidgetResizable(false);
    host_ = new QWidget;
    Ruler = new TanlRuler(host_);
    Editor = new TOLEEdit(host_);
    ScrollBox->setWidget(host_);
    middle->addWidget(ScrollBox, 1);
    Panel4 = new QFrame(central);
    auto* right = new QVBoxLayout(Panel4);
    right->setContentsMargins(0, 0, 0, 0);
    VScrollBar = new QScrollBar(Qt::Vertical, Panel4);
    // One page step moves five lines.
    VScrollBar->setPageStep(5);
    right->addWidget(VScrollBar);
    middle->addWidget(Panel4);
    outer->addLayout(middle, 1);
    Panel3 = new QFrame(central);
    Panel3->setFixedHeight(2);
    outer->addWidget(Panel3);
    setCentralWidget(central);

    StatusBar = new QStatusBar(this);
    setStatusBar(StatusBar);
    // Panels 0 to 2 get minimum widths of 80, 50 and 80 pixels; panel 3, with width 0, gets
    // stretch 1 and takes the remaining room.
    const int widths[4] = {80, 50, 80, 0};
    for (int i = 0; i < 4; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        if (widths[i] > 0)
            StatusPanels[i]->setMinimumWidth(widths[i]);
        StatusBar->addWidget(StatusPanels[i], widths[i] > 0 ? 0 : 1);
    }
    StatusPanels[2]->setText(QStringLiteral("Geändert"));

    // The ruler of this window.
    Ruler->SetRichedit(Editor);
    // These margins and indents are only a start; layoutEditor replaces them from the actual
    // editor position.
    Ruler->SetRulerTab(1);
    Ruler->SetTabDist(8);
    Ruler->SetBorderLeft(0);
    Ruler->SetBorderRight(0);
    Ruler->SetMarginLeft(20);
    Ruler->PlaceIndents(20, 20, 250);
    Ruler->setFixedHeight(25);

    // Both the widget and its document default get the terminal font, because
    // EditorSelectionChange falls back to the document default when the character format sets no
    // size or family.
    Editor->setFont(reports::TerminalFont(10));
    Editor->document()->setDefaultFont(reports::TerminalFont(10));
    QPalette pal = Editor->palette();
    pal.setColor(QPalette::Base, Qt::white);
    Editor->setPalette(pal);
    Editor->setTabChangesFocus(false);
    Editor->setFrameShape(QFrame::NoFrame);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets eventFilter see the editor's keys for the Insert toggle and the position shown on key
    // release.
    Editor->installEventFilter(this);

    // A chosen entry or a name typed and confirmed; not every keystroke.
    connect(FontName, &QComboBox::textActivated, this, [this] { FontNameChange(); });
    connect(FontSize, &QSpinBox::valueChanged, this, [this] { FontSizeChange(); });
    connect(BoldButton, &QToolButton::clicked, this, [this] { BoldButtonClick(); });
    connect(ItalicButton, &QToolButton::clicked, this, [this] { ItalicButtonClick(); });
    connect(UnderlineButton, &QToolButton::clicked, this, [this] { UnderlineButtonClick(); });
    // The three buttons share one handler, and each lambda reads its button's Tag at click time.
    for (QToolButton* b : {LeftAlign.data(), CenterAlign.data(), RightAlign.data()})
        connect(b, &QToolButton::clicked, this, [this, b] { AlignButtonClick(b->property("Tag").toInt()); });
    connect(BulletsButton, &QToolButton::clicked, this, [this] { BulletsButtonClick(); });
    connect(ToolButton14, &QToolButton::clicked, this, [this] { ToolButton14Click(); });
    connect(ToolButton17, &QToolButton::clicked, this, [this] { ToolButton17Click(); });
    connect(ToolButton19, &QToolButton::clicked, this, [this] { ToolButton19Click(); });
    connect(ToolButton23, &QToolButton::clicked, this, [this] { ToolButton23Click(); });
    connect(ToolButton25, &QToolButton::clicked, this, [this] { ToolButton25Click(); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { ToolButton2Click(); });
    connect(Ruler, &TanlRuler::OnIndentChange, this, [this](TanlRuler*, int id) { RulerIndentChange(id); });
    // updateScrollBar blocks this signal while it moves the bar, so only moves by the user scroll
    // the editor.
    connect(VScrollBar, &QScrollBar::valueChanged, this, [this](int v) { VScrollBarChange(v); });
    connect(Editor, &QTextEdit::textChanged, this, [this] { EditorChange(); });
    connect(Editor, &QTextEdit::cursorPositionChanged, this, [this] { EditorSelectionChange(); });
}

QString TPrtForm::StatusText(int panel) const
{
    // Empty for an index outside 0..3 or a panel not yet created.
    return panel >= 0 && panel < 4 && StatusPanels[panel] ? StatusPanels[panel]->text() : QString();
}

void TPrtForm::setStatus(int panel, const QString& text)
{
    if (panel >= 0 && panel < 4 && StatusPanels[panel])
        StatusPanels[panel]->setText(text);
}

// ---- Geometry ---------------------------------------------------------------------

void TPrtForm::UpdatePageWidth()
{
    const reports::TRichPrinter& rp = *richPrinter_;
    // landscape_ and margins_ mirror the printer; margins are rounded to whole units, so 19.6
    // becomes 20.
    landscape_ = rp.Orientation() == reports::poLandscape ? 1 : 0;
    margins_[0] = int32_t(std::lround(rp.MarginLeft()));
    margins_[1] = int32_t(std::lround(rp.MarginTop()));
    margins_[2] = int32_t(std::lround(rp.MarginRight()));
    margins_[3] = int32_t(std::lround(rp.MarginBottom()));
    // At least 50 pixels, whatever EditorPageWidth returns for narrow pages or wide margins.
    editorWidth_ = std::max(50, reports::EditorPageWidth(margins_[0], margins_[2], landscape_ != 0));
    layoutEditor();
}

void TPrtForm::layoutEditor()
{
    // Does nothing until buildControls has created the scroll area and the host widget.
    if (!ScrollBox || !host_)
        return;
    const int boxW = ScrollBox->viewport()->width();
    const int boxH = ScrollBox->viewport()->height();
    const int rulerH = Ruler->height();
    int left = 5;
    int hostW = boxW;
    int editorH = boxH - rulerH;
    // When the viewport is wider than the editor plus 5, the editor is centred: a 800-pixel
    // viewport and a 600-pixel editor give left = 100. Otherwise the host grows to the editor
    // width plus 10 so the scroll area scrolls sideways, and the editor is made 16 pixels shorter.
    if (boxW > editorWidth_ + 5) {
        left = int(std::nearbyint((boxW - editorWidth_) / 2.0));
    } else {
        hostW = editorWidth_ + 10;
        editorH = boxH - rulerH - 16;
    }
    // The host is never shorter than the ruler plus 20 pixels.
    host_->resize(hostW, std::max(rulerH + 20, boxH));
    Ruler->setGeometry(0, 0, hostW, rulerH);
    Editor->setGeometry(left, rulerH, editorWidth_, std::max(20, editorH));
    // The shaded ruler margins are the room beside the editor.
    Ruler->SetMarginRight(0);
    Ruler->SetMarginLeft(left);
    // The right ruler margin is the room right of the editor: host 800, left 100, editor 600 leave
    // 100.
    Ruler->SetMarginRight(std::max(0, hostW - left - editorWidth_));
    VScrollBar->setFixedHeight(std::max(20, Editor->height()));
    // The margins just moved, so the cursor paragraph's indents are placed again relative to them.
    const QTextBlockFormat block = Editor->textCursor().blockFormat();
    const reports::TRulerIndents r = reports::RulerIndentsOf(reports::IndentsOfBlock(block), Ruler->MarginLeft(),
                                                             Ruler->MarginRight(), Ruler->width());
    Ruler->PlaceIndents(r.First, r.Left, r.Right);
}

void TPrtForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    layoutEditor();
}

void TPrtForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

// Only the first other visible main window found is used: one 1000 pixels wide makes this window
// 950 wide, and the width never drops below 200. The window keeps its vertical position.
void TPrtForm::FormShow()
{
    // At the left screen edge, 50 pixels narrower than the main window
    // (unless shown maximised, as the back end does).
    if (!isMaximized()) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w != this && w->isVisible() && qobject_cast<QMainWindow*>(w)) {
                move(screen() ? screen()->availableGeometry().left() : 0, y());
                resize(std::max(200, w->width() - 50), height());
                break;
            }
        }
    }
    // Shown, the editor is a wide sheet, so that the rows of a table drawn
    // in box characters do not wrap; a page setup narrows it to the page.
    editorWidth_ = ShownEditorWidth;
    layoutEditor();
    EditorSelectionChange();
}

// ---- Selection, editing, keys -------------------------------------------------------

void TPrtForm::updateScrollBar()
{
    // The blocker keeps VScrollBarChange from running while the bar is set; scrollSuppress_ is
    // raised around the same steps.
    const QSignalBlocker block(VScrollBar);
    scrollSuppress_ = 1;
    VScrollBar->setMaximum(reports::LineCount(*Editor->document()));
    // The bar shows the cursor's block number; keeping it in lastScrollPos_ makes the next user
    // move count from there.
    VScrollBar->setValue(Editor->textCursor().blockNumber());
    lastScrollPos_ = VScrollBar->value();
    scrollSuppress_ = 0;
}

void TPrtForm::EditorSelectionChange()
{
    updateScrollBar();
    // updating_ makes the handlers ignore the control changes below, above all FontSize->setValue,
    // which emits valueChanged.
    updating_ = 1;
    const QTextCursor cursor = Editor->textCursor();
    const reports::TRulerIndents r = reports::RulerIndentsOf(reports::IndentsOfBlock(cursor.blockFormat()),
                                                             Ruler->MarginLeft(), Ruler->MarginRight(),
                                                             Ruler->width());
    Ruler->PlaceIndents(r.First, r.Left, r.Right);
    const QTextCharFormat cf = Editor->currentCharFormat();
    BoldButton->setChecked(cf.fontWeight() >= QFont::Bold);
    ItalicButton->setChecked(cf.fontItalic());
    UnderlineButton->setChecked(cf.fontUnderline());
    BulletsButton->setChecked(cursor.currentList() != nullptr);
    // A character format without a point size falls back to the document default; lround turns
    // 10.5 into 11.
    const double size = cf.fontPointSize() > 0 ? cf.fontPointSize() : Editor->document()->defaultFont().pointSizeF();
    FontSize->setValue(int(std::lround(size)));
    const QStringList families = cf.fontFamilies().toStringList();
    FontName->setCurrentText(families.isEmpty() ? Editor->document()->defaultFont().family() : families.first());
    const Qt::Alignment a = cursor.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    RightAlign->setChecked(a & Qt::AlignRight);
    CenterAlign->setChecked(a & Qt::AlignHCenter);
    // Left is checked whenever neither right nor centre is set, so justified text also shows as
    // left.
    LeftAlign->setChecked(!(a & (Qt::AlignRight | Qt::AlignHCenter)));
    updating_ = 0;
}

// Runs on every text change, loads included; LoadFromFile and the other file paths call
// ResetEditorChange afterwards to clear the mark.
void TPrtForm::EditorChange()
{
    modified_ = 1;
    setStatus(2, QStringLiteral("Geändert"));
    const QSignalBlocker block(VScrollBar);
    VScrollBar->setMaximum(reports::LineCount(*Editor->document()));
}

// Clears the changed flag that CloseForm checks before offering to save.
void TPrtForm::ResetEditorChange()
{
    modified_ = 0;
    setStatus(2, QString());
}

bool TPrtForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Editor) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) {
            // An empty panel 1 means overwrite mode is on, so the key switches back to insert;
            // true is returned so the editor never handles Insert itself.
            const bool insert = StatusText(1).isEmpty();
            setStatus(1, insert ? QStringLiteral("Einf") : QString());
            Editor->setOverwriteMode(!insert);
            return true;
        }
        // After each key the scroll bar follows the cursor and panel 0 shows its line and column
        // counted from 1.
        if (event->type() == QEvent::KeyRelease) {
            updateScrollBar();
            const QTextCursor c = Editor->textCursor();
            setStatus(0, QStringLiteral("%1:%2").arg(c.blockNumber() + 1).arg(c.positionInBlock() + 1));
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TPrtForm::VScrollBarChange(int position)
{
    // Consumes one pending suppression without scrolling.
    if (scrollSuppress_) {
        scrollSuppress_ = 0;
        return;
    }
    QScrollBar* bar = Editor->verticalScrollBar();
    const int lineHeight = std::max(1, Editor->fontMetrics().lineSpacing());
    // The line difference becomes pixels: moving from 3 to 8 with a line spacing of 16 scrolls the
    // editor's hidden bar by 80.
    bar->setValue(bar->value() + (position - lastScrollPos_) * lineHeight);
    Editor->viewport()->update();
    lastScrollPos_ = position;
}

// ---- Formatting --------------------------------------------------------------------

void TPrtForm::FontNameChange()
{
    // These handlers return while EditorSelectionChange mirrors the cursor's format into the
    // controls, so that mirroring never reformats text.
    if (updating_)
        return;
    // A format carrying only the family, merged in, changes just that property and leaves size,
    // weight and the rest as they are.
    QTextCharFormat f;
    f.setFontFamilies({FontName->currentText()});
    Editor->mergeCurrentCharFormat(f);
}

void TPrtForm::FontSizeChange()
{
    if (updating_)
        return;
    QTextCharFormat f;
    f.setFontPointSize(FontSize->value());
    Editor->mergeCurrentCharFormat(f);
}

void TPrtForm::BoldButtonClick()
{
    if (updating_)
        return;
    QTextCharFormat f;
    f.setFontWeight(BoldButton->isChecked() ? QFont::Bold : QFont::Normal);
    Editor->mergeCurrentCharFormat(f);
}

void TPrtForm::ItalicButtonClick()
{
    if (updating_)
        return;
    QTextCharFormat f;
    f.setFontItalic(ItalicButton->isChecked());
    Editor->mergeCurrentCharFormat(f);
}

void TPrtForm::UnderlineButtonClick()
{
    if (updating_)
        return;
    QTextCharFormat f;
    f.setFontUnderline(UnderlineButton->isChecked());
    Editor->mergeCurrentCharFormat(f);
}

void TPrtForm::AlignButtonClick(int tag)
{
    if (updating_)
        return;
    // AlignAbsolute keeps left and right from being swapped in right-to-left text.
    const Qt::Alignment a = tag == 1 ? Qt::AlignRight : tag == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    Editor->setAlignment(a | Qt::AlignAbsolute);
    // The three buttons act as one exclusive group: the clicked tag alone stays checked.
    const QSignalBlocker b0(LeftAlign), b1(CenterAlign), b2(RightAlign);
    LeftAlign->setChecked(tag == 0);
    RightAlign->setChecked(tag == 1);
    CenterAlign->setChecked(tag == 2);
}

void TPrtForm::BulletsButtonClick()
{
    if (updating_)
        return;
    QTextCursor cursor = Editor->textCursor();
    // Checking makes a disc list only when the paragraph is in none; unchecking takes just the
    // cursor's paragraph out of its list and resets its indent to 0.
    if (BulletsButton->isChecked()) {
        if (!cursor.currentList())
            cursor.createList(QTextListFormat::ListDisc);
    } else if (QTextList* list = cursor.currentList()) {
        const QTextBlock block = cursor.block();
        list->remove(block);
        QTextBlockFormat f = block.blockFormat();
        f.setIndent(0);
        cursor.setBlockFormat(f);
    }
}

void TPrtForm::RulerIndentChange(int indentID)
{
    // The ruler's three marks are turned back into paragraph indents, with indentID naming the
    // mark moved; merging keeps the paragraph's other block properties.
    QTextCursor cursor = Editor->textCursor();
    const reports::TParagraphIndents current = reports::IndentsOfBlock(cursor.blockFormat());
    const reports::TRulerIndents r{Ruler->IndentFirst(), Ruler->IndentLeft(), Ruler->IndentRight()};
    const reports::TParagraphIndents next =
        reports::IndentsFromRuler(indentID, r, current, Ruler->MarginLeft(), Ruler->MarginRight(), Ruler->width());
    QTextBlockFormat f;
    reports::ApplyIndents(f, next);
    cursor.mergeBlockFormat(f);
    Editor->setTextCursor(cursor);
    update();
}

void TPrtForm::ToolButton14Click()
{
    // The file name and the changed flag are not touched here.
    Editor->Clear();
}

// ---- Files --------------------------------------------------------------------------

void TPrtForm::ReadLayoutLines(const QString& sourceName)
{
    // Bad layout lines produce a single message 10 naming the source, however many there are.
    reports::TLayoutSettings s;
    const int bad = reports::ConsumeLayoutLines(*Editor->document(), s);
    if (bad > 0)
        ShowMessageNr(sourceName, 10);
    // Margins and orientation change only when the lines set them, and the page width is
    // recomputed once for both.
    if (s.MarginsSet) {
        margins_[0] = s.Left;
        margins_[1] = s.Top;
        margins_[2] = s.Right;
        margins_[3] = s.Bottom;
        // Layout-line margins go to the printer as they are, without the twip conversion used for
        // RTF page settings.
        richPrinter_->SetMargins(s.Left, s.Top, s.Right, s.Bottom);
    }
    if (s.OrientationSet) {
        landscape_ = s.Landscape ? 1 : 0;
        richPrinter_->SetOrientation(s.Landscape ? reports::poLandscape : reports::poPortrait);
    }
    if (s.MarginsSet || s.OrientationSet)
        UpdatePageWidth();
}

bool TPrtForm::LoadFromFile(const QString& fileName)
{
    rtf::TRtfReadInfo info;
    QFile file(fileName);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // An unreadable file leaves the bytes empty and is refused like a file that is not RTF; the
    // editor keeps its text in both cases.
    if (!rtf::LooksLikeRtf(bytes)) {
        setStatus(3, reports::ReportText(reports::TReportText::LoadFailed, true) + fileName);
        return false;
    }
    // Emptied first, so the pictures of the old text go with it.
    Editor->Clear();
    // The editor was already cleared here, so a refused file leaves an empty, unchanged window.
    if (!rtf::ReadRtf(bytes, Editor->document(), &info) && !info.Refusal.isEmpty()) {
        // Too large to be shown: said at once, instead of a window that lays
        // the text out for minutes.
        setStatus(3, reports::ReportText(reports::TReportText::LoadFailed, true) + fileName);
        platform::ShowMessageBox(info.Refusal + QStringLiteral("\n") + fileName,
                                 platform::OwnText(platform::TOwnText::ErrorCaption),
                                 platform::mb::Ok | platform::mb::IconStop);
        ResetEditorChange();
        return false;
    }
    // RTF page settings are in twips: with millimetres a 1134-twip margin becomes 1134 / 56.69 ≈
    // 20.
    if (info.HasPageSettings) {
        const double f = twipsPerUnit(richPrinter_->MeasureUnit());
        richPrinter_->SetOrientation(info.Settings.Landscape ? reports::poLandscape : reports::poPortrait);
        richPrinter_->SetMargins(info.Settings.MarginLeft / f, info.Settings.MarginTop / f,
                                 info.Settings.MarginRight / f, info.Settings.MarginBottom / f);
        UpdatePageWidth();
    }
    // Read after the RTF page settings, so margins and orientation from layout lines win over
    // them.
    ReadLayoutLines(fileName);
    fileName_ = fileName;
    ResetEditorChange();
    EditorSelectionChange();
    return true;
}

bool TPrtForm::SaveProtokoll(const QString& fileName)
{
    const reports::TRichPrinter& rp = *richPrinter_;
    const double f = twipsPerUnit(rp.MeasureUnit());
    rtf::TRtfDocumentSettings settings;
    // Paper size goes out in twips: A4 given as 210 × 297 mm becomes 11906 × 16838.
    settings.PaperWidth = int(std::lround(rp.PaperWidth() * f));
    settings.PaperHeight = int(std::lround(rp.PaperLength() * f));
    if (rp.Orientation() == reports::poLandscape)
        std::swap(settings.PaperWidth, settings.PaperHeight);   // the writer takes the paper upright
    settings.MarginLeft = int(std::lround(rp.MarginLeft() * f));
    settings.MarginTop = int(std::lround(rp.MarginTop() * f));
    settings.MarginRight = int(std::lround(rp.MarginRight() * f));
    settings.MarginBottom = int(std::lround(rp.MarginBottom() * f));
    settings.Landscape = rp.Orientation() == reports::poLandscape;
    writeFailure_ = {};
    // On failure the reason goes to panel 3, and the file name and changed flag stay as they were.
    if (!rtf::SaveRtfFile(*Editor->document(), fileName, settings, &writeFailure_)) {
        setStatus(3, reports::ReportText(reports::TReportText::SaveFailed, true) + writeFailure_.Text(true));
        return false;
    }
    fileName_ = fileName;
    ResetEditorChange();
    return true;
}

void TPrtForm::ToolButton19Click()
{
    platform::TFileDialogRequest request;
    request.Title = QStringLiteral("Report sichern unter ...");
    request.Filter = converters::BuildConverterFilter(converters::cdExport);
    request.FilterIndex = 1;
    request.DefaultExt = QStringLiteral("rtf");
    request.InitialDir = fileName_.isEmpty() ? platform::ProgramDirectory() : QFileInfo(fileName_).path();
    const auto& hook = platform::Hooks().SaveFileDialog;
    // With no dialog hook installed the default answer is used.
    const platform::TFileDialogAnswer answer = hook ? hook(request) : platform::TFileDialogAnswer{};
    if (!answer.Accepted)
        return;
    QStringList names;
    converters::FindConverter(converters::cdExport, names);
    // The 1-based filter index picks the converter name; an index outside the list falls back to
    // the first name, and index 3 picks names[2].
    const QString format = names.value(answer.FilterIndex - 1, names.value(0));
    setStatus(3, QStringLiteral("Exportiere Datei ..."));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    writeFailure_ = {};
    // Rich Text goes through SaveProtokoll so page size, margins and orientation are written;
    // every other format goes through its converter.
    if (!format.contains(QLatin1String("Rich Text"))) {
        ok = converters::ExportWithConverter(answer.FileName, format, *Editor->document(), &writeFailure_);
        if (ok) {
            setStatus(3, QStringLiteral("Export erfolgreich : ") + answer.FileName);
            fileName_ = answer.FileName;
            ResetEditorChange();
        }
    } else {
        ok = SaveProtokoll(answer.FileName);
        if (ok)
            setStatus(3, QStringLiteral("gespeichert"));
    }
    // A file that could not be written is named with its full path and why.
    if (!ok)
        setStatus(3, reports::ReportText(reports::TReportText::ExportFailed, true)
                         + (writeFailure_.Failed() ? writeFailure_.Text(true) : answer.FileName));
    // Restored on every path that set the wait cursor, since the only return comes before it.
    QGuiApplication::restoreOverrideCursor();
}

void TPrtForm::ToolButton17Click()
{
    platform::TFileDialogRequest request;
    request.Title = QStringLiteral("Report laden ...");
    request.Filter = converters::BuildConverterFilter(converters::cdImport);
    request.FilterIndex = 1;
    request.InitialDir = fileName_.isEmpty() ? platform::ProgramDirectory() : QFileInfo(fileName_).path();
    request.OfferReadOnly = true;
    request.ReadOnly = Editor->isReadOnly();
    const auto& hook = platform::Hooks().OpenFileDialog;
    const platform::TFileDialogAnswer answer = hook ? hook(request) : platform::TFileDialogAnswer{};
    if (!answer.Accepted)
        return;
    QStringList names;
    converters::FindConverter(converters::cdImport, names);
    const QString format = names.value(answer.FilterIndex - 1, names.value(0));
    setStatus(3, QStringLiteral("Importiere Datei..."));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    // The converter fills a separate document, so the editor is cleared and refilled only when the
    // import succeeds; such an import reads no page settings or layout lines.
    if (!format.contains(QLatin1String("Rich Text"))) {
        QTextDocument imported;
        ok = converters::ImportWithConverter(answer.FileName, format, imported);
        if (ok) {
            Editor->Clear();
            QTextCursor(Editor->document()).insertFragment(QTextDocumentFragment(&imported));
            Editor->viewport()->update();
            fileName_ = answer.FileName;
            ResetEditorChange();
            EditorSelectionChange();
            setStatus(3, QStringLiteral("Import erfolgreich : ") + answer.FileName);
        }
    } else {
        // LoadFromFile writes its own failure text to panel 3, which the message below then
        // replaces.
        ok = LoadFromFile(answer.FileName);
        if (ok)
            setStatus(3, QStringLiteral("geladen"));
    }
    // An imported document can be edited unless the user asked to read it only.
    if (ok)
        Editor->setReadOnly(answer.ReadOnly);
    if (!ok)
        setStatus(3, reports::ReportText(reports::TReportText::ImportFailed, true) + answer.FileName);
    QGuiApplication::restoreOverrideCursor();
}

// ---- Printing ----------------------------------------------------------------------

void TPrtForm::FooterSettings()
{
    // Called before every print and preview: the footer text and the footer font read by
    // ReadFooterFont replace the constructor's values.
    reports::TRichPrinter& rp = *richPrinter_;
    rp.Footer = QStringLiteral("Seite {$PAGE}");
    rp.Font_HeaderFooter = reports::ReadFooterFont();
    // The title is left alone while a print is running.
    if (!rp.Printing())
        rp.SetTitle(windowTitle());
}

void TPrtForm::applyPrinterError(const reports::ELinePrinter& e)
{
    platform::ShowMessageBox(e.Message(), platform::OwnText(platform::TOwnText::ErrorCaption),
                             platform::mb::Ok | platform::mb::IconStop);
}

void TPrtForm::PrintWithDialog()
{
    platform::TPrinterService& service = platform::Printer();
    platform::TPrintDialogRequest request;
    // Proposed: range 0, pages 1 to 99, one copy, the printer's orientation and the current PDF
    // file name, also passed as the previous file.
    request.Range = 0;
    request.FromPage = 1;
    request.ToPage = 99;
    request.Copies = 1;
    request.AllowPageNumbers = true;
    request.Orientation = richPrinter_->Orientation();
    request.Targets = service.Targets();
    request.Target = service.Target();
    request.JobName = QStringLiteral("ZT_Druckerausgabe");
    request.PdfFileName = service.PdfFileName();
    request.PreviousFile = service.PdfFileName();
    const auto& hook = platform::Hooks().PrintDialog;
    const platform::TPrintDialogAnswer answer = hook ? hook(request) : platform::TPrintDialogAnswer{};
    if (!answer.Accepted)
        return;
    service.SetTarget(answer.Target);
    if (answer.Target == platform::PdfTargetName() && !answer.PdfFileName.isEmpty())
        service.SetPdfFileName(answer.PdfFileName);
    // Orientation 1 means landscape, any other value portrait; a change re-lays the editor before
    // printing.
    if (answer.Orientation != richPrinter_->Orientation()) {
        richPrinter_->SetOrientation(answer.Orientation == 1 ? reports::poLandscape : reports::poPortrait);
        UpdatePageWidth();
    }
    FooterSettings();
    // All pages: numbered from 1, every page. A range: those pages with
    // their own numbers.
    const bool range = answer.Range == 2;
    // All copies are one job: one PDF file holds them, asked for once.
    try {
        richPrinter_->Print(*Editor->document(), 1, range ? answer.FromPage : 0, range ? answer.ToPage : 0,
                            answer.Copies);
    } catch (const reports::ELinePrinter& e) {
        applyPrinterError(e);
    }
    // A file chosen for this job and not used by it is no choice for the next.
    service.ForgetPdfChoice();
}

// Unlike the dialog print and the preview, printer errors are not caught here and reach the
// caller.
void TPrtForm::PrintOneCopy(int firstPageNumber)
{
    FooterSettings();
    richPrinter_->Print(*Editor->document(), firstPageNumber);
}

void TPrtForm::PreviewReport()
{
    FooterSettings();
    try {
        // The printer builds the preview from the document and ShowRichPreview displays it;
        // printer errors become a message box.
        ShowRichPreview(richPrinter_->Preview(*Editor->document()));
    } catch (const reports::ELinePrinter& e) {
        applyPrinterError(e);
    }
}

void TPrtForm::PageSetup()
{
    richPrinter_->PageSetup();
    UpdatePageWidth();
    // The page setup counts as a change, so closing afterwards offers to save.
    EditorChange();
}

// ---- Closing ------------------------------------------------------------------------

void TPrtForm::CloseForm()
{
    // Yes saves to the current file, or asks for a name starting at NoName in the program
    // directory. No, a cancelled dialog or a failed save still hides the window without saving.
    if (modified_) {
        const QString text = QStringLiteral("Report ") + UpperCaseShort(windowTitle())
                             + QStringLiteral(" wurde geändert! Speichern?");
        const int answer = platform::ShowMessageBox(text, QStringLiteral("Warnung"),
                                                    platform::mb::YesNo | platform::mb::IconExclamation);
        if (answer == platform::mb::IdYes) {
            if (fileName_.isEmpty()) {
                platform::TFileDialogRequest request;
                request.Title = QStringLiteral("Report sichern unter ...");
                request.Filter = ReportFilter;
                request.DefaultExt = QStringLiteral("rtf");
                request.FileName = NoName;
                request.InitialDir = platform::ProgramDirectory();
                const auto& hook = platform::Hooks().SaveFileDialog;
                const platform::TFileDialogAnswer chosen = hook ? hook(request) : platform::TFileDialogAnswer{};
                if (chosen.Accepted)
                    SaveProtokoll(chosen.FileName);
            } else {
                SaveProtokoll(fileName_);
            }
        }
    }
    // The window only hides; the close callback, when set, is called afterwards.
    hide();
    if (closeCallback_)
        closeCallback_();
}

void TPrtForm::closeEvent(QCloseEvent* event)
{
    // The window is never really closed: it hides and calls back.
    event->ignore();
    CloseForm();
}
