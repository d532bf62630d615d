/*
 * Builds a chart from the selected cells of a string grid, shows it in a plot widget, and offers a
 * tool bar for switches, series style, zoom, pan, 3-D depth and label rotation, plus printing,
 * preview, metafile saving and clipboard copies. ShowChartForGrid records the grid and its
 * selection, then BuildChart runs the builder over the cells and applies titles, look, axes, depth
 * and style to the shared model_, which the plot widget draws. Later tool bar handlers change
 * model_ directly and only refresh or rebuild the plot. Option records come in through
 * LoadChartOptions and go out through SaveChartOptions or Options. Every output path draws the
 * same model_ through DrawChart, scaled to its device.
 */
#include "output/forms/ZT_Chart.h"
#include "output/forms/ChildWindow.h"

#include "base/ZT_Meld.h"
#include "output/GridSelection.h"
#include "output/forms/ZT_Vorschau.h"
#include "platform/Hooks.h"
#include "platform/Printer.h"
#include "platform/WindowsMetafile.h"

#include <QApplication>
#include <QBuffer>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QSvgGenerator>
#include <QVBoxLayout>

using namespace chart;

// Set at the end of the constructor and reset to null by the destructor only while it still points
// to that window, so users of it must check for null.
TZT_Chart* ZT_Chart = nullptr;

namespace {

// Glyphs of our own for the tool bar buttons, drawn on 16 x 16 pixels.
QIcon Glyph(int kind)
{
    // The transparent fill means only the drawn shapes show over the button's own background.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // Without antialiasing the bar and rectangle glyphs stay on whole pixels; the round glyphs
    // switch it on again in their own cases.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor a(0, 0, 160), b(0, 160, 0);
    p.setPen(Qt::NoPen);
    // Any kind outside 0 to 13 falls to the default case and yields an empty, transparent icon.
    switch (kind) {
    case 0: // bars
        p.fillRect(2, 8, 3, 7, a);
        p.fillRect(6, 4, 3, 11, b);
        p.fillRect(10, 6, 3, 9, a);
        break;
    case 1: // horizontal bars
        p.fillRect(1, 2, 8, 3, a);
        p.fillRect(1, 6, 13, 3, b);
        p.fillRect(1, 10, 10, 3, a);
        break;
    case 2: // area
        p.setBrush(a);
        p.drawPolygon(QPolygon({QPoint(1, 15), QPoint(1, 9), QPoint(5, 5), QPoint(9, 8), QPoint(14, 2), QPoint(14, 15)}));
        break;
    case 3: // step area
        p.setBrush(a);
        p.drawPolygon(QPolygon({QPoint(1, 15), QPoint(1, 10), QPoint(5, 10), QPoint(5, 5), QPoint(10, 5), QPoint(10, 8),
                                QPoint(14, 8), QPoint(14, 15)}));
        break;
    case 4: // line
        p.setPen(QPen(a, 2));
        p.drawPolyline(QPolygon({QPoint(1, 12), QPoint(5, 5), QPoint(9, 10), QPoint(14, 3)}));
        break;
    case 5: // step line
        p.setPen(QPen(a, 2));
        p.drawPolyline(QPolygon({QPoint(1, 12), QPoint(5, 12), QPoint(5, 5), QPoint(10, 5), QPoint(10, 10), QPoint(14, 10)}));
        break;
    case 6: // pie
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(a);
        // Qt pie angles count sixteenths of a degree, so the two slices cover 220 and 140 degrees,
        // together the full 360.
        p.drawPie(QRectF(1, 1, 14, 14), 0, 220 * 16);
        p.setBrush(b);
        p.drawPie(QRectF(1, 1, 14, 14), 220 * 16, 140 * 16);
        break;
    // The three share one magnifier: kind 7 adds a horizontal and a vertical stroke, kind 8 only
    // the horizontal one, and kind 9 writes a "1" in the lens instead.
    case 7: // zoom in, zoom out, reset
    case 8:
    case 9: {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(Qt::black, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.drawLine(QPointF(9, 9), QPointF(14.5, 14.5));
        if (kind != 9)
            p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
        if (kind == 7)
            p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
        if (kind == 9)
            p.drawText(QRectF(1.5, 1.5, 9, 9), Qt::AlignCenter, QStringLiteral("1"));
        break;
    }
    case 10: // print
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 5);
        p.setBrush(QColor(190, 190, 190));
        p.drawRect(1, 6, 14, 6);
        p.setBrush(Qt::white);
        p.drawRect(4, 10, 8, 5);
        break;
    case 11: // copy
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 8, 10);
        p.drawRect(6, 5, 8, 10);
        break;
    case 12: // preview
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(2, 1, 10, 14);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawEllipse(QRectF(6, 7, 6, 6));
        p.drawLine(QPointF(11, 12), QPointF(15, 15));
        break;
    case 13: // save
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(0, 0, 160));
        p.drawRect(1, 1, 14, 14);
        p.setBrush(Qt::white);
        p.drawRect(4, 1, 8, 5);
        p.drawRect(3, 9, 10, 6);
        break;
    default:
        break;
    }
    // Painting must end before the pixmap becomes the icon, since the pixmap is still the
    // painter's device until then.
    p.end();
    return QIcon(pm);
}

// Gives the button a parent, object name, hint and glyph; only the style buttons pass checkable as
// true, which lets the exclusive group keep one of them pressed.
QToolButton* MakeButton(QWidget* parent, const char* name, const QString& hint, int glyph, bool checkable = false)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(Glyph(glyph));
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    return b;
}

QCheckBox* MakeSwitch(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setToolTip(hint);
    return c;
}

