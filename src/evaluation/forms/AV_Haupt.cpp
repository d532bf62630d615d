/*
 * Builds and runs the evaluation program's main window. The constructor builds the window's own
 * controls, creates the preview, chart, table, selection-tree and option windows, and moves their
 * controls into its panels. The archive scanner and the evaluator reach the widgets only through
 * the hook functions set in ConnectHooks. The first show queues FormShow, which scans the archive
 * folder and binds the chart switches. After that the view switches run Anzeige_Update, which
 * settles their combined states, copies them into the evaluator's view and asks the tree to report
 * its selection again, so the table is rebuilt; FormDestroy saves the settings and deletes the
 * moved controls before the windows that lent them.
 */
#include "evaluation/forms/AV_Haupt.h"

#include "base/ZT_Tools.h"
#include "base/forms/FormPosition.h"
#include "platform/forms/BarLayouts.h"
#include "platform/forms/WindowFrame.h"
#include "base/forms/ZT_DateiPfad.h"
#include "base/forms/ZT_PfadMaske.h"
#include "evaluation/GridSort.h"
#include "evaluation/HeaderKeys.h"
#include "evaluation/forms/AV_Opt.h"
#include "evaluation/forms/LanguageForms.h"
#include "evaluation/forms/ZT_Baum.h"
#include "evaluation/forms/ZT_TbAus.h"
#include "evaluation/forms/ZT_Zeit.h"
#include "output/forms/ZT_Chart.h"
#include "output/forms/ZT_GrPar.h"
#include "output/forms/ZT_Vorschau.h"
#include "base/ZT_Meld.h"
#include "platform/Printer.h"
#include "platform/Colors.h"
#include "platform/DateTimeValue.h"
#include "platform/DirectoryEntries.h"
#include "platform/Hooks.h"
#include "platform/LocaleInfo.h"
#include "evaluation/EvaluationTexts.h"
#include "platform/PlatformTexts.h"
#include "platform/SafeFile.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QCoreApplication>
#include <QDate>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

// The constructor sets it before FormCreate runs, so code reached during construction can already
// use it. The destructor clears it only while it still points to this window.
TAV_HauptFormular* AV_HauptFormular = nullptr;

using platform::TGridDrawState;
using platform::TGridMouseEvent;
using platform::TGridRect;

namespace {

// This is the minimum width of the tree control that moves into Panel2.
constexpr int TreeControlWidth = 160;
// This is the fixed width of the period strip; Panel6 takes the strip's width in FormCreate.
constexpr int StripWidth = 504;
// In automatic mode this is the delay before the window closes when the first scan finds nothing
// to evaluate.
constexpr int AutoCloseDelayMs = 500;
constexpr platform::TColor SpecialEventColor = 0x00FFFF;   // yellow
constexpr platform::TColor EvenRowColor = 0xDADADA;        // light grey

// Makes a text-only tool button with its object name and tool tip set; MakeIconButton builds on it
// and changes the style afterwards.
QToolButton* MakeButton(QWidget* parent, const QString& name, const QString& text, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// A flat tool-bar button that shows an icon; its text is its tool tip's
// caption and shows nowhere.
QToolButton* MakeIconButton(QWidget* parent, const QString& name, QStyle::StandardPixmap icon, const QString& text,
                            const QString& hint)
{
    QToolButton* button = MakeButton(parent, name, text, hint);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    return button;
}

QCheckBox* MakeSwitch(QWidget* parent, const QString& name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

// Either slash or backslash counts as an existing separator, and a forward slash is added
// otherwise: "archive" gives "archive/", and an empty string stays empty.
QString WithTrailingSlash(const QString& dir)
{
    if (dir.isEmpty() || dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))
        return dir;
    return dir + QLatin1Char('/');
}

} // namespace

namespace {
QStringList ProgramArguments()
{
    // QCoreApplication::arguments lists the program itself first, so only the real arguments are
    // handed to FormCreate.
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return arguments;
}
} // namespace

// Delegates with the process's own command line; the other constructor lets a caller pass
// arguments directly.
TAV_HauptFormular::TAV_HauptFormular(QWidget* parent) : TAV_HauptFormular(ProgramArguments(), parent) {}

TAV_HauptFormular::TAV_HauptFormular(const QStringList& arguments, QWidget* parent) : QMainWindow(parent)
{
    AV_HauptFormular = this;
    setObjectName(QStringLiteral("AV_HauptFormular"));
    FormCreate(arguments);
}

TAV_HauptFormular::~TAV_HauptFormular()
{
    // FormDestroy is guarded by destroyed_, so its work happens only once.
    FormDestroy();
    if (AV_HauptFormular == this)
        AV_HauptFormular = nullptr;
}

// ---- Life cycle -------------------------------------------------------------------

void TAV_HauptFormular::FormCreate(const QStringList& arguments)
{
    // No resize handling while the window is built; FormShow binds it.
    resizeBound_ = false;

    // This window's own controls, as its form holds them.
    BuildControls();
    // Registration must come before InitLanguage below, which translates through translations_.
    // The other windows must exist by then too, because SetLanguage also translates them.
    RegisterTranslatables();

    // The other windows, each once and each into its global variable, owned
    // by this window. The preview, chart and table windows are never shown
    // themselves: their controls move into this window below.
    preview_ = new TZT_Vorschau(this);
    preview_->hide();
    chart_ = new TZT_Chart(this);
    chart_->hide();
    tabAus_ = new TTabAus_Form(this);
    tabAus_->hide();
    // Clearing the table empties the chart's point labels.
    tabAus_->Model().ClearPointLabels = [this] {
        if (chart_)
            chart_->ClearPointLabels();
    };
    fileSelection_ = new TDateiPfadMaske(this);
    directorySelection_ = new TPfadMaske(this);
    options_ = new TOptionen_Form(this);

    InitLanguage();
    Hinweis_Panel->hide();

    // These are defaults; the fields that the settings and the command line hold are overwritten
    // below.
    DefaultChartOptions(chartOptions_);
    chartOptions_.LegendPart2 = false;
    DefaultGraphicsSettings(GraphicsSettings);
    GraphicsSettings.CopyWithHeaders = true;
    DefaultTableOutputParams(tableParams_);

    // The scanner must come first, because the evaluator is given the scanner's overview and
    // shares state_, reader_ and hooks_ with it.
    scanner_ = std::make_unique<TArchiveScanner>(state_, reader_, hooks_);
    evaluator_ = std::make_unique<TEvaluator>(state_, reader_, decoder_, headTemplate_, tabAus_->Model(),
                                              scanner_->Overview(), hooks_);

    // Settings, then the command line.
    TViewState view = CurrentViewState();
    // The current switch states serve as defaults for LoadSettings. The command line is read after
    // the settings, so its values win; only then is the result written back into the switches, the
    // evaluator's selection and the table font.
    LoadSettings(state_, view, language_.CounterText);
    ReadCommandLine(arguments, state_);
    ApplyViewState(view);
    evaluator_->Selection = view.Selektion;
    tableParams_.SchriftName = view.FontName;
    tableParams_.SchriftGroesse = view.FontSize;

    // The screen's width and its height less 40 pixels, frame included, the
    // frame's top left at the screen's; the position component restores a
    // stored position when the window is shown and stores it when it closes.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        platform::SetOuterGeometry(this, MainWindowBounds(screen->geometry(), screen->availableGeometry()));
    FormPosition1 = new TFormPosition(this);
    FormPosition1->setObjectName(QStringLiteral("FormPosition1"));
    FormPosition1->SetDepot(TDepot::dpRegistry);

    // File overview.
    scanner_->SetMessages(language_.Messages);
    // The overview is initialised before the hidden grid view is built on it.
    scanner_->InitOverview();
    StringGrid1 = new platform::TStringGridView(&scanner_->Overview(), centralWidget());
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->hide();
    state_.DateLayout = TDateLayout{};

    // Selection tree.
    baum_ = new TBaum_Form(this);
    baum_->hide();
    // VST may be null; then Panel2 gets no tree control and no context menu. The context menu is
    // the main window's popup, opened at the click point mapped to global coordinates.
    if (baum_->VST) {
        baum_->VST->setMinimumWidth(TreeControlWidth);
        baum_->VST->setParent(Panel2);
        Panel2->layout()->addWidget(baum_->VST);
        baum_->VST->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(baum_->VST, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
            if (PopupMenu1 && baum_ && baum_->VST)
                PopupMenu1->popup(baum_->VST->viewport()->mapToGlobal(pos));
        });
    }

