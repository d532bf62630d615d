// What the screen shows under a real X server with a window manager: the
// event hint's text inside its box, dialogs that open where they were, frame
// and all, the font dialog starting with the table's font, the chart's value
// axis in plain numbers and the directory dialog's current folder in view.
// ScreenX11Test starts Xvfb and openbox and runs the ScreenUnderWindowManager
// tests of this executable there, on the xcb platform; they ask the X server
// where the window manager put the windows and read the screen's pixels back
// from it. The event hint and the chart's axis are left as screenshots in
// $VALDRAN_SCREENSHOT_DIR (by default valdran-screenshots in the temporary
// folder).
#include "base/forms/ZT_PfadMaske.h"
#include "evaluation/forms/AV_Haupt.h"
#include "evaluation/forms/AV_Opt.h"
#include "evaluation/forms/ZT_TbAus.h"
#include "output/GraphicsSettings.h"
#include "output/forms/ZT_Chart.h"
#include "platform/LocaleInfo.h"
#include "platform/forms/DefaultHooks.h"
#include "support/ExternalTools.h"
#include "support/FakeHooks.h"
#include "support/TestSupport.h"
#include "support/X11Session.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

QT_BEGIN_NAMESPACE
static void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
QT_END_NAMESPACE

namespace {

bool UnderWindowManager()
{
    return QGuiApplication::platformName() == QLatin1String("xcb")
        && qEnvironmentVariableIsSet("VALDRAN_EXPECT_WINDOW_MANAGER");
}

QString ShotDir()
{
    const QString dir = qEnvironmentVariableIsSet("VALDRAN_SCREENSHOT_DIR")
        ? qEnvironmentVariable("VALDRAN_SCREENSHOT_DIR")
        : QDir::temp().filePath(QStringLiteral("valdran-screenshots"));
    QDir().mkpath(dir);
    return dir;
}

// The pixels of a screen area as the X server holds them.
QImage ScreenPixels(const QRect& area)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage() : QImage();
}

// Where the window manager shows the window of that title, frame included,
// once the answer has held for a moment.
std::optional<QRect> FrameOnScreen(const QString& title)
{
    const QString display = qEnvironmentVariable("DISPLAY");
    std::optional<QRect> last;
    QElapsedTimer t, steady;
    t.start();
    steady.start();
    while (t.elapsed() < 5000) {
        QTest::qWait(20);
        const std::optional<QRect> now = testsupport::FramedWindowOn(display, QCoreApplication::applicationPid(), title);
        if (now != last) {
            last = now;
            steady.restart();
        } else if (last && steady.elapsed() > 400) {
            return last;
        }
    }
    return last;
}

// Runs a modal window's opening: during it, look at the window (the modal
// widget), then let it go.
void WhileModal(const std::function<void(QWidget*)>& look)
{
    QTimer::singleShot(0, [look] {
        QElapsedTimer t;
        t.start();
        while (QApplication::activeModalWidget() == nullptr && t.elapsed() < 5000)
            QTest::qWait(20);
        look(QApplication::activeModalWidget());
    });
}

class ScreenUnderWindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!UnderWindowManager())
            GTEST_SKIP() << "runs under ScreenX11Test, on an X server of its own";
        platform::SetLanguageAbbreviationOverride(QStringLiteral("DEU"));
    }
    void TearDown() override
    {
        window.reset();
        platform::SetLanguageAbbreviationOverride(QString());
    }

    void StartMainWindow()
    {
        const QString dir = sandbox.root() + QStringLiteral("/arc/");
        QDir().mkpath(dir);
        ASSERT_TRUE(testsupport::writeFile(sandbox.programDir() + QStringLiteral("valdran.INI"),
                                           "[PATH]\r\nARCPATH=" + dir.toUtf8() + "\r\n"));
        window = std::make_unique<TAV_HauptFormular>(QStringList());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        for (int i = 0; i < 20 && !window->FirstScanDone(); ++i)
            QTest::qWait(20);
    }

    testsupport::ProgramSandbox sandbox;
    testsupport::FakeHooks hooks;
    std::unique_ptr<TAV_HauptFormular> window;
};