// The pictures of the rotation image, one per rotation state: the letters
// "AB" across, turned up (90) or down (270).
QPixmap RotationPicture(int rotation, const QColor& back)
{
    // State 0 is a 20 x 8 landscape picture; any other state gets an 8 x 20 portrait one, so the
    // quarter-turned letters fit.
    const QSize size = rotation == 0 ? QSize(20, 8) : QSize(8, 20);
    QPixmap pm(size);
    pm.fill(back);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    // Two letter shapes of our own, drawn as strokes in a 20 x 8 box.
    auto letters = [&p] {
        p.drawPolyline(QPolygon({QPoint(1, 7), QPoint(4, 0), QPoint(7, 7)}));
        p.drawLine(2, 4, 6, 4);
        p.drawPolyline(QPolygon({QPoint(11, 7), QPoint(11, 0), QPoint(15, 0), QPoint(16, 1), QPoint(16, 2), QPoint(15, 3),
                                 QPoint(11, 3), QPoint(16, 4), QPoint(16, 6), QPoint(15, 7), QPoint(11, 7)}));
    };
    // With the translation applied after the rotation, a letter point (x, y) lands at (y, 20 - x)
    // for state 1 and at (8 - y, x) for state 2; for example (20, 0) goes to (0, 0) in state 1, so
    // the text reads upward in the first and downward in the second.
    if (rotation == 1) {
        p.translate(0, 20);
        p.rotate(-90);
    } else if (rotation == 2) {
        p.translate(8, 0);
        p.rotate(90);
    }
    letters();
    p.end();
    return pm;
}

// Depth of the 3-D effect until the user moves the depth bar, even though that bar itself starts
// at 15.
constexpr int DefaultDepthPercent = 20;

} // namespace

TZT_Chart::TZT_Chart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZT_Chart"));
    setWindowTitle(QStringLiteral("Windows - Diagrammausgabe"));
    CreateChildWindowParams(*this);
    ApplyChildWindowStyle(*this);
    // The whole width of the screen and its height less 28 pixels.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        resize(area.width(), std::max(200, area.height() - 28));
    }
    // loaded_ must hold the defaults before BuildToolBar, which sets its first switch states from
    // it; the builder keeps copies and then has label lines, rotation, label columns and point
    // labels reset.
    DefaultChartOptions(loaded_);
    builder_.LoadOptionCopies(loaded_);
    builder_.LabelLines = 0;
    builder_.LabelRotation = 0;
    builder_.LabelColumnUsed.fill(true);
    builder_.ClearPointLabels();
    model_.Bottom.MinorTicks = true;
    model_.Depth3DPercent = DefaultDepthPercent;

    // The tool bar goes on top and the plot below with stretch 1, so the plot takes all spare
    // height.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    BuildToolBar();
    layout->addWidget(Panel2);

    Diagramm = new platform::TChartPlot(this);
    Diagramm->setObjectName(QStringLiteral("Diagramm"));
    Diagramm->setToolTip(QStringLiteral("Ausschnitt ändern mit linker, Verschieben mit rechter Maustaste."));
    Diagramm->SetModel(&model_);
    Diagramm->setMinimumSize(120, 80);
    layout->addWidget(Diagramm, 1);
    // A zoom or pan made with the mouse enables the reset button; the check covers a button that
    // no longer exists.
    connect(Diagramm, &platform::TChartPlot::ViewChanged, this, [this] {
        if (ZoomAus_Knopf)
            ZoomAus_Knopf->setEnabled(true);
    });

    // Translatable controls with their tags (offset 20300 of the chart window).
    using K = platform::TTranslatableKind;
    // Each control gets a distinct tag from 1 to 24; the kind tells the translation which text of
    // the control to replace.
    translations_.Register(Drucken_Knopf, 1, K::SpeedButton);
    translations_.Register(SpeedButton5, 2, K::SpeedButton);
    translations_.Register(ZoomIn_Knopf, 3, K::SpeedButton);
    translations_.Register(ZoomOut_Knopf, 4, K::SpeedButton);
    translations_.Register(ZoomAus_Knopf, 5, K::SpeedButton);
    translations_.Register(Label_3d, 6, K::Label);
    translations_.Register(dreiD_Schalter, 7, K::CheckBox);
    translations_.Register(Legende1_Schalter, 8, K::CheckBox);
    translations_.Register(Legende2_Schalter, 9, K::CheckBox);
    translations_.Register(Werte_Schalter, 10, K::CheckBox);
    translations_.Register(Titel_Schalter, 11, K::CheckBox);
    translations_.Register(HilfsLinien_Schalter, 12, K::CheckBox);
    translations_.Register(Einheit_Schalter, 13, K::CheckBox);
    translations_.Register(Dreh_Label, 14, K::Label);
    translations_.Register(Balken_Knopf, 15, K::SpeedButton);
    translations_.Register(QuerBalken_Knopf, 16, K::SpeedButton);
    translations_.Register(Flaechen_Knopf, 17, K::SpeedButton);
    translations_.Register(StufenFlaechen_Knopf, 18, K::SpeedButton);
    translations_.Register(Linien_Knopf, 19, K::SpeedButton);
    translations_.Register(Stufen_Knopf, 20, K::SpeedButton);
    translations_.Register(Torte_Knopf, 21, K::SpeedButton);
    translations_.Register(Vorschau_Knopf, 22, K::SpeedButton);
    translations_.Register(Speichern_Knopf, 23, K::SpeedButton);
    translations_.Register(Diagramm, 24, K::Chart);

    // Needs the rotation widgets from BuildToolBar; ApplyLabelHints copies the hints of the hidden
    // labels onto the spinner, the depth bar and the rotation image.
    ShowRotation();
    ApplyLabelHints();
    ZT_Chart = this;
}