    // Table window: its memo, tool bar, grid and label come into this window.
    tabAus_->InitTableWindow(tableParams_);
    // The table window is initialised with tableParams_ before its controls move, and it hides its
    // own chart buttons.
    tabAus_->HideChartControls();
    // A column headed with the time caption (translated with this window) sorts by date.
    tabAus_->TimeLabel = Zeit_Label;
    HideTable();
    // Panel1's layout is the QVBoxLayout made in BuildControls. When every piece exists, the memo
    // at 0 pushes the status box to 1, and the grid at 2 and the label at 3 end up above Panel4,
    // the hint panel and the stretch.
    auto* panel1Layout = static_cast<QVBoxLayout*>(Panel1->layout());
    if (tabAus_->Memo1) {
        tabAus_->Memo1->setParent(Panel1);
        // The memo has a fixed height of 100 pixels, so the grid below it takes the remaining
        // height.
        tabAus_->Memo1->setFixedHeight(100);
        panel1Layout->insertWidget(0, tabAus_->Memo1);
    }
    if (tabAus_->Bedien_Box) {
        // Bedien_Box goes first in the central layout, above the splitter, across the window's
        // full width.
        Bedien_Box = tabAus_->Bedien_Box.data();
        Bedien_Box->setParent(centralWidget());
        static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, Bedien_Box);
        Bedien_Box->show();
    }
    if (tabAus_->AllesMarkieren_Knopf) {
        // The table window's own select-all handler is removed and replaced, so selecting all also
        // updates the chart and the counter difference.
        disconnect(tabAus_->AllesMarkieren_Knopf, &QToolButton::clicked, tabAus_, nullptr);
        connect(tabAus_->AllesMarkieren_Knopf, &QToolButton::clicked, this, [this] { TableSelectAll(); });
    }

    // The main window's buttons go behind the font button of the tool bar.
    for (QToolButton* button : MainToolButtons())
        button->setParent(Bedien_Box ? static_cast<QWidget*>(Bedien_Box.data()) : centralWidget());
    // The buttons are only parented, not put into a layout, so PlaceToolButtons gives each one its
    // geometry by hand.
    PlaceToolButtons();

    if (tabAus_->StringGrid1) {
        tabAus_->StringGrid1->setParent(Panel1);
        // Stretch 1 gives the grid the free height while it is shown.
        panel1Layout->insertWidget(2, tabAus_->StringGrid1, 1);
    }
    if (tabAus_->Auswert_Label) {
        tabAus_->Auswert_Label->setParent(Panel1);
        panel1Layout->insertWidget(3, tabAus_->Auswert_Label);
    }
    // This runs again now that the grid and memo belong to Panel1, so they start hidden there and
    // the evaluation label starts empty.
    HideTable();

    // Table printing writes data cells into text files without their
    // leading and trailing control characters and blanks.
    TrimCellsInFile = true;
    // A print job without a print dialog asks before writing over a PDF file.
    platform::SetPdfOverwriteQuestion([](const QString& fileName) { return ShowMessageNr(fileName, 51); });

    // ApplyOptionsResult repeats this call with the same arguments after the options dialog is
    // accepted.
    tabAus_->SetTableMode(false, state_.Settings.Format, 9);

    // Chart: the chart area into Panel4, its print and copy buttons into the
    // switch panel behind "Grafik"; all three follow Panel4's visibility.
    if (chart_->Diagramm) {
        chart_->Diagramm->setParent(Panel4);
        Panel4->layout()->addWidget(chart_->Diagramm);
    }
    if (auto* switches = dynamic_cast<platform::TWrapLayout*>(Panel5->layout())) {
        // at starts right after Grafik_Schalter and moves on per button, so the print button comes
        // before the copy button; a null button is skipped and takes no slot.
        int at = switches->indexOf(Grafik_Schalter) + 1;
        for (QToolButton* button : {chart_->Drucken_Knopf.data(), chart_->SpeedButton5.data()}) {
            if (!button)
                continue;
            // Their place is kept while they are hidden: when "Linien" or
            // "Grafik" shows them, no switch moves from under the mouse.
            QSizePolicy policy = button->sizePolicy();
            policy.setRetainSizeWhenHidden(true);
            button->setSizePolicy(policy);
            button->setParent(Panel5);
            switches->insertWidget(at++, button);
        }
    }
    // Panel4 is still hidden here, so the moved chart area and its two buttons start hidden.
    SyncChartControls();

    // Period strip.
    zeitraum_ = new tZeitraumForm(Panel6);
    zeitraum_->setFixedWidth(StripWidth);
    // The year grid gets its three columns before the strip is placed.
    if (zeitraum_->Jahr_Grid)
        zeitraum_->Jahr_Grid->SetColCount(3);
    // Panel6 takes the strip's own width; the bottom bar then places the switches beside it or
    // below it.
    Panel6->setFixedWidth(zeitraum_->width());
    zeitraum_->PlaceStrip(0);
    zeitraum_->show();
    // The strip sets Panel6's height to the rows it shows; the bottom bar keeps
    // room for all three, so the table above does not jump with each choice.
    Panel3->setMinimumHeight(zeitraum_->Strip().FullHeight());
    if (auto* bar = dynamic_cast<platform::TBesideOrBelowLayout*>(Panel3->layout()))
        bar->SetFirstHeightFloor(zeitraum_->Strip().FullHeight());

    // Period: 1 January of this year to today.
    const QDate today = QDate::currentDate();
    // The end is the current moment, not midnight. PeriodChanged compares whole days only, so a
    // strip report of the same days as set here returns early.
    evaluator_->View().PeriodEnd = platform::Now();
    evaluator_->View().PeriodStart = platform::EncodeDate(today.year(), 1, 1);
    // -1 means no day-begin offset; PeriodChanged then adds nothing to the period bounds.
    evaluator_->DayBegin = -1.0;
    // The strip gets the same days as day numbers, and its callback goes to PeriodChanged, which
    // compares them with the view's start and end set just above.
    zeitraum_->SetPeriod(1, DayNumberFromDMY(1, 1, today.year()),
                         DayNumberFromDMY(today.day(), today.month(), today.year()), 1, 1);
    zeitraum_->SetPeriodCallback([this](uint16_t fd, uint16_t fm, uint16_t fy, uint16_t td, uint16_t tm,
                                        uint16_t ty) { PeriodChanged(fd, fm, fy, td, tm, ty); });

    // External programs: a button only for a program that was found.
    programs_.Find();
    // Find decides the visibility and the hint of each external program's button. PlaceToolButtons
    // runs again afterwards, because hidden buttons take no room.
    OxRV_Knopf->setVisible(programs_.OxRV.Visible);
    if (programs_.OxRV.Visible)
        OxRV_Knopf->setToolTip(programs_.OxRV.Hint);
    OxQM_Knopf->setVisible(programs_.OxQM.Visible);
    if (programs_.OxQM.Visible)
        OxQM_Knopf->setToolTip(programs_.OxQM.Hint);
    ZTauslesen_Knopf->setVisible(programs_.Readout.Visible);
    PlaceToolButtons();

    // Ordinary event codes and event-code texts; the head template of the
    // language (its file name comes with the settings).
    decoder_.LoadFromProgramDirectory(language_.EventCodeFile);
    // The decoder and the head template both read language_, so InitLanguage must have run before
    // these loads.
    headTemplate_.LoadHeadTemplate(language_.HeadTemplateAbbreviation, state_.Settings, language_.Messages[4],
                                   language_.Messages[5]);

    // Event hint window.
    EventHint = new platform::THintWindow(this);
    EventHint->setObjectName(QStringLiteral("EventHint"));
    EventHint->hide();
    // When the application stops being active, the hint is released through the decoder as well,
    // so it does not stay over another program.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState appState) {
        if (appState != Qt::ApplicationActive)
            ReleaseHint();
    });

    // Hooks and view-switch handlers are connected last, once every widget they reach exists. The
    // Grafik and Linien switches are bound later, in FormShow.
    ConnectHooks();
    ConnectViewSwitches();
}