// Ink: a pixel far from the hint's background.
bool IsInk(QRgb pixel, QRgb background)
{
    return std::abs(qGray(pixel) - qGray(background)) > 96;
}

} // namespace

// Every line of the hint whole inside its box: the box on the window's
// outermost pixels, a line's ink as wide as its glyphs are and the last line's
// descenders in full, nothing touching the box.
TEST_F(ScreenUnderWindowManager, TheEventHintShowsEveryLineWholeInsideItsBox)
{
    StartMainWindow();
    const QStringList lines{QStringLiteral("St.1#1: Ereignis 1"), QStringLiteral("St.1#5: Spannung gering")};
    window->EvaluationHooks().ShowEventHint(lines, 40, 40);
    ASSERT_TRUE(window->EventHint->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->EventHint));
    QTest::qWait(300);
    const QRect outer = window->EventHint->geometry();
    const QImage shot = ScreenPixels(outer);
    ASSERT_EQ(shot.size(), outer.size());
    shot.save(ShotDir() + QStringLiteral("/event-hint.png"));
    const QImage context = ScreenPixels(outer.adjusted(-60, -40, 60, 40));
    context.save(ShotDir() + QStringLiteral("/event-hint-in-table.png"));

    const int w = shot.width(), h = shot.height();
    const QRgb background = shot.pixel(w / 2, 1);
    // The box: every pixel of the window's outermost ring.
    int boxGaps = 0;
    for (int x = 0; x < w; ++x)
        boxGaps += !IsInk(shot.pixel(x, 0), background) + !IsInk(shot.pixel(x, h - 1), background);
    for (int y = 0; y < h; ++y)
        boxGaps += !IsInk(shot.pixel(0, y), background) + !IsInk(shot.pixel(w - 1, y), background);
    EXPECT_EQ(boxGaps, 0) << "the box is not drawn at the window's edge";
    // Inside the box, the ring next to it is free of ink: no glyph runs into it.
    int touching = 0;
    for (int x = 1; x < w - 1; ++x)
        touching += IsInk(shot.pixel(x, 1), background) + IsInk(shot.pixel(x, h - 2), background);
    for (int y = 1; y < h - 1; ++y)
        touching += IsInk(shot.pixel(1, y), background) + IsInk(shot.pixel(w - 2, y), background);
    EXPECT_EQ(touching, 0) << "text touches the box";

    // Each line's ink, from its first glyph to its last, against the glyphs'
    // own extent in the hint's font.
    const QFontMetrics metrics(window->EventHint->font());
    const int lineHeight = std::max(metrics.lineSpacing(), metrics.height());
    for (int i = 0; i < lines.size(); ++i) {
        const int top = 2 + i * lineHeight, bottom = std::min(h - 3, top + lineHeight - 1);
        int left = w, right = -1, lowest = -1;
        for (int y = top; y <= bottom; ++y)
            for (int x = 2; x < w - 2; ++x)
                if (IsInk(shot.pixel(x, y), background)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    lowest = std::max(lowest, y);
                }
        const QRect glyphs = metrics.tightBoundingRect(lines[i]);
        ASSERT_GE(right, left) << "line " << i << " shows no ink";
        EXPECT_NEAR(right - left + 1, glyphs.width(), 2) << "line " << i << " is cut at its end";
        if (i == lines.size() - 1) {
            // "g" reaches below the baseline as far as the font's glyphs do.
            EXPECT_NEAR(lowest - (top + metrics.ascent() - 1), glyphs.bottom() + 1, 2)
                << "the descenders of the last line are cut";
        }
    }
}