// Leaves the global alone when a later window has replaced it.
TZT_Chart::~TZT_Chart()
{
    if (ZT_Chart == this)
        ZT_Chart = nullptr;
}

// Creates the controls, adds them to the bar in the order listed, connects their signals and
// finally sets the first switch states; the whole panel stays disabled until ShowChartForGrid has
// a valid selection.
void TZT_Chart::BuildToolBar()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // The filter catches the panel's Show event so that translated hints are copied again.
    Panel2->installEventFilter(this);
    auto* bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);

    ZoomIn_Knopf = MakeButton(Panel2, "ZoomIn_Knopf", QStringLiteral("Vergrößern der Anzeige."), 7);
    ZoomOut_Knopf = MakeButton(Panel2, "ZoomOut_Knopf", QStringLiteral("Verkleinern der Anzeige"), 8);
    ZoomAus_Knopf = MakeButton(Panel2, "ZoomAus_Knopf", QStringLiteral("Zurücksetzen der Anzeige"), 9);
    Verschieben_Knopf = new platform::TDirectionSpinner(Panel2);
    Verschieben_Knopf->setObjectName(QStringLiteral("Verschieben_Knopf"));
    dreiD_Schalter = MakeSwitch(Panel2, "dreiD_Schalter", QStringLiteral("3&D"),
                                QStringLiteral("Aktivierung der 3D-Darstellung"));
    // Range 1 to 100 percent with steps of 5 per page.
    ScrollBar2 = new QScrollBar(Qt::Horizontal, Panel2);
    ScrollBar2->setObjectName(QStringLiteral("ScrollBar2"));
    ScrollBar2->setRange(1, 100);
    ScrollBar2->setValue(15);
    ScrollBar2->setPageStep(5);
    ScrollBar2->setFixedWidth(80);
    Legende1_Schalter = MakeSwitch(Panel2, "Legende1_Schalter", QStringLiteral("L.1"),
                                   QStringLiteral("Aktivierung des ersten Teils der Legende für die Messpunkte."));
    Legende2_Schalter = MakeSwitch(Panel2, "Legende2_Schalter", QStringLiteral("L.2"),
                                   QStringLiteral("Aktivierung des zweiten Teils der Legende für die Messpunkte."));
    Werte_Schalter = MakeSwitch(Panel2, "Werte_Schalter", QStringLiteral("M."),
                                QStringLiteral("Aktivierung der Marker (Messpunkt-Beschriftungen)."));
    Titel_Schalter = MakeSwitch(Panel2, "Titel_Schalter", QStringLiteral("T."), QStringLiteral("Aktivierung der Überschriften."));
    HilfsLinien_Schalter = MakeSwitch(Panel2, "HilfsLinien_Schalter", QStringLiteral("H."),
                                      QStringLiteral("Aktivierung der Hilfslinien"));
    Einheit_Schalter = MakeSwitch(Panel2, "Einheit_Schalter", QStringLiteral("E."),
                                  QStringLiteral("Aktivieren der Y-Achsen-Einheit"));
    Dreh_Panel = new QWidget(Panel2);
    Dreh_Panel->setObjectName(QStringLiteral("Dreh_Panel"));
    Dreh_Image = new QLabel(Dreh_Panel);
    Dreh_Image->setObjectName(QStringLiteral("Dreh_Image"));
    // A label has no click signal, so releases on it are handled in eventFilter.
    Dreh_Image->installEventFilter(this);
    Dreh_Image->setCursor(Qt::PointingHandCursor);

    Balken_Knopf = MakeButton(Panel2, "Balken_Knopf", QStringLiteral("Umschalten auf Balkendarstellung."), 0, true);
    QuerBalken_Knopf = MakeButton(Panel2, "QuerBalken_Knopf", QStringLiteral("Umschalten auf Querbalkendarstellung."), 1, true);
    Flaechen_Knopf = MakeButton(Panel2, "Flaechen_Knopf", QStringLiteral("Umschalten auf Flächendarstellung."), 2, true);
    StufenFlaechen_Knopf = MakeButton(Panel2, "StufenFlaechen_Knopf",
                                      QStringLiteral("Umschalten auf Stufenflächendarstellung."), 3, true);
    Linien_Knopf = MakeButton(Panel2, "Linien_Knopf", QStringLiteral("Umschalten auf Liniendarstellung."), 4, true);
    Stufen_Knopf = MakeButton(Panel2, "Stufen_Knopf", QStringLiteral("Umschalten auf Stufendarstellung."), 5, true);
    Torte_Knopf = MakeButton(Panel2, "Torte_Knopf", QStringLiteral("Umschalten auf Tortengrafik."), 6, true);
    styleGroup_ = new QButtonGroup(this);
    styleGroup_->setExclusive(true);
    const std::pair<QToolButton*, int> styles[] = {{Balken_Knopf, 3}, {QuerBalken_Knopf, 4}, {Flaechen_Knopf, 1},
                                                   {StufenFlaechen_Knopf, 2}, {Linien_Knopf, 5}, {Stufen_Knopf, 6},
                                                   {Torte_Knopf, 7}};
    for (const auto& [button, style] : styles)
        styleGroup_->addButton(button, style);

    Drucken_Knopf = MakeButton(Panel2, "Drucken_Knopf", QStringLiteral("Ausgabe des Diagramms auf den aktuellen Drucker."), 10);
    Vorschau_Knopf = MakeButton(Panel2, "Vorschau_Knopf", QStringLiteral("Seiteansicht für die angezeigte Grafik"), 12);
    Speichern_Knopf = MakeButton(Panel2, "Speichern_Knopf",
                                 QStringLiteral("Speichern des Diagramms in eine Grafik-Metadatei."), 13);
    SpeedButton5 = MakeButton(Panel2, "SpeedButton5", QStringLiteral("Kopieren des Diagramms in die Zwischenablage."), 11);

    // Label_3d and Dreh_Label are never shown; they only carry texts the translation replaces.
    // Label_3d's text becomes the depth bar hint and its tooltip the spinner hint, Dreh_Label's
    // tooltip the rotation image hint.
    Label_3d = new QLabel(QStringLiteral("Einstellen des 3D-Effektes."), Panel2);
    Label_3d->setObjectName(QStringLiteral("Label_3d"));
    Label_3d->setToolTip(QStringLiteral("Diagramm verschieben"));
    Label_3d->hide();
    Dreh_Label = new QLabel(Panel2);
    Dreh_Label->setObjectName(QStringLiteral("Dreh_Label"));
    Dreh_Label->setToolTip(QStringLiteral("Drehen der X-Achsenbeschriftung"));
    Dreh_Label->hide();

    for (QWidget* w : std::initializer_list<QWidget*>{
             ZoomIn_Knopf, ZoomOut_Knopf, ZoomAus_Knopf, Verschieben_Knopf, dreiD_Schalter, ScrollBar2,
             Legende1_Schalter, Legende2_Schalter, Werte_Schalter, Titel_Schalter, HilfsLinien_Schalter,
             Einheit_Schalter, Dreh_Panel, Balken_Knopf, QuerBalken_Knopf, Flaechen_Knopf, StufenFlaechen_Knopf,
             Linien_Knopf, Stufen_Knopf, Torte_Knopf, Drucken_Knopf, Vorschau_Knopf, Speichern_Knopf, SpeedButton5})
        bar->addWidget(w);
    bar->addStretch(1);

    connect(ZoomIn_Knopf, &QToolButton::clicked, this, [this] { ZoomIn_KnopfClick(); });
    connect(ZoomOut_Knopf, &QToolButton::clicked, this, [this] { ZoomOut_KnopfClick(); });
    connect(ZoomAus_Knopf, &QToolButton::clicked, this, [this] { ZoomAus_KnopfClick(); });
    connect(Verschieben_Knopf, &platform::TDirectionSpinner::Clicked, this,
            [this](platform::TDirectionSpinner::TDirection d) { Verschieben_KnopfClick(d); });
    connect(dreiD_Schalter, &QCheckBox::clicked, this, [this] { dreiD_SchalterClick(); });
    connect(ScrollBar2, &QScrollBar::valueChanged, this, [this] { ScrollBar2Change(); });
    // These three switches rebuild the whole chart from the grid through Anzeige_Update rather
    // than changing the model directly.
    for (QCheckBox* c : {Legende1_Schalter.data(), Legende2_Schalter.data(), Werte_Schalter.data()})
        connect(c, &QCheckBox::clicked, this, [this, c] { Anzeige_Update(c); });
    // Until LoadChartOptions has set unitBound_, a click only toggles the box and the chart is
    // left as it is.
    connect(Einheit_Schalter, &QCheckBox::clicked, this, [this] {
        if (unitBound_)
            Anzeige_Update(Einheit_Schalter);
    });
    connect(Titel_Schalter, &QCheckBox::clicked, this, [this] { Titel_SchalterClick(); });
    connect(HilfsLinien_Schalter, &QCheckBox::clicked, this, [this] { HilfsLinien_SchalterClick(); });
    // idClicked passes the style number the button was added with, so no lookup is needed.
    connect(styleGroup_, &QButtonGroup::idClicked, this, [this](int style) { SetSeriesStyle(style); });
    connect(Drucken_Knopf, &QToolButton::clicked, this, [this] { Drucken_KnopfClick(Drucken_Knopf); });
    connect(Vorschau_Knopf, &QToolButton::clicked, this, [this] { Vorschau_KnopfClick(); });
    connect(Speichern_Knopf, &QToolButton::clicked, this, [this] { Speichern_KnopfClick(); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });

    // The switches as the default option record has them.
    Legende1_Schalter->setChecked(loaded_.LegendPart1);
    Legende2_Schalter->setChecked(loaded_.LegendPart2);
    dreiD_Schalter->setChecked(loaded_.View3D);
    HilfsLinien_Schalter->setChecked(loaded_.GridLines);
    // Bars is the pressed style until a build or a loaded record chooses another.
    Balken_Knopf->setChecked(true);
    ZoomAus_Knopf->setEnabled(true);
    Panel2->setEnabled(false);
}