void TAV_HauptFormular::BuildControls()
{
    // These are the German default texts; SetLanguage replaces them for other languages and
    // appends the version to the title.
    setWindowTitle(QStringLiteral("Valdran: Auswertung von Archivdateien"));
    setMinimumSize(400, 300);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Zentrum"));
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    setCentralWidget(central);

    Trenner = new QSplitter(Qt::Horizontal, central);
    Trenner->setObjectName(QStringLiteral("Trenner"));
    Trenner->setChildrenCollapsible(false);
    // storedTreeWidth_ follows every splitter move, so CurrentViewState still has a width while
    // the splitter is hidden.
    connect(Trenner, &QSplitter::splitterMoved, this, [this] {
        if (!Trenner->sizes().isEmpty())
            storedTreeWidth_ = Trenner->sizes().constFirst();
    });

    Panel2 = new QWidget(Trenner);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setMinimumWidth(settings::SplitterMinimum);
    auto* panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);

    Panel1 = new QWidget(Trenner);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel1Layout = new QVBoxLayout(Panel1);
    panel1Layout->setContentsMargins(0, 0, 0, 0);
    panel1Layout->setSpacing(2);

    Status_Box = new QFrame(Panel1);
    Status_Box->setObjectName(QStringLiteral("Status_Box"));
    Status_Box->setFrameShape(QFrame::StyledPanel);
    auto* statusLayout = new QHBoxLayout(Status_Box);
    Status_Label = new QLabel(Status_Box);
    Status_Label->setObjectName(QStringLiteral("Status_Label"));
    // The filter turns a release on the label into ChooseArchiveDirectory, but only while the
    // label shows the link status line (see eventFilter).
    Status_Label->installEventFilter(this);
    statusLayout->addWidget(Status_Label);
    Status_Box->hide();
    // The status line keeps its own height at the top; it does not fill the
    // client area while the table is hidden.
    Status_Box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    panel1Layout->addWidget(Status_Box);          // index 0 until the memo comes in

    Hinweis_Panel = new QFrame(Panel1);
    Hinweis_Panel->setObjectName(QStringLiteral("Hinweis_Panel"));
    auto* hintLayout = new QHBoxLayout(Hinweis_Panel);
    Hint_Label = new QLabel(QStringLiteral("Hinweis"), Hinweis_Panel);
    Hint_Label->setObjectName(QStringLiteral("Hint_Label"));
    hintLayout->addWidget(Hint_Label);
    Hinweis_Label = new QLabel(Hinweis_Panel);
    Hinweis_Label->setObjectName(QStringLiteral("Hinweis_Label"));
    hintLayout->addWidget(Hinweis_Label, 1);
    SpeedButton1 = MakeButton(Hinweis_Panel, QStringLiteral("SpeedButton1"), QStringLiteral("OK"), QString());
    // OK only closes the hint panel; nothing else depends on it.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    hintLayout->addWidget(SpeedButton1);

    Panel4 = new QWidget(Panel1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* chartLayout = new QVBoxLayout(Panel4);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    Panel4->hide();
    panel1Layout->addWidget(Panel4);
    panel1Layout->addWidget(Hinweis_Panel);
    // Takes the free space only while nothing with a stretch (the grid) is shown.
    panel1Layout->addStretch(0);

    Trenner->addWidget(Panel2);
    Trenner->addWidget(Panel1);
    // Only the right pane grows with the window; the tree keeps its width.
    Trenner->setStretchFactor(0, 0);
    Trenner->setStretchFactor(1, 1);
    centralLayout->addWidget(Trenner, 1);

    // The bottom bar: the period strip, and the switches beside it where the
    // window is wide enough, else below it; the switches wrap rather than
    // lose their captions, and a window narrower than the strip scrolls the
    // bar sideways.
    auto* bottomBar = new platform::TBarScrollArea(central);
    bottomBar->setObjectName(QStringLiteral("BottomBar"));
    Panel3 = new QWidget(bottomBar);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel6 = new QWidget(Panel3);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setMinimumHeight(60);

    Panel5 = new QWidget(Panel3);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto* switches = new platform::TWrapLayout(Panel5);
    switches->setContentsMargins(6, 6, 6, 6);
    E_Schalter = MakeButton(Panel5, QStringLiteral("E_Schalter"), QStringLiteral("Alle"), QStringLiteral("Einzelwerte"));
    T_Schalter = MakeButton(Panel5, QStringLiteral("T_Schalter"), QStringLiteral("Tag"), QStringLiteral("Tageswerte"));
    M_Schalter = MakeButton(Panel5, QStringLiteral("M_Schalter"), QStringLiteral("Mon"), QStringLiteral("Monatswerte"));
    // The group is exclusive and Alle starts checked, so exactly one of Alle, Tag and Mon is
    // checked, which ViewMode relies on.
    viewGroup_ = new QButtonGroup(this);
    viewGroup_->setExclusive(true);
    for (QToolButton* b : {E_Schalter.data(), T_Schalter.data(), M_Schalter.data()}) {
        b->setCheckable(true);
        viewGroup_->addButton(b);
        switches->addWidget(b);
    }
    E_Schalter->setChecked(true);
    Grafik_Schalter = MakeSwitch(Panel5, QStringLiteral("Grafik_Schalter"), QStringLiteral("Grafik"));
    ZST_Schalter = MakeSwitch(Panel5, QStringLiteral("ZST_Schalter"), QStringLiteral("Zähler"));
    Differenzen_Schalter = MakeSwitch(Panel5, QStringLiteral("Differenzen_Schalter"), QStringLiteral("Differenz"));
    Linien_Schalter = MakeSwitch(Panel5, QStringLiteral("Linien_Schalter"), QStringLiteral("Linien"));
    Zusatz_Schalter = MakeSwitch(Panel5, QStringLiteral("Zusatz_Schalter"), QStringLiteral("Alles"));
    for (QCheckBox* c : {Grafik_Schalter.data(), ZST_Schalter.data(), Differenzen_Schalter.data(),
                         Linien_Schalter.data(), Zusatz_Schalter.data()})
        switches->addWidget(c);
    // The layout places Panel6 and Panel5 side by side or stacked and becomes Panel3's layout;
    // FormCreate reaches it again by dynamic_cast.
    new platform::TBesideOrBelowLayout(Panel3, Panel6, Panel5);
    bottomBar->SetBar(Panel3);
    centralLayout->addWidget(bottomBar);

    // These hidden controls hold only state or texts. Konvert_Schalter's checked state is copied
    // into state_.Konvert, Zeit_Label's text becomes the time caption, and Auswert_Label's text
    // and tool tip build the counter text. The three lists carry the translations of captions,
    // messages and status lines.
    Konvert_Schalter = MakeSwitch(central, QStringLiteral("Konvert_Schalter"), QStringLiteral("Sonderzeichen konvertieren"));
    Konvert_Schalter->setChecked(true);
    Konvert_Schalter->hide();
    Zeit_Label = new QLabel(QStringLiteral("Zeit"), central);
    Zeit_Label->setObjectName(QStringLiteral("Zeit_Label"));
    Zeit_Label->hide();
    Auswert_Label = new QLabel(QStringLiteral("Zählerstände"), central);
    Auswert_Label->setObjectName(QStringLiteral("Auswert_Label"));
    Auswert_Label->setToolTip(QStringLiteral("Diff."));
    Auswert_Label->hide();
    for (auto [list, name] : {std::pair{&Feld_Liste, "Feld_Liste"}, std::pair{&Melde_Liste, "Melde_Liste"},
                              std::pair{&Status_Liste, "Status_Liste"}}) {
        *list = new QListWidget(central);
        (*list)->setObjectName(QString::fromLatin1(name));
        (*list)->hide();
    }

    Optionen_Knopf = MakeIconButton(central, QStringLiteral("Optionen_Knopf"), QStyle::SP_FileDialogInfoView,
                                    QStringLiteral("Optionen"), QStringLiteral("Einstellungen"));
    OxRV_Knopf = MakeButton(central, QStringLiteral("OxRV_Knopf"), QStringLiteral("RV"), QString());
    OxQM_Knopf = MakeButton(central, QStringLiteral("OxQM_Knopf"), QStringLiteral("QM"), QString());
    ZTauslesen_Knopf = MakeIconButton(central, QStringLiteral("ZTauslesen_Knopf"), QStyle::SP_DriveHDIcon,
                                      QStringLiteral("Auslesen"), QString());
    Aktualisieren_Knopf = MakeIconButton(central, QStringLiteral("Aktualisieren_Knopf"), QStyle::SP_BrowserReload,
                                         QStringLiteral("Aktualisieren"), QStringLiteral("Verzeichnis neu einlesen"));
    Abbruch_Knopf = MakeIconButton(central, QStringLiteral("Abbruch_Knopf"), QStyle::SP_BrowserStop,
                                   QStringLiteral("Abbruch"), QStringLiteral("Abbrechen"));
    connect(Aktualisieren_Knopf, &QToolButton::clicked, this, [this] { Update1Click(); });
    connect(Abbruch_Knopf, &QToolButton::clicked, this, [this] { Abbruch_KnopfClick(); });
    connect(Optionen_Knopf, &QToolButton::clicked, this, [this] { Optionen_KnopfClick(); });
    connect(OxRV_Knopf, &QToolButton::clicked, this, [this] { OxRV_KnopfClick(); });
    connect(OxQM_Knopf, &QToolButton::clicked, this, [this] { OxQM_KnopfClick(); });
    connect(ZTauslesen_Knopf, &QToolButton::clicked, this, [this] { ZTauslesen_KnopfClick(); });
    ZTauslesen_Knopf->setToolTip(external_programs::ReadoutHint());

    // Right click on "Grafik": the chart options, as long as the language
    // keeps the popup.
    Grafik_Schalter->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grafik_Schalter, &QWidget::customContextMenuRequested, this, [this] {
        if (chartPopupEnabled_)
            Grafik_SchalterContextPopup();
    });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Update1 = PopupMenu1->addAction(QStringLiteral("Aktualisieren"));
    Update1->setObjectName(QStringLiteral("Update1"));
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Allesffnen1 = PopupMenu1->addAction(QStringLiteral("Alles öffnen"));
    Allesffnen1->setObjectName(QStringLiteral("Allesffnen1"));
    Allesschliessen1 = PopupMenu1->addAction(QStringLiteral("Alles schliessen"));
    Allesschliessen1->setObjectName(QStringLiteral("Allesschliessen1"));
    SprachDateien_MenuItem = PopupMenu1->addAction(QStringLiteral("Schreibe Sprach-Dateien"));
    SprachDateien_MenuItem->setObjectName(QStringLiteral("SprachDateien_MenuItem"));
    // The item stays hidden until SetLanguage asks ShowLanguageFilesMenuItem.
    SprachDateien_MenuItem->setVisible(false);
    connect(Update1, &QAction::triggered, this, [this] { Update1Click(); });
    connect(Allesffnen1, &QAction::triggered, this, [this] { Allesffnen1Click(); });
    connect(Allesschliessen1, &QAction::triggered, this, [this] { Allesschliessen1Click(); });
    connect(SprachDateien_MenuItem, &QAction::triggered, this, [this] { SprachDateien_MenuItemClick(); });
}