// "Einstellungen" opened by its button and closed with Escape, three times,
// and "Pfadauswahl" opened twice at the same place: the frame on the screen,
// title bar included, is where it was each time.
TEST_F(ScreenUnderWindowManager, DialogsOpenWhereTheyWereFrameAndAll)
{
    StartMainWindow();
    ASSERT_NE(Optionen_Form, nullptr);
    std::vector<QRect> options;
    for (int i = 0; i < 3; ++i) {
        WhileModal([&](QWidget* dialog) {
            EXPECT_EQ(dialog, Optionen_Form);
            options.push_back(FrameOnScreen(Optionen_Form->windowTitle()).value_or(QRect()));
            QTest::keyClick(Optionen_Form, Qt::Key_Escape);
        });
        QTest::mouseClick(window->Optionen_Knopf, Qt::LeftButton);
    }
    ASSERT_EQ(options.size(), 3u);
    EXPECT_FALSE(options[0].isEmpty());
    EXPECT_EQ(options[1], options[0]) << "second opening";
    EXPECT_EQ(options[2], options[0]) << "third opening";

    ASSERT_NE(PfadMaske, nullptr);
    std::vector<QRect> paths;
    for (int i = 0; i < 2; ++i) {
        WhileModal([&](QWidget*) {
            paths.push_back(FrameOnScreen(PfadMaske->windowTitle()).value_or(QRect()));
            QTest::keyClick(PfadMaske, Qt::Key_Escape);
        });
        QString path = sandbox.root() + QLatin1Char('/');
        EXPECT_FALSE(PfadMaske->SelectDirectory(path, 300, 200));
    }
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].topLeft(), QPoint(300, 200)) << "the frame's top left is the place asked for";
    EXPECT_EQ(paths[1], paths[0]) << "second opening";
}

// "Schrift" starts with the font the table shows: its family as the font
// system resolved it, its style and its size.
TEST_F(ScreenUnderWindowManager, TheFontDialogStartsWithTheTableFont)
{
    StartMainWindow();
    platform::Hooks().FontDialog = platform::QtFontDialog;
    ASSERT_NE(TabAus_Form, nullptr);
    QFont table = TabAus_Form->StringGrid1->GridFont();
    table.setBold(true);
    table.setPointSize(11);
    TabAus_Form->StringGrid1->SetGridFont(table);
    const QFontInfo shown(TabAus_Form->StringGrid1->GridFont());
    QFont started;
    WhileModal([&](QWidget* dialog) {
        auto* fonts = qobject_cast<QFontDialog*>(dialog);
        ASSERT_NE(fonts, nullptr);
        started = fonts->currentFont();
        fonts->reject();
    });
    TabAus_Form->SchriftKnopfClick();
    EXPECT_EQ(QFontInfo(started).family(), shown.family());
    EXPECT_EQ(started.pointSize(), 11);
    EXPECT_TRUE(QFontInfo(started).bold());
    EXPECT_FALSE(QFontInfo(started).italic());
}

// A line chart of 3,000,000 to 3,092,000 built by the chart window labels its
// value axis with plain numbers in the program's style, as do values up to
// the largest a table cell's number of twenty places holds.
TEST_F(ScreenUnderWindowManager, TheChartsValueAxisShowsPlainNumbers)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restore = qScopeGuard([&saved] { QLocale::setDefault(saved); });
    DefaultGraphicsSettings(GraphicsSettings);
    TZT_Chart chart;
    QWidget holder;
    holder.resize(900, 520);
    auto* layout = new QVBoxLayout(&holder);
    layout->setContentsMargins(0, 0, 0, 0);
    chart.Diagramm->setParent(&holder);
    layout->addWidget(chart.Diagramm);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));

    auto labelsFor = [&](const std::vector<double>& values) {
        platform::TStringGridModel grid;
        grid.SetColCount(4);
        grid.SetRowCount(2 + int(values.size()));
        grid.SetFixedCols(3);
        grid.SetFixedRows(2);
        grid.SetColWidth(0, 0);
        grid.SetCell(3, 0, QStringLiteral("Wert"));
        grid.SetCell(3, 1, QStringLiteral("m3"));
        for (int r = 0; r < int(values.size()); ++r) {
            grid.SetCell(1, 2 + r, QStringLiteral("%1.01.2024").arg(r + 1, 2, 10, QLatin1Char('0')));
            grid.SetCell(3, 2 + r, QString::number(values[std::size_t(r)], 'f', 0));
        }
        grid.SetSelection(platform::TGridRect{3, 2, 3, 1 + int(values.size())});
        chart.ShowChartForGrid(grid);
        chart.Linien_Knopf->click();
        chart.Diagramm->replot(QCustomPlot::rpImmediateRefresh);
        QTest::qWait(100);
        return chart.Diagramm->yAxis->tickVectorLabels();
    };

    const QVector<QString> labels = labelsFor({3000000, 3023000, 3046000, 3069000, 3092000});
    const QRect axis(chart.Diagramm->mapToGlobal(QPoint(0, 0)), QSize(chart.Diagramm->yAxis->axisRect()->left() + 4,
                                                                        chart.Diagramm->height()));
    ScreenPixels(axis).save(ShotDir() + QStringLiteral("/chart-value-axis.png"));
    ScreenPixels(QRect(chart.Diagramm->mapToGlobal(QPoint(0, 0)), chart.Diagramm->size()))
        .save(ShotDir() + QStringLiteral("/chart.png"));
    EXPECT_EQ(labels, (QVector<QString>{QStringLiteral("3.000.000"), QStringLiteral("3.020.000"),
                                        QStringLiteral("3.040.000"), QStringLiteral("3.060.000"),
                                        QStringLiteral("3.080.000")}));

    const QVector<QString> large = labelsFor({0, 50000000000000000000.0, 99999999999999999999.0});
    ASSERT_FALSE(large.isEmpty());
    for (const QString& label : large)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?[0-9]{1,3}(\\.[0-9]{3})*$")).match(label).hasMatch())
            << label.toStdString();
    EXPECT_EQ(large.front(), QStringLiteral("0"));
    EXPECT_EQ(large.back(), QStringLiteral("100.000.000.000.000.000.000"));

    chart.Diagramm->setParent(&chart);
}