// A button release on the rotation image is consumed whatever the button or the enabled state, so
// the label itself never sees it; only a left release on an enabled image turns the labels.
bool TZT_Chart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Dreh_Image && event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && Dreh_Image->isEnabled())
            Dreh_ImageClick();
        return true;
    }
    // The tool bar shows (in the chart options dialog): the hints of the
    // spinner, the depth bar and the rotation image come from their labels,
    // so that they are the translated ones.
    if (watched == Panel2 && event->type() == QEvent::Show)
        ApplyLabelHints();
    return QWidget::eventFilter(watched, event);
}

// Each copy is skipped when either widget of its pair is gone.
void TZT_Chart::ApplyLabelHints()
{
    if (Verschieben_Knopf && Label_3d)
        Verschieben_Knopf->setToolTip(Label_3d->toolTip());
    if (ScrollBar2 && Label_3d)
        ScrollBar2->setToolTip(Label_3d->text());
    if (Dreh_Image && Dreh_Label)
        Dreh_Image->setToolTip(Dreh_Label->toolTip());
}

// ---- Building ---------------------------------------------------------------------------

bool TZT_Chart::GetGridSelection(const platform::TStringGridModel& grid, int& top, int& left, int& bottom, int& right)
{
    // Fills the four bounds through the free function of the same name and passes its result on.
    return ::GetGridSelection(grid, top, left, bottom, right);
}