void TAV_HauptFormular::RegisterTranslatables()
{
    // Language ids of the main window (offset 0); the hidden lists' items
    // follow their list's id (61..73, 81..88, 91..93).
    using K = platform::TTranslatableKind;
    // The ids are fixed. TranslateForm and the language-file generator address each control by its
    // id plus language_offsets::MainWindow.
    translations_.Register(Update1, 2, K::MenuItem);
    translations_.Register(Allesffnen1, 3, K::MenuItem);
    translations_.Register(Allesschliessen1, 4, K::MenuItem);
    translations_.Register(SprachDateien_MenuItem, 5, K::MenuItem);
    translations_.Register(Hint_Label, 11, K::Label);
    translations_.Register(Zeit_Label, 12, K::Label);
    translations_.Register(Konvert_Schalter, 14, K::CheckBox);
    translations_.Register(E_Schalter, 20, K::SpeedButton);
    translations_.Register(T_Schalter, 21, K::SpeedButton);
    translations_.Register(M_Schalter, 22, K::SpeedButton);
    translations_.Register(Grafik_Schalter, 23, K::CheckBox);
    translations_.Register(ZST_Schalter, 24, K::CheckBox);
    translations_.Register(Differenzen_Schalter, 25, K::CheckBox);
    translations_.Register(Linien_Schalter, 26, K::CheckBox);
    translations_.Register(Zusatz_Schalter, 27, K::CheckBox);
    translations_.Register(Optionen_Knopf, 30, K::SpeedButton);
    translations_.Register(Aktualisieren_Knopf, 31, K::SpeedButton);
    translations_.Register(Abbruch_Knopf, 32, K::SpeedButton);
    translations_.Register(ZTauslesen_Knopf, 33, K::SpeedButton);
    translations_.Register(Auswert_Label, 40, K::Label);
    translations_.Register(Feld_Liste, 60, K::ListBox);
    translations_.Register(Melde_Liste, 80, K::ListBox);
    translations_.Register(Status_Liste, 90, K::ListBox);
}

QList<QToolButton*> TAV_HauptFormular::MainToolButtons() const
{
    return {Optionen_Knopf.data(), OxRV_Knopf.data(), OxQM_Knopf.data(),
            ZTauslesen_Knopf.data(), Aktualisieren_Knopf.data(), Abbruch_Knopf.data()};
}

void TAV_HauptFormular::PlaceToolButtons()
{
    // From left to right behind the font button, 2 pixels after it; a hidden
    // button takes no room.
    int x = 0;
    int y = 0;
    int h = 24;
    // Without a font button the row starts at 0,0 with height 24, and each button is at least as
    // wide as the row is high. Example: a font button at x 100, 30 wide, puts the first button at
    // x 132. A hidden button still gets a geometry, but the next button starts at the same x.
    if (tabAus_ && tabAus_->SchriftKnopf) {
        x = tabAus_->SchriftKnopf->x() + tabAus_->SchriftKnopf->width() + 2;
        y = tabAus_->SchriftKnopf->y();
        h = tabAus_->SchriftKnopf->height();
    }
    for (QToolButton* button : MainToolButtons()) {
        if (!button)
            continue;
        button->adjustSize();
        button->setGeometry(x, y, std::max(button->sizeHint().width(), h), h);
        if (!button->isHidden())
            x += button->width();
    }
}

// ---- Language ------------------------------------------------------------------------

void TAV_HauptFormular::InitLanguage()
{
    SetLanguage(platform::UserLanguageAbbreviation());
}

void TAV_HauptFormular::SetLanguage(const QString& abbreviation)
{
    // The previous module reader is released first; it is made again only for a language that
    // needs a module.
    languageReader_.reset();
    language_ = ChooseLanguage(abbreviation);
    SprachDateien_MenuItem->setVisible(ShowLanguageFilesMenuItem());
    InstallQtTranslations(language_.IsGerman());
    // Our stand-ins for the platform's dialogs speak as Qt's own do.
    platform::SetPlatformDialogsGerman(language_.IsGerman());
    // Header captions start from the reset table, so switching languages does not keep the earlier
    // language's captions.
    ResetHeaderKeyTable();

    // The chart options popup on Grafik exists only in German.
    chartPopupEnabled_ = language_.IsGerman();
    Grafik_Schalter->setContextMenuPolicy(chartPopupEnabled_ ? Qt::CustomContextMenu : Qt::NoContextMenu);
    if (!language_.IsGerman()) {
        for (int i = 0; i < HeaderKeyCount; ++i)
            HeaderKeyTable[std::size_t(i)].Caption = HeaderKeyEnglishCaptions[std::size_t(i)];
        ApplyBuiltInTexts(translations_, EnglishTexts_Haupt());
        if (options_)
            ApplyBuiltInTexts(options_->Translations(), EnglishTexts_Optionen());
        if (directorySelection_)
            ApplyBuiltInTexts(directorySelection_->Translations(), EnglishTexts_PfadMaske());
        if (chart_)
            ApplyBuiltInTexts(chart_->Translations(), EnglishTexts_Chart());
        if (preview_)
            ApplyBuiltInTexts(preview_->Translations(), EnglishTexts_Vorschau());
        if (tabAus_)
            SetEnglishTexts(*tabAus_);
    }

    if (language_.NeedsModule()) {
        // The three view buttons are fixed at 36 pixels wide, whatever their translated captions.
        for (QToolButton* b : {E_Schalter.data(), T_Schalter.data(), M_Schalter.data()})
            b->setFixedWidth(36);
        WriteLanguageKeyIfMissing(language_.Abbreviation);
        languageReader_ = std::make_unique<t_ZT_SPR_Auswerten>(t_ZT_SPR_Auswerten::ProgramModulePrefix());
        // The hidden lists are filled with the current captions, messages and status lines so that
        // TranslateForm can replace their items. TakeLanguageLists then copies them back.
        FillLanguageLists();
        const t_ZT_SPR_Auswerten* reader = languageReader_.get();
        TranslateForm(reader, &translations_, language_offsets::MainWindow);
        TakeLanguageLists();
        if (options_)
            TranslateForm(reader, &options_->Translations(), language_offsets::Options);
        if (directorySelection_)
            TranslateForm(reader, &directorySelection_->Translations(), language_offsets::DirectorySelection);
        if (chart_)
            TranslateForm(reader, &chart_->Translations(), language_offsets::Chart);
        if (preview_)
            TranslateForm(reader, &preview_->Translations(), language_offsets::PagePreview);
        if (tabAus_)
            TranslateForm(reader, &tabAus_->Translations(), language_offsets::TableWindow);
    }

    // For every language.
    language_.AuswertCaption = Auswert_Label->text();
    language_.AuswertHint = Auswert_Label->toolTip();
    language_.CounterText = CounterEvaluationText(language_.AuswertCaption, language_.AuswertHint);
    Aktualisieren_Knopf->setToolTip(Update1->text());
    // The version suffix is appended on every call of SetLanguage.
    setWindowTitle(windowTitle() + QStringLiteral(" - v") + ProgramVersionText());
}