// A folder far down a long list: when "Pfadauswahl" opens in it, the folder is
// marked and in sight, once the list has come in whole.
TEST_F(ScreenUnderWindowManager, TheDirectoryDialogOpensWithItsFolderInSight)
{
    const QString parent = sandbox.root() + QStringLiteral("/viele");
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(QDir().mkpath(parent + QStringLiteral("/ordner%1").arg(i, 2, 10, QLatin1Char('0'))));
    TPfadMaske dialog;
    bool inSight = false, marked = false;
    WhileModal([&](QWidget*) {
        QTreeView* list = dialog.DirectoryList;
        auto* model = qobject_cast<QFileSystemModel*>(list->model());
        ASSERT_NE(model, nullptr);
        const QModelIndex folders = model->index(parent);
        QElapsedTimer t;
        t.start();
        while (model->rowCount(folders) < 80 && t.elapsed() < 5000)
            QTest::qWait(20);
        QTest::qWait(300);
        const QModelIndex current = list->currentIndex();
        marked = model->filePath(current) == parent + QStringLiteral("/ordner70");
        inSight = list->viewport()->rect().contains(list->visualRect(current));
        ScreenPixels(QRect(dialog.mapToGlobal(QPoint(0, 0)), dialog.size()))
            .save(ShotDir() + QStringLiteral("/directory-dialog.png"));
        dialog.reject();
    });
    QString path = parent + QStringLiteral("/ordner70/");
    dialog.SelectDirectory(path, 200, 100);
    EXPECT_TRUE(marked);
    EXPECT_TRUE(inSight);
}

// The tests above, under Xvfb and openbox.
TEST(ScreenX11Test, TheWindowsUnderAWindowManager)
{
    REQUIRE_TOOL("Xvfb");
    REQUIRE_TOOL("openbox");
    testsupport::X11Session session;
    ASSERT_TRUE(session.Start());
    QProcess child;
    QProcessEnvironment env = session.Environment();
    env.insert(QStringLiteral("VALDRAN_EXPECT_WINDOW_MANAGER"), QStringLiteral("1"));
    env.insert(QStringLiteral("VALDRAN_SCREENSHOT_DIR"), ShotDir());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ScreenUnderWindowManager.*")});
    ASSERT_TRUE(child.waitForStarted());
    const bool ended = child.waitForFinished(240000);
    if (!ended)
        child.kill();
    const QByteArray out = child.readAll();
    ASSERT_TRUE(ended) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 5 tests")) << out.toStdString();
    std::cout << "screenshots in " << ShotDir().toStdString() << "\n";
}