// A switch that does not exist reads as off, so this can run on a window whose tool bar is
// incomplete.
TChartSwitches TZT_Chart::Switches() const
{
    TChartSwitches sw;
    sw.Legend1 = Legende1_Schalter && Legende1_Schalter->isChecked();
    sw.Legend2 = Legende2_Schalter && Legende2_Schalter->isChecked();
    sw.Marks = Werte_Schalter && Werte_Schalter->isChecked();
    sw.Titles = Titel_Schalter && Titel_Schalter->isChecked();
    sw.View3D = dreiD_Schalter && dreiD_Schalter->isChecked();
    sw.Grid = HilfsLinien_Schalter && HilfsLinien_Schalter->isChecked();
    sw.Unit = Einheit_Schalter && Einheit_Schalter->isChecked();
    return sw;
}

QWidget* TZT_Chart::ChartHolder() const
{
    // The holder is whatever widget currently parents the plot, which need not be this window;
    // without a plot there is none.
    return Diagramm ? Diagramm->parentWidget() : nullptr;
}

// The grid is remembered even when the selection is refused. A selection is refused when there is
// none or when it ends before the first data column, e.g. right 0 with one fixed column; then
// message 75 is shown and nothing is built.
void TZT_Chart::ShowChartForGrid(platform::TStringGridModel& grid)
{
    Grid = &grid;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (!GetGridSelection(grid, top, left, bottom, right) || right < grid.FixedCols()) {
        ShowMessageNr(QString(), 75);
        return;
    }
    SelTop = top;
    SelLeft = left;
    SelBottom = bottom;
    SelRight = right;
    Panel2->setEnabled(true);
    // The titles switch is usable only after SetTitleMemo has supplied a memo.
    Titel_Schalter->setEnabled(TitleMemo != nullptr);
    // The plot's hint is kept, cut to 80 characters, so SetSeriesStyle can restore it after a
    // style that allows no zoom has cleared it.
    SavedHint = Diagramm->toolTip().left(80);
    BuildChart();
    ++chartBuildCount_;
    if (Vorschau_Knopf)
        Vorschau_Knopf->setEnabled(ZT_Vorschau != nullptr);
    // The panel that holds the chart keeps the visibility its owner gives it
    // (the main window shows it with "Grafik"); the chart window itself
    // stays hidden.
}

// building_ turns a nested call during a build into a no-op, and a call before any grid was given
// does nothing. The style is applied last because SetSeriesStyle also rebuilds the plot from the
// finished model.
void TZT_Chart::BuildChart()
{
    if (!Grid || building_)
        return;
    building_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList memoLines;
    // An empty memo gives an empty list; splitting the empty text would give one empty line
    // instead.
    if (TitleMemo) {
        const QString text = TitleMemo->toPlainText();
        if (!text.isEmpty())
            memoLines = text.split(QLatin1Char('\n'));
    }
    // Titles use the memo's font when there is a memo, otherwise the window's font.
    const QFont font = TitleMemo ? TitleMemo->font() : this->font();
    const TChartSwitches sw = Switches();
    builder_.ReadGrid(*Grid, QRect(QPoint(SelLeft, SelTop), QPoint(SelRight, SelBottom)), sw);
    TChartBuilder::ApplyTitles(model_, sw, memoLines, TitleMemo != nullptr, ChartTitle);
    ApplyChartLook(model_, font);
    builder_.ApplyAxes(model_, sw);
    // The bar value counts only after the user moved the bar; until then the depth stays 20
    // although the bar shows 15.
    model_.Depth3DPercent = depthMoved_ ? ScrollBar2->value() : DefaultDepthPercent;
    SetSeriesStyle(builder_.SeriesStyle);
    QApplication::restoreOverrideCursor();
    building_ = false;
}

void TZT_Chart::ApplyChartLook(chart::TChartModel& model, const QFont& font)
{
    builder_.ApplyChartLook(model, font);
}

// Applies a style to model_ and then adjusts the controls to what the builder allows.
void TZT_Chart::SetSeriesStyle(int style)
{
    // The zoom count restarts only when data exists and a style was already set.
    if ((!model_.Series.empty() || !model_.Slices.empty()) && builder_.SeriesStyle != 0)
        ZoomLevel = 0;
    // The builder may keep a different style than requested, so the button pressed next follows
    // builder_.SeriesStyle, not the argument. Its result decides whether zoom, pan, grid lines and
    // the spinner can be used.
    const bool allows = builder_.SetSeriesStyle(model_, style, Switches());
    PressStyleButton(builder_.SeriesStyle);
    for (QWidget* w : {static_cast<QWidget*>(ZoomOut_Knopf.data()), static_cast<QWidget*>(ZoomIn_Knopf.data()),
                       static_cast<QWidget*>(ZoomAus_Knopf.data()), static_cast<QWidget*>(HilfsLinien_Schalter.data()),
                       static_cast<QWidget*>(Verschieben_Knopf.data())})
        if (w)
            w->setEnabled(allows);
    Verschieben_Knopf->SetArrows(platform::TDirectionSpinner::TArrows::FourWay);
    Diagramm->setToolTip(allows ? SavedHint : QString());
    Diagramm->ZoomEnabled = allows;
    Diagramm->PanEnabled = allows;
    RefreshChart(true);
}

// Style 3 and any unknown number press the bars button.
void TZT_Chart::PressStyleButton(int style)
{
    QToolButton* button = nullptr;
    switch (style) {
    case 1: button = Flaechen_Knopf; break;
    case 2: button = StufenFlaechen_Knopf; break;
    case 4: button = QuerBalken_Knopf; break;
    case 5: button = Linien_Knopf; break;
    case 6: button = Stufen_Knopf; break;
    case 7: button = Torte_Knopf; break;
    default: button = Balken_Knopf; break;
    }
    // Blocking the group's signals keeps setChecked from emitting idClicked, which would call
    // SetSeriesStyle again.
    const QSignalBlocker block(styleGroup_);
    if (button)
        button->setChecked(true);
}