void TAV_HauptFormular::FillLanguageLists()
{
    Feld_Liste->clear();
    for (const THeaderKey& key : HeaderKeyTable)
        Feld_Liste->addItem(key.Caption);
    Melde_Liste->clear();
    for (const QString& text : language_.Messages)
        Melde_Liste->addItem(text);
    Status_Liste->clear();
    for (const QString& text : language_.StatusLines)
        Status_Liste->addItem(text);
}

void TAV_HauptFormular::TakeLanguageLists()
{
    // A list whose count differs from the expected number is ignored entirely, and the current
    // texts for it stay as they are.
    if (Feld_Liste->count() == HeaderKeyCount)
        for (int i = 0; i < HeaderKeyCount; ++i)
            HeaderKeyTable[std::size_t(i)].Caption = Feld_Liste->item(i)->text();
    if (Melde_Liste->count() == MainMessageCount)
        for (int i = 0; i < MainMessageCount; ++i)
            language_.Messages[std::size_t(i)] = Melde_Liste->item(i)->text();
    if (Status_Liste->count() == StatusLineCount)
        for (int i = 0; i < StatusLineCount; ++i)
            language_.StatusLines[std::size_t(i)] = Status_Liste->item(i)->text();
}

void TAV_HauptFormular::SprachDateien_MenuItemClick()
{
    // The lists are refilled, so the generator writes the texts now in use.
    FillLanguageLists();
    // The caption's version is appended at start-up, not translated.
    const QString caption = windowTitle();
    const QString suffix = QStringLiteral(" - v") + ProgramVersionText();
    if (caption.endsWith(suffix))
        setWindowTitle(caption.chopped(suffix.size()));
    t_ZT_SPR_Erstellen generator;
    generator.AddForm(&translations_, language_offsets::MainWindow);
    if (options_)
        generator.AddForm(&options_->Translations(), language_offsets::Options);
    if (directorySelection_)
        generator.AddForm(&directorySelection_->Translations(), language_offsets::DirectorySelection);
    if (chart_)
        generator.AddForm(&chart_->Translations(), language_offsets::Chart);
    if (preview_)
        generator.AddForm(&preview_->Translations(), language_offsets::PagePreview);
    if (tabAus_)
        generator.AddForm(&tabAus_->Translations(), language_offsets::TableWindow);
    // The full title comes back before saving; AddForm has already read the trimmed one.
    setWindowTitle(caption);
    generator.Save();
}

void TAV_HauptFormular::Grafik_SchalterContextPopup()
{
    if (!chart_)
        return;
    // No exception may leave a context-menu handler; the panel goes back to
    // the chart window and the dialog is freed whatever happens.
    try {
        std::unique_ptr<TGrfOpt_Form> dialog = std::make_unique<TGrfOpt_Form>(this);
        QWidget* panel = chart_->Panel2;
        QRect room;
        if (panel) {
            // The chart window is never shown, so its layout may never have
            // sized the panel: at least the height its contents ask for.
            const int height = std::max(panel->height(), panel->sizeHint().height());
            // Taller by the panel and 8 pixels; wider too should the panel not fit.
            const int width = std::max(dialog->width(), panel->sizeHint().width() + 16);
            // Example: a dialog 250 wide and a panel hint of 300×200 give width 316, a room 300
            // wide at x 8, and a dialog 208 pixels taller.
            room = QRect(8, dialog->LentPanelTop(), width - 16, height);
            dialog->setFixedSize(width, dialog->height() + height + 8);
        }
        // TLentPanel holds the chart's panel inside the dialog. As a local declared after the
        // dialog, it is destroyed before the dialog, also when an exception is thrown.
        TLentPanel lent(panel, dialog.get(), room);
        const QFont gridFont = tabAus_ && tabAus_->StringGrid1 ? tabAus_->StringGrid1->font() : font();
        dialog->LoadChartOptionsDialog(chartOptions_, gridFont);
        dialog->Execute();
        // The tool bar's switches first, then the dialog's fields win.
        chart_->SaveChartOptions(chartOptions_);
        dialog->StoreChartOptionsDialog(chartOptions_);
        chart_->LoadChartOptions(chartOptions_);
        chart_->Anzeige_Update();
    } catch (...) {
    }
}

// ---- Options and external programs ------------------------------------------------------

void TAV_HauptFormular::Optionen_KnopfClick()
{
    if (!options_)
        return;
    // While state_.Busy the options are refused with a beep.
    if (state_.Busy) {
        platform::Beep();
        return;
    }
    ApplyOptionsResult(options_->Execute(state_.Settings, headTemplate_));
}

void TAV_HauptFormular::ApplyOptionsResult(const TOptionsResult& result)
{
    // A rescan hides the old table. Otherwise the table is rebuilt through Anzeige_Update with
    // Differenzen_Schalter as the sender, which can also change switches: with Alles and Differenz
    // both checked, Alles is unchecked.
    if (!result.Accepted)
        return;
    if (tabAus_)
        tabAus_->SetTableMode(false, state_.Settings.Format, 9);
    if (result.ReloadTemplate)
        headTemplate_.LoadHeadTemplateFile(state_.Settings.KopfDatei);
    if (result.Rescan) {
        ScanArchiveFiles(true);
        HideTable();
    } else {
        Anzeige_Update(Differenzen_Schalter);
    }
}

void TAV_HauptFormular::OxRV_KnopfClick()
{
    programs_.OxRV_KnopfClick();
}

void TAV_HauptFormular::OxQM_KnopfClick()
{
    programs_.OxQM_KnopfClick();
}

void TAV_HauptFormular::ZTauslesen_KnopfClick()
{
    programs_.ZTauslesen_KnopfClick();
}

void TAV_HauptFormular::ConnectHooks()
{
    // QApplication keeps override cursors as a stack, so each "on" must be matched by exactly one
    // "off".
    hooks_.SetHourglass = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    hooks_.SetRunning = [this](bool on) { SetRunning(on); };
    hooks_.ShowStatusMessage = [this](int n) { ShowStatusMessage(n); };
    hooks_.ShowEventHint = [this](const QStringList& lines, int x, int y) { ShowEventHint(lines, x, y); };
    hooks_.HideEventHint = [this] { HideEventHint(); };
    hooks_.SetupTree = [this] { SetupTree(); };
    hooks_.ClearTree = [this] {
        if (baum_)
            baum_->ClearTree();
    };
    hooks_.SetAbortEnabled = [this](bool on) {
        if (Abbruch_Knopf)
            Abbruch_Knopf->setEnabled(on);
    };
    hooks_.ShowTable = [this](bool grid, bool titleMemo) { ShowTable(grid, titleMemo); };
    // The evaluator installs the drawing function through this hook, not the constructor.
    hooks_.InstallTableDrawCell = [this] {
        if (tabAus_ && tabAus_->StringGrid1)
            tabAus_->StringGrid1->OnDrawCell = [this](QPainter& painter, int col, int row, const QRect& rect,
                                                      TGridDrawState drawState) {
                TableDrawCell(painter, col, row, rect, drawState);
            };
    };
    hooks_.UpdateChart = [this] { Grafik_SchalterClick(Grafik_Schalter); };
}

void TAV_HauptFormular::ConnectViewSwitches()
{
    // clicked() comes from the user only: setChecked never runs a handler.
    for (QToolButton* b : {E_Schalter.data(), T_Schalter.data(), M_Schalter.data()})
        connect(b, &QToolButton::clicked, this, [this, b] { Anzeige_Update(b); });
    // Grafik and Linien are bound in FormShow instead.
    for (QCheckBox* c : {ZST_Schalter.data(), Differenzen_Schalter.data(), Zusatz_Schalter.data()})
        connect(c, &QCheckBox::clicked, this, [this, c] { Anzeige_Update(c); });
}

void TAV_HauptFormular::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!firstScanDone_) {
        // The flag is set before the call is queued, so later shows never scan again.
        firstScanDone_ = true;
        // After the window is on the screen, not while it is being shown.
        QMetaObject::invokeMethod(this, [this] { FormShow(); }, Qt::QueuedConnection);
    }
}