// Rebuild is for changes in series or layout; a plain refresh suffices for zoom, scroll, depth,
// titles, grid and rotation.
void TZT_Chart::RefreshChart(bool rebuild)
{
    if (!Diagramm)
        return;
    if (rebuild)
        Diagramm->Rebuild();
    else
        Diagramm->Refresh();
}

bool TZT_Chart::ChartHasSeries() const
{
    return !model_.Series.empty();
}

void TZT_Chart::ClearPointLabels()
{
    builder_.ClearPointLabels();
}

void TZT_Chart::SetTitleMemo(QPlainTextEdit* memo)
{
    TitleMemo = memo;
}

void TZT_Chart::SetChartTitle(const QString& title)
{
    // Titles longer than 132 characters are cut to 132.
    ChartTitle = title.left(132);
}

// The sender is unused. The chart is rebuilt only while its holder shows: when the holder is this
// window its own visibility counts, otherwise only that the holder was not hidden explicitly,
// whatever its ancestors do.
void TZT_Chart::Anzeige_Update(QObject*)
{
    QWidget* holder = ChartHolder();
    const bool shows = holder && (holder == this ? isVisible() : !holder->isHidden());
    if (Grid && shows)
        BuildChart();
}

// ---- Option record ---------------------------------------------------------------------

void TZT_Chart::LoadChartOptions(const TChartOptions& o)
{
    {
        // Every signal of the seven switches is blocked for this scope, so applying the record
        // runs none of their handlers; the blockers end at the closing brace.
        const QSignalBlocker b1(Legende1_Schalter), b2(Legende2_Schalter), b3(Werte_Schalter), b4(Titel_Schalter),
            b5(dreiD_Schalter), b6(HilfsLinien_Schalter), b7(Einheit_Schalter);
        Legende1_Schalter->setChecked(o.LegendPart1);
        Legende2_Schalter->setChecked(o.LegendPart2);
        Werte_Schalter->setChecked(o.ShowMarks);
        Titel_Schalter->setChecked(o.ShowTitles);
        dreiD_Schalter->setChecked(o.View3D);
        HilfsLinien_Schalter->setChecked(o.GridLines);
        builder_.LoadOptionCopies(o);
        ShowRotation();
        // Only the unit bit of Flags drives this switch; the other bits are left to the record.
        Einheit_Schalter->setChecked((o.Flags & ChartFlagUnitOnAxis) != 0);
        PressStyleButton(o.SeriesStyle);
    }
    // The depth bar can be moved only while the record has 3-D on.
    ScrollBar2->setEnabled(o.View3D);
    // From now on the unit switch rebuilds the chart when clicked.
    unitBound_ = true;
    // The whole record is kept so Options can return the fields this window never edits unchanged.
    loaded_ = o;
    ++loadCount_;
}

// Writes only the switch states, the builder's rotation, curve, bar and style fields and the unit
// bit; every other field and every other bit of Flags stays as the caller passed it.
void TZT_Chart::SaveChartOptions(TChartOptions& o) const
{
    o.LegendPart1 = Legende1_Schalter->isChecked();
    o.LegendPart2 = Legende2_Schalter->isChecked();
    o.ShowMarks = Werte_Schalter->isChecked();
    o.ShowTitles = Titel_Schalter->isChecked();
    o.View3D = dreiD_Schalter->isChecked();
    o.GridLines = HilfsLinien_Schalter->isChecked();
    o.LabelRotation = builder_.LabelRotation;
    o.Curves = builder_.Curves;
    o.BarLayout = builder_.BarLayout;
    o.BarWidthPercent = builder_.BarWidthPercent;
    o.SeriesStyle = builder_.SeriesStyle;
    o.Flags = uint8_t((o.Flags & ~ChartFlagUnitOnAxis) | (Einheit_Schalter->isChecked() ? ChartFlagUnitOnAxis : 0));
}

TChartOptions TZT_Chart::Options() const
{
    // Starts from the last loaded record (or the defaults) so the fields not shown on the tool bar
    // survive.
    TChartOptions o = loaded_;
    SaveChartOptions(o);
    return o;
}

// ---- Zoom, scroll, 3-D, switches, rotation ------------------------------------------------

void TZT_Chart::ZoomIn_KnopfClick()
{
    // ZoomLevel counts net steps; each step in scales by 110 percent, each step out by 90. Back at
    // 0 the zoom is undone exactly instead of scaled, because in then out would give 110 x 90 = 99
    // percent, not 100.
    if (++ZoomLevel == 0) {
        model_.UndoZoom();
    } else {
        model_.ZoomPercent(110);
        ZoomAus_Knopf->setEnabled(true);
    }
    RefreshChart(false);
}

void TZT_Chart::ZoomOut_KnopfClick()
{
    if (--ZoomLevel == 0) {
        model_.UndoZoom();
    } else {
        model_.ZoomPercent(90);
        ZoomAus_Knopf->setEnabled(true);
    }
    RefreshChart(false);
}

// Resets the step count together with the view, so the next step starts from level 0 again.
void TZT_Chart::ZoomAus_KnopfClick()
{
    ZoomLevel = 0;
    model_.UndoZoom();
    RefreshChart(false);
}

// Sign and axis are passed to model_.Scroll as they are; any scroll enables the reset button.
void TZT_Chart::ScrollChart(bool horizontal, double percent)
{
    model_.Scroll(horizontal, percent);
    ZoomAus_Knopf->setEnabled(true);
    RefreshChart(false);
}