void TAV_HauptFormular::FormShow()
{
    resizeBound_ = true;
    // FormResize runs once now, when Panel1 has its real height.
    FormResize();
    // Settings that would be lost at the next reboot: said once, at start,
    // so the user can give the usual place back before anything is saved.
    if (const QString notice = SettingsPlaceNotice(); !notice.isEmpty())
        TellUser(state_, notice, platform::mb::Ok | platform::mb::IconInformation);
    // A false answer from the first scan is handled here: the folder error if there is one, then
    // either an automatic close or a folder choice.
    if (!ScanArchiveFiles(false)) {
        // An archive folder that cannot be read at all is named with the
        // reason, not left for the user to guess from an empty tree.
        if (const int error = platform::DirectoryReadError(state_.Settings.ArchivPfad); error != 0) {
            TellUser(state_,
                     EvaluationText(TEvaluationText::ArchiveFolderUnreadable)
                         .arg(state_.Settings.ArchivPfad, platform::WriteFailureReason(error).Text()),
                     platform::mb::Ok | platform::mb::IconExclamation);
        }
        // In automatic mode the window closes after AutoCloseDelayMs instead of asking for a
        // folder.
        if (state_.AutoMode) {
            autoCloseTimer_ = new QTimer(this);
            autoCloseTimer_->setSingleShot(true);
            connect(autoCloseTimer_, &QTimer::timeout, this, [this] {
                autoCloseTimer_->stop();
                close();
            });
            autoCloseTimer_->start(AutoCloseDelayMs);
        } else {
            ChooseArchiveDirectory();
        }
    }
    // Only now the chart switches get their handler, so the states restored
    // by the settings draw no chart before the first table.
    if (!chartSwitchesBound_) {
        chartSwitchesBound_ = true;
        connect(Grafik_Schalter, &QCheckBox::clicked, this, [this] { Grafik_SchalterClick(Grafik_Schalter); });
        connect(Linien_Schalter, &QCheckBox::clicked, this, [this] { Grafik_SchalterClick(Linien_Schalter); });
    }
}

void TAV_HauptFormular::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (resizeBound_)
        FormResize();
}

void TAV_HauptFormular::FormResize()
{
    // Example: Panel1 600 pixels high gives a chart area 300 pixels high.
    if (Panel4 && Panel1)
        Panel4->setFixedHeight(Panel1->height() / 2);
}

bool TAV_HauptFormular::FormCloseQuery()
{
    // A printout lets messages through between rows, as an evaluation does.
    if (state_.Busy || platform::PrintJobRunning()) {
        // Closing is refused with a beep while state_.Busy or while a print job runs.
        platform::Beep();
        return false;
    }
    return true;
}

void TAV_HauptFormular::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    HideEventHint();
    // The splitter's width as the user left it, before the window is hidden.
    if (Trenner && Trenner->isVisible() && !Trenner->sizes().isEmpty())
        storedTreeWidth_ = Trenner->sizes().constFirst();
    event->accept();
}

void TAV_HauptFormular::FormDestroy()
{
    // Both the destructor and a second call may reach this, and destroyed_ keeps the work to one
    // run.
    if (destroyed_)
        return;
    destroyed_ = true;
    if (autoCloseTimer_)
        autoCloseTimer_->stop();
    // Settings of the session that could not be kept are lost: the user
    // learns it once, with the file and the reason; the program closes all
    // the same.
    const platform::TWriteFailure failure = SaveSettings(state_, CurrentViewState());
    if (failure.Failed())
        ShowFileMessageNr(failure, settings::SaveErrorMessage);

    // Nothing reaches the widgets any more.
    hooks_ = TEvaluationHooks{};
    HideEventHint();
    // The moved controls go with this window's client area, then the windows
    // that lent them (they never delete what they gave away).
    delete centralWidget();
    delete baum_.data();
    delete tabAus_.data();
    delete chart_.data();
    delete preview_.data();
    delete fileSelection_.data();
    delete directorySelection_.data();
    delete options_.data();
    languageReader_.reset();
    delete EventHint.data();
}

// ---- Commands ---------------------------------------------------------------------

void TAV_HauptFormular::Abbruch_KnopfClick()
{
    // While idle the button closes the window. While busy it only raises the abort flag and resets
    // the tree's selection.
    if (!state_.Busy) {
        close();
        return;
    }
    state_.Abort = true;
    if (baum_)
        baum_->ResetSelection();
}

void TAV_HauptFormular::Update1Click()
{
    if (state_.Busy) {
        platform::Beep();
        return;
    }
    // The table is hidden because it belongs to the earlier scan.
    ScanArchiveFiles(true);
    HideTable();
}

void TAV_HauptFormular::Allesffnen1Click()
{
    if (baum_)
        baum_->FullExpand();
}

void TAV_HauptFormular::Allesschliessen1Click()
{
    if (baum_)
        baum_->FullCollapse();
}

void TAV_HauptFormular::SpeedButton1Click()
{
    Hinweis_Panel->hide();
}

void TAV_HauptFormular::ReleaseHint()
{
    decoder_.HideEventHint(hooks_);
    HideEventHint();
}

bool TAV_HauptFormular::ScanArchiveFiles(bool ShowNotFound)
{
    return scanner_->ScanArchiveFiles(ShowNotFound);
}

void TAV_HauptFormular::ChooseArchiveDirectory()
{
    if (state_.Busy) {
        platform::Beep();
        return;
    }
    const auto& dialog = platform::Hooks().DirectoryDialog;
    // When no dialog hook is installed, nothing happens.
    if (!dialog)
        return;
    platform::TDirectoryDialogRequest request;
    request.StartDir = state_.Settings.ArchivPfad;
    QWidget* bar = Optionen_Knopf ? Optionen_Knopf->parentWidget() : nullptr;
    // The dialog is placed at the options button's left edge and 24 pixels below the tool bar.
    // Example: window at (100, 50), bar at (0, 0) and 30 high, button at x 140 give left 240 and
    // top 104.
    request.Left = x() + (bar ? bar->x() : 0) + (Optionen_Knopf ? Optionen_Knopf->x() : 0);
    request.Top = y() + 24 + (bar ? bar->y() + bar->height() : 0);
    const platform::TDirectoryDialogAnswer answer = dialog(request);
    if (!answer.Accepted)
        return;
    // The folder is stored with a trailing separator before the rescan.
    state_.Settings.ArchivPfad = WithTrailingSlash(answer.Directory);
    ScanArchiveFiles(true);
    HideTable();
}

void TAV_HauptFormular::HideTable()
{
    if (!tabAus_)
        return;
    if (tabAus_->StringGrid1)
        tabAus_->StringGrid1->hide();
    if (tabAus_->Memo1)
        tabAus_->Memo1->hide();
    if (Panel4)
        Panel4->hide();
    SyncChartControls();
    tabAus_->SetEvaluationLabel(QString());
}

// ---- Hooks ------------------------------------------------------------------------

void TAV_HauptFormular::SetRunning(bool on)
{
    // While running, options, update, tree and bottom bar are disabled and only Abbruch is
    // enabled; stopping reverses each.
    if (Optionen_Knopf)
        Optionen_Knopf->setEnabled(!on);
    if (Aktualisieren_Knopf)
        Aktualisieren_Knopf->setEnabled(!on);
    if (Abbruch_Knopf)
        Abbruch_Knopf->setEnabled(on);
    if (Panel2)
        Panel2->setEnabled(!on);
    if (Panel3)
        Panel3->setEnabled(!on);
}

void TAV_HauptFormular::ShowStatusMessage(int n)
{
    if (!Status_Box || !Status_Label)
        return;
    QWidget* tree = baum_ ? static_cast<QWidget*>(baum_->VST.data()) : nullptr;
    // Index 0 and any index outside the status line table hide the line and restore the tree's
    // cursor.
    if (n <= 0 || n >= StatusLineCount) {
        Status_Box->hide();
        if (tree)
            tree->unsetCursor();
        return;
    }
    Status_Label->setText(language_.StatusLines[std::size_t(n)]);
    const bool link = n == 1;
    Status_Label->setProperty("link", link);
    Status_Label->setStyleSheet(link ? QStringLiteral("color: #0000ff;") : QStringLiteral("color: #000000;"));
    Status_Label->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (tree) {
        if (link)
            tree->setCursor(Qt::ForbiddenCursor);
        else
            tree->unsetCursor();
    }
    Status_Box->show();
}