// Each arrow click moves the view by 10 percent: up and right use -10, down and left +10.
void TZT_Chart::Verschieben_KnopfClick(platform::TDirectionSpinner::TDirection d)
{
    using D = platform::TDirectionSpinner::TDirection;
    switch (d) {
    case D::Up: ScrollChart(false, -10); break;
    case D::Down: ScrollChart(false, 10); break;
    case D::Left: ScrollChart(true, 10); break;
    case D::Right: ScrollChart(true, -10); break;
    }
}

// Walls belong only to 3-D charts that are not pies; the top margin is set to 4 and the plot
// rebuilt, since 3-D changes the layout.
void TZT_Chart::dreiD_SchalterClick()
{
    const bool on = dreiD_Schalter->isChecked();
    ScrollBar2->setEnabled(on);
    model_.View3D = on;
    model_.Walls3D = on && !model_.IsPie();
    model_.MarginTop = 4;
    RefreshChart(true);
}

// Setting depthMoved_ makes later builds keep the bar's value instead of the default.
void TZT_Chart::ScrollBar2Change()
{
    depthMoved_ = true;
    model_.Depth3DPercent = ScrollBar2->value();
    RefreshChart(false);
}

// Only the titles are recomputed from the memo, the switches and ChartTitle; the grid is not read
// again.
void TZT_Chart::Titel_SchalterClick()
{
    QStringList memoLines;
    if (TitleMemo && !TitleMemo->toPlainText().isEmpty())
        memoLines = TitleMemo->toPlainText().split(QLatin1Char('\n'));
    TChartBuilder::ApplyTitles(model_, Switches(), memoLines, TitleMemo != nullptr, ChartTitle);
    model_.MarginTop = 4;
    RefreshChart(false);
}

// Both axes follow the one switch.
void TZT_Chart::HilfsLinien_SchalterClick()
{
    model_.Bottom.Grid = HilfsLinien_Schalter->isChecked();
    model_.Left.Grid = HilfsLinien_Schalter->isChecked();
    RefreshChart(false);
}

// Together with the wrap in ShowRotation, successive clicks give states 0, 1, 2, 0, and so on.
void TZT_Chart::Dreh_ImageClick()
{
    builder_.LabelRotation = uint8_t(builder_.LabelRotation + 1);
    ShowRotation();
    RefreshChart(false);
}

// The builder's rotation is applied to the model first, so the picture, the panel size and the
// image size follow the normalised state.
void TZT_Chart::ShowRotation()
{
    builder_.ApplyRotation(model_);    // above 2 becomes 0
    const int rotation = builder_.LabelRotation;
    const QSize size = rotation == 0 ? QSize(20, 8) : QSize(8, 20);
    Dreh_Panel->setFixedSize(size);
    Dreh_Image->setFixedSize(size);
    // The picture's background is painted in the configured background colour.
    Dreh_Image->setPixmap(RotationPicture(rotation, platform::ColorRefToQColor(GraphicsSettings.Colours[ColourBackground])));
}

// ---- Output -------------------------------------------------------------------------------

void TZT_Chart::DrawChart(QPainter& painter, const QRectF& rect, double scale) const
{
    // Every output path draws through here; scale 1 means one device pixel per screen pixel.
    platform::RenderChart(model_, painter, rect, scale);
}

// A plot that is not shown or is smaller than its 120 x 80 minimum is drawn at 800 x 500 for files
// and the clipboard.
QSize TZT_Chart::ChartSize() const
{
    // A chart that was never laid out on screen is drawn at a usual size.
    const QSize s = Diagramm ? Diagramm->size() : QSize();
    if (!Diagramm || !Diagramm->testAttribute(Qt::WA_WState_Visible) || s.width() < 120 || s.height() < 80)
        return {800, 500};
    return s;
}

// The printer's own orientation and the settings' orientation are both saved first and restored
// after the try block, so an exception leaves them as before. The chart scales by the printer's
// resolution over 96, e.g. 600 dpi gives 6.25.
void TZT_Chart::Drucken_KnopfClick(QObject*)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    platform::TPrinterService& printer = platform::Printer();
    const int printerOrientation = printer.Orientation();
    SavedOrientation = GraphicsSettings.PrintOrientation;
    try {
        // A chart that needs landscape forces orientation 1; otherwise the configured orientation
        // is used.
        if (PrintLandscape())
            GraphicsSettings.PrintOrientation = 1;
        printer.SetOrientation(GraphicsSettings.PrintOrientation);
        printer.SetTitle(QStringLiteral("ZT_Druckerausgabe"));
        // The last argument tells ChartPrintRect whether the page is in portrait orientation 0.
        const QRect rect = ChartPrintRect(printer.PageWidth(), printer.PageHeight(), GraphicsSettings,
                                          GraphicsSettings.PrintOrientation == 0);
        // The chart prints itself as one job, titled with its control's name.
        printer.SetTitle(Diagramm->objectName());
        // Only one print job runs at a time; a refused job only beeps and prints nothing.
        platform::TPrintJobGuard guard;
        if (!guard.Acquired()) {
            // Another printout is running: refused as the table's second job is.
            platform::Beep();
        } else if (printer.BeginDoc()) {
            if (QPainter* painter = printer.Canvas().Painter())
                DrawChart(*painter, QRectF(rect), printer.Resolution() / 96.0);
            // A PDF file that could not be completed is no printout either.
            if (!printer.EndDoc())
                ShowFileMessageNr(printer.WriteFailure(), 120);
        } else if (!printer.BeginCancelled()) {
            // No printer and no writable PDF file: the user must learn that
            // nothing was printed (a cancelled file question is no error).
            ShowFileMessageNr(printer.WriteFailure(), 120);
        }
        // Lets pending events run before orientation and cursor are put back.
        QCoreApplication::processEvents();
    } catch (...) {
        // A failed printout leaves everything as it was before (below).
    }
    printer.SetOrientation(printerOrientation);
    GraphicsSettings.PrintOrientation = SavedOrientation;
    RefreshChart(false);
    QApplication::restoreOverrideCursor();
}

// Does nothing without a preview window. Orientation is forced only while the preview is set up
// and restored at the end; the preview's print button runs the same print path as the tool bar
// button.
void TZT_Chart::Vorschau_KnopfClick()
{
    if (!ZT_Vorschau)
        return;
    SavedOrientation = GraphicsSettings.PrintOrientation;
    if (PrintLandscape())
        GraphicsSettings.PrintOrientation = 1;
    ZT_Vorschau->SetPrintButton(Drucken_Knopf->toolTip(), [this](QObject* sender) { Drucken_KnopfClick(sender); });
    // One page, whose drawing is left to DrawChartPage through the callback.
    ZT_Vorschau->ShowPages(1, 1, [this](int32_t page) { DrawChartPage(page); }, GraphicsSettings.PrintOrientation);
    GraphicsSettings.PrintOrientation = SavedOrientation;
}

// The page number is ignored, since the chart always fills one page.
void TZT_Chart::DrawChartPage(int32_t)
{
    if (!ZT_Vorschau)
        return;
    // Orientation is forced again here, as in Vorschau_KnopfClick, and set back to
    // SavedOrientation at the end of the method.
    if (PrintLandscape())
        GraphicsSettings.PrintOrientation = 1;
    platform::TPrintCanvas* canvas = ZT_Vorschau->PageCanvas();
    if (canvas) {
        const QRect rect = ChartPrintRect(canvas->PageWidth(), canvas->PageHeight(), GraphicsSettings,
                                          GraphicsSettings.PrintOrientation == 0);
        const QString head = ZT_Vorschau->Abfrage_Label_0 ? ZT_Vorschau->Abfrage_Label_0->text() : QString();
        // The preview is titled with its label's text, a hyphen and this window's title.
        ZT_Vorschau->setWindowTitle(head + QLatin1Char('-') + windowTitle());
        if (QPainter* painter = canvas->Painter())
            DrawChart(*painter, QRectF(rect), canvas->Resolution() / 96.0);
    }
    RefreshChart(false);
    GraphicsSettings.PrintOrientation = SavedOrientation;
}

// The painter's scope ends before saving, so the drawing is complete in the metafile. On failure
// message 45 names the problem and false is returned.
bool TZT_Chart::WriteMetafile(const QString& fileName)
{
    const QSize size = ChartSize();
    platform::WindowsMetafile metafile(size);
    {
        QPainter painter(&metafile);
        DrawChart(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    platform::TWriteFailure failure;
    if (!metafile.saveToFile(fileName, &failure)) {
        ShowFileMessageNr(failure, 45);
        return false;
    }
    return true;
}

// Nothing happens without a dialog hook, on cancel or on an empty name.
void TZT_Chart::Speichern_KnopfClick()
{
    platform::TFileDialogRequest request;
    request.Title = QStringLiteral("Diagramm speichern");
    request.Filter = QStringLiteral("Metadateien|*.WMF");
    request.DefaultExt = QStringLiteral("WMF");
    request.FileName = QStringLiteral("*.WMF");
    const auto& dialog = platform::Hooks().SaveFileDialog;
    if (!dialog)
        return;
    const platform::TFileDialogAnswer answer = dialog(request);
    if (!answer.Accepted || answer.FileName.isEmpty())
        return;
    QString fileName = answer.FileName;
    // A name without a suffix gets ".WMF": "chart" becomes "chart.WMF", while "chart.emf" stays as
    // typed.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".WMF");
    // The dialog asks before a file is overwritten (the hook itself never does).
    if (QFileInfo::exists(fileName) && !ShowMessageNr(fileName, 51))
        return;
    // Any write failure is reported inside WriteMetafile.
    WriteMetafile(fileName);
}

// Puts the same drawing on the clipboard three times: as WMF, as SVG at 96 dpi and as PNG. Each
// format is drawn in its own scope and its painter ended before the bytes are taken, so each one
// is complete.
platform::TClipboardContent TZT_Chart::ChartClipboardContent() const
{
    platform::TClipboardContent content;
    const QSize size = ChartSize();
    const QRectF rect(QPointF(0, 0), QSizeF(size));
    {
        platform::WindowsMetafile metafile(size);
        QPainter painter(&metafile);
        DrawChart(painter, rect);
        painter.end();
        content.SetFormat(QString::fromLatin1(platform::MimeWmf), metafile.bytes());
    }
    {
        QByteArray svg;
        QBuffer buffer(&svg);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(rect);
        generator.setResolution(96);
        generator.setTitle(windowTitle());
        QPainter painter(&generator);
        DrawChart(painter, rect);
        painter.end();
        content.SetFormat(QString::fromLatin1(platform::MimeSvg), svg);
    }
    {
        // RGB32 has no alpha, so the PNG gets a white background instead of transparency.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawChart(painter, rect);
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        content.SetFormat(QString::fromLatin1(platform::MimePng), png);
    }
    return content;
}

// Copies only when the model holds series and returns whether the clipboard took the content.
bool TZT_Chart::CopyChartForReport()
{
    if (!ChartHasSeries())
        return false;
    return platform::SetClipboardContent(ChartClipboardContent());
}

// The tool bar copy copies even an empty chart, ignores the result and beeps.
void TZT_Chart::SpeedButton5Click()
{
    platform::SetClipboardContent(ChartClipboardContent());
    platform::Beep();
}