bool TAV_HauptFormular::eventFilter(QObject* watched, QEvent* event)
{
    // The event type first: while the label is being destroyed it still sends
    // events through this filter, and reading the QPointer then would cast an
    // object that is no longer a QLabel.
    if (event->type() == QEvent::MouseButtonRelease && watched == Status_Label
        && Status_Label->property("link").toBool()) {
        ChooseArchiveDirectory();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TAV_HauptFormular::ShowTable(bool grid, bool titleMemo)
{
    if (!tabAus_)
        return;
    if (tabAus_->StringGrid1)
        tabAus_->StringGrid1->setVisible(grid);
    if (tabAus_->Memo1)
        tabAus_->Memo1->setVisible(titleMemo);
    // Without a grid there is no chart either; showing the grid leaves the chart as it is.
    if (!grid && Panel4) {
        Panel4->hide();
        SyncChartControls();
    }
}

void TAV_HauptFormular::ShowEventHint(const QStringList& lines, int x, int y)
{
    if (!EventHint || !tabAus_ || !tabAus_->StringGrid1)
        return;
    platform::TStringGridView* grid = tabAus_->StringGrid1;
    // Below and right of the click, so the clicked cell stays readable; as
    // wide as the widest line and as high as the lines, with a small border.
    EventHint->SetLines(lines);
    EventHint->setGeometry(QRect(grid->viewport()->mapToGlobal(QPoint(x + 6, y + 20)),
                                 platform::THintWindow::SizeFor(lines, EventHint->font())));
    EventHint->show();
    // Leaving the table releases the hint: it describes a cell of this table only.
    grid->OnExit = [this] { ReleaseHint(); };
}

void TAV_HauptFormular::HideEventHint()
{
    if (EventHint)
        EventHint->hide();
}

void TAV_HauptFormular::SetupTree()
{
    if (!baum_)
        return;
    // The tree is armed and set to keep single children before Setup builds it.
    baum_->SetSetupArmed(true);
    baum_->SetKeepSingleChildren(true);
    baum_->Setup(
        4, true, evaluator_->Selection, 6,
        [this](uint8_t level, const QString& node, const QString& parentText, const QString& grandParent,
               const QString& rows) {
            // FillView runs before each FillTable, so the evaluator reads the switches as they
            // stand at that moment.
            FillView();
            evaluator_->FillTable(level, node, parentText, grandParent, rows);
        },
        [this](uint8_t level, const QString& t1, const QString& t2, const QString& t3, QStringList& names,
               QStringList& rows) { scanner_->Levels().TreeLevelProvider(level, t1, t2, t3, names, rows); });
    // With FirstFile set, the Anzeige_Update that follows settles the switches and the view
    // without asking the tree to report again.
    evaluator_->FirstFile = true;
    Anzeige_Update(Differenzen_Schalter);
}

// ---- View states --------------------------------------------------------------------

TViewState TAV_HauptFormular::CurrentViewState() const
{
    TViewState view;
    if (Konvert_Schalter)
        view.Konvert = Konvert_Schalter->isChecked();
    view.Grafik = Grafik_Schalter && Grafik_Schalter->isChecked();
    view.Linien = Linien_Schalter && Linien_Schalter->isChecked();
    view.ZST = ZST_Schalter && ZST_Schalter->isChecked();
    view.Differenz = Differenzen_Schalter && Differenzen_Schalter->isChecked();
    view.Zusatz = Zusatz_Schalter && Zusatz_Schalter->isChecked();
    // A missing Zusatz switch counts as enabled.
    view.ZusatzEnabled = !Zusatz_Schalter || Zusatz_Schalter->isEnabled();
    // The live splitter width wins while the splitter is visible; otherwise the last stored width
    // is used.
    view.Breite1 = storedTreeWidth_;
    if (Trenner && Trenner->isVisible() && !Trenner->sizes().isEmpty())
        view.Breite1 = Trenner->sizes().constFirst();
    view.Zeit = ViewMode();
    view.FontName = tableParams_.SchriftName;
    view.FontSize = tableParams_.SchriftGroesse;
    if (evaluator_)
        view.Selektion = evaluator_->Selection;
    return view;
}

void TAV_HauptFormular::ApplyViewState(const TViewState& view)
{
    // setChecked runs no click handler: loading starts no rebuild.
    Konvert_Schalter->setChecked(view.Konvert);
    state_.Konvert = view.Konvert;
    Grafik_Schalter->setChecked(view.Grafik);
    Linien_Schalter->setChecked(view.Linien);
    ZST_Schalter->setChecked(view.ZST);
    Differenzen_Schalter->setChecked(view.Differenz);
    Zusatz_Schalter->setChecked(view.Zusatz);
    Zusatz_Schalter->setEnabled(view.ZusatzEnabled);
    // Zeit 1 checks Tag, 2 checks Mon, and any other value checks Alle.
    switch (view.Zeit) {
    case 1: T_Schalter->setChecked(true); break;
    case 2: M_Schalter->setChecked(true); break;
    default: E_Schalter->setChecked(true); break;
    }
    // The tree width is raised to at least settings::SplitterMinimum, and the right pane gets the
    // rest but at least 100 pixels. Example: an 800-pixel window with a stored width of 250 gives
    // 250 and 550.
    storedTreeWidth_ = std::max(settings::SplitterMinimum, view.Breite1);
    Trenner->setSizes({storedTreeWidth_, std::max(100, width() - storedTreeWidth_)});
}

uint8_t TAV_HauptFormular::ViewMode() const
{
    // The values are 0 for Alle, 1 for Tag and 2 for Mon, the same numbers ApplyViewState reads
    // back.
    if (M_Schalter && M_Schalter->isChecked())
        return 2;
    if (T_Schalter && T_Schalter->isChecked())
        return 1;
    return 0;
}

void TAV_HauptFormular::FillView()
{
    TEvaluationView& view = evaluator_->View();
    view.ViewMode = ViewMode();
    view.Differenz = Differenzen_Schalter->isChecked();
    view.Zaehler = ZST_Schalter->isChecked();
    view.Alles = Zusatz_Schalter->isChecked();
    view.Grafik = Grafik_Schalter->isChecked();
    view.ZeitCaption = Zeit_Label->text();
    view.DifferenzCaption = Differenzen_Schalter->text();
    // The hidden conversion switch is copied into state_ along with the view fields.
    state_.Konvert = Konvert_Schalter->isChecked();
}

void TAV_HauptFormular::ReselectTree()
{
    if (baum_)
        baum_->ReportSelection();
}

// ---- View switches --------------------------------------------------------------------

void TAV_HauptFormular::Anzeige_Update(QObject* Sender)
{
    // Example: the user checks Alles while Differenz is checked. Zähler is checked, then Differenz
    // is unchecked, and Zähler stays disabled while Alles is on. Example: the user unchecks
    // Differenz while Zähler is off, and the third rule checks Zähler again, so a click never
    // leaves both off.
    QCheckBox* alles = Zusatz_Schalter;
    QCheckBox* zaehler = ZST_Schalter;
    QCheckBox* differenz = Differenzen_Schalter;

    // Rules in this order, each on the states as they stand.
    if (alles->isChecked()) {
        if (Sender == alles)
            zaehler->setChecked(true);
        else if (Sender == zaehler && !zaehler->isChecked())
            alles->setChecked(false);
    }
    if (alles->isChecked() && differenz->isChecked()) {
        if (Sender == alles)
            differenz->setChecked(false);
        else if (Sender == differenz)
            alles->setChecked(false);
    }
    if (!zaehler->isChecked() && !differenz->isChecked()) {
        if (Sender == differenz)
            zaehler->setChecked(true);
        else if (Sender == zaehler)
            differenz->setChecked(true);
    }
    zaehler->setEnabled(!alles->isChecked());

    FillView();
    UpdatePeriodEnd();
    // The tree reports its selection only after the first file has been evaluated; before that the
    // new states are only stored.
    if (!evaluator_->FirstFile)
        ReselectTree();
}

void TAV_HauptFormular::UpdatePeriodEnd()
{
    const TEvaluationView& view = evaluator_->View();
    // Dates are counted in days. Without Differenz the end is one second before the next midnight;
    // with it, the next midnight itself. Example: an end of day D at 0:00 gives D + 1 − 1/86400,
    // or D + 1.
    evaluator_->PeriodEffectiveEnd =
        view.PeriodEnd + 1.0 - (Differenzen_Schalter->isChecked() ? 0.0 : 1.0 / 86400.0);
}

void TAV_HauptFormular::PeriodChanged(uint16_t FromDay, uint16_t FromMonth, uint16_t FromYear, uint16_t ToDay,
                                      uint16_t ToMonth, uint16_t ToYear)
{
    const double newStart = platform::EncodeDate(FromYear, FromMonth, FromDay);
    const double newEnd = platform::EncodeDate(ToYear, ToMonth, ToDay);
    TEvaluationView& view = evaluator_->View();
    // Only whole days are compared, so a report of the same days with another time part is
    // ignored.
    if (std::floor(newStart) == std::floor(view.PeriodStart) && std::floor(newEnd) == std::floor(view.PeriodEnd))
        return;
    view.PeriodStart = newStart;
    view.PeriodEnd = newEnd;
    // -1 means no day-begin offset. Any other value is added to both bounds before the effective
    // end is worked out from them.
    if (evaluator_->DayBegin != -1.0) {
        view.PeriodStart += evaluator_->DayBegin;
        view.PeriodEnd += evaluator_->DayBegin;
    }
    UpdatePeriodEnd();
    FillView();
    ReselectTree();
}

void TAV_HauptFormular::Grafik_SchalterClick(QObject* Sender)
{
    // Checking Linien turns Grafik on as well; unchecking Grafik leaves Linien as it is.
    if (Sender == Linien_Schalter && Linien_Schalter->isChecked() && !Grafik_Schalter->isChecked())
        Grafik_Schalter->setChecked(true);

    platform::TStringGridView* view = tabAus_ ? tabAus_->StringGrid1.data() : nullptr;
    const bool gridShown = view && !view->isHidden();
    bool show = false;
    if (Grafik_Schalter->isChecked() && gridShown) {
        platform::TStringGridModel& grid = tabAus_->Model().Grid();
        // The chart needs at least two rows below the fixed ones, and a selection of a single cell
        // is first widened to the whole grid.
        if (grid.RowCount() - grid.FixedRows() >= 2) {
            const TGridRect sel = grid.Selection();
            if (sel.Left == sel.Right && sel.Top == sel.Bottom)
                GridSelectAll(grid);
            // PrepareChart as written here always answers true, so a shown grid with enough rows
            // and Grafik checked shows the chart.
            show = PrepareChart();
        }
    }
    if (Panel4)
        Panel4->setVisible(show);
    if (show)
        tabAus_->Diagramm_KnopfClick();

    if (view) {
        // The mouse-up handler is bound only while the grid is shown, and removed otherwise.
        if (gridShown)
            view->OnMouseUp = [this](const TGridMouseEvent& event) { TableMouseUp(event); };
        else
            view->OnMouseUp = nullptr;
    }
    SyncChartControls();
}

void TAV_HauptFormular::SyncChartControls()
{
    if (!chart_ || !Panel4)
        return;
    const bool shown = !Panel4->isHidden();
    for (QWidget* w : {static_cast<QWidget*>(chart_->Diagramm.data()), static_cast<QWidget*>(chart_->Drucken_Knopf.data()),
                       static_cast<QWidget*>(chart_->SpeedButton5.data())})
        if (w)
            w->setVisible(shown);
}

bool TAV_HauptFormular::PrepareChart()
{
    const TGridRect sel = tabAus_->Model().Grid().Selection();
    // Only a selection of more than one cell changes the options; a single-cell selection leaves
    // the options and the chart as they are.
    if (sel.Bottom > sel.Top || sel.Right > sel.Left) {
        if (Linien_Schalter->isChecked()) {
            chartOptions_.SeriesStyle = 5;
            chartOptions_.View3D = false;
            // With lines the left axis scales automatically only when the selection holds
            // differing values.
            chartOptions_.LeftAxisAuto = SelectionHasDistinctCells();
        } else {
            chartOptions_.SeriesStyle = 0;
            chartOptions_.View3D = true;
            chartOptions_.LeftAxisAuto = true;
        }
        if (chart_)
            chart_->LoadChartOptions(chartOptions_);
    }
    return true;
}

bool TAV_HauptFormular::SelectionHasDistinctCells() const
{
    const platform::TStringGridModel& grid = tabAus_->Model().Grid();
    const TGridRect sel = grid.Selection();
    const int l = uint16_t(sel.Left);
    const int r = uint16_t(sel.Right);
    const int t = uint16_t(sel.Top);
    const int b = uint16_t(sel.Bottom);
    if (b == t && r == l)
        return false;
    // When the selection spans several rows, its first row is left out, and the same goes for
    // columns; each remaining cell is compared with the top-left cell. Example: columns 1–3 and
    // rows 2–5 compare columns 2–3 of rows 3–5 with cell (1, 2). A single row 2 across columns 1–3
    // compares columns 2–3 of that row.
    const int firstRow = b > t ? t + 1 : t;
    const int firstCol = r > l ? l + 1 : l;
    const QString reference = grid.Cell(l, t);
    for (int c = firstCol; c <= r; ++c)
        for (int row = firstRow; row <= b; ++row)
            if (grid.Cell(c, row) != reference)
                return true;
    return false;
}

// ---- Table interaction -----------------------------------------------------------------

void TAV_HauptFormular::TableDrawCell(QPainter& painter, int ACol, int ARow, const QRect& Rect,
                                      TGridDrawState State)
{
    const TTableModel& model = tabAus_->Model();
    const platform::TStringGridModel& grid = model.Grid();
    const bool fixed = ARow < grid.FixedRows() || ACol < grid.FixedCols();
    platform::TColor color = model.GridColor;
    // A "1" in column 0 of a data row marks a special event, and the row is drawn yellow even
    // inside the selection. Other data rows alternate, with even rows grey unless they are
    // selected, focused or fixed.
    if (!fixed && grid.Cell(0, ARow) == QLatin1String("1")) {
        // A special event stays yellow also inside the selection.
        color = SpecialEventColor;
        State.Selected = false;
    }
    else if (!State.Selected && !State.Focused && !State.Fixed && ARow % 2 == 0)
        color = EvenRowColor;
    // The sort column's header cells stay bold through every repaint.
    const TFontStyles style = ARow < grid.FixedRows() && ACol == model.SortColumn ? TFontStyles(fsBold) : 0;
    // The table window draws the cell with the colour, state and font style chosen here.
    tabAus_->DrawSortHeader(painter, Rect, ARow, ACol, color, State, style);
}

void TAV_HauptFormular::TableMouseUp(const TGridMouseEvent& event)
{
    platform::TStringGridModel& grid = tabAus_->Model().Grid();
    // A release over a fixed row is a header click (column sort).
    if (event.Row >= 0 && event.Row < grid.FixedRows()) {
        tabAus_->StringGrid1MouseUp(event);
        return;
    }
    const TGridRect sel = grid.Selection();
    // A single selected cell is a cell click for the decoder. The evaluator supplies the status
    // column, the name row and a lookup from a header to its value name.
    if (sel.Left == sel.Right && sel.Top == sel.Bottom) {
        TCellClickContext context;
        context.StatusColumn = evaluator_->StatusColumn;
        context.NameRow = evaluator_->NameRow();
        context.ValueNameOf = [this](const QString& header) { return evaluator_->ValueNameOf(header); };
        context.RVDevice = state_.RVDevice;
        // A decoded status is read in the cell: its column grows to show it
        // whole (a code turned back stays in the width it has).
        if (decoder_.TableCellClick(grid, sel.Left, sel.Top, event.X, event.Y, context, hooks_)
            == TCellClickResult::Decoded)
            tabAus_->Model().WidenColumnFor(sel.Left, grid.CellView(sel.Left, sel.Top).size());
        return;
    }
    // A range selection updates the chart when Grafik is on. When Zähler is on and the grid is
    // shown, it also shows the counter difference of the selected rows.
    if (Grafik_Schalter->isChecked() && PrepareChart())
        tabAus_->StringGrid1MouseUp(event);
    if (ZST_Schalter->isChecked() && tabAus_->StringGrid1 && !tabAus_->StringGrid1->isHidden())
        evaluator_->ShowCounterDifference(sel.Top, sel.Bottom);
}

void TAV_HauptFormular::TableSelectAll()
{
    platform::TStringGridModel& grid = tabAus_->Model().Grid();
    GridSelectAll(grid);
    // The view is refreshed from the model before the chart reads the new selection.
    if (tabAus_->StringGrid1)
        tabAus_->StringGrid1->UpdateFromModel();
    Grafik_SchalterClick(Grafik_Schalter);
    if (ZST_Schalter->isChecked() && tabAus_->StringGrid1 && !tabAus_->StringGrid1->isHidden()) {
        const TGridRect sel = grid.Selection();
        evaluator_->ShowCounterDifference(sel.Top, sel.Bottom);
    }
}
