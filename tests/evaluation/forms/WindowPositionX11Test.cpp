// The main window's place under a real X server with a window manager: its
// frame, title bar included, on the screen, and a stored position that is the
// frame's, coming back to the pixel start after start. The test starts its own
// Xvfb (1280 x 1024) on a free display and openbox on it, and runs the program
// on the xcb platform with "AUTO" and a directory without archives, so each
// run shows its window and closes itself after half a second, storing its
// position as a user's close would. While it runs, the test asks the X server
// where the window manager put the window's frame.
#include "evaluation/forms/AV_Haupt.h"
#include "platform/IniFile.h"
#include "support/ExternalTools.h"
#include "support/X11Session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

namespace {

const QString PositionSection = QStringLiteral("Software\\FormPos\\valdran\\Form_AV_HauptFormular");

struct TBounds {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const TBounds&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TBounds& b)
{
    return os << b.x << "/" << b.y << " " << b.w << "x" << b.h;
}

class WindowPositionX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_TOOL("Xvfb");
        REQUIRE_TOOL("openbox");
        ASSERT_TRUE(dir.isValid());
        for (const char* sub : {"prog", "reg", "empty", "config", "home"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(sub)));
        if (x11.Start())
            display = x11.Display();
    }

    QString RegistryFile() const { return dir.filePath(QStringLiteral("reg/HKEY_CURRENT_USER.ini")); }

    void Store(const TBounds& b)
    {
        platform::IniFile ini(RegistryFile());
        ASSERT_TRUE(ini.WriteInteger(PositionSection, QStringLiteral("XPos"), b.x));
        ASSERT_TRUE(ini.WriteInteger(PositionSection, QStringLiteral("YPos"), b.y));
        ASSERT_TRUE(ini.WriteInteger(PositionSection, QStringLiteral("XSize"), b.w));
        ASSERT_TRUE(ini.WriteInteger(PositionSection, QStringLiteral("YSize"), b.h));
    }

    TBounds Stored() const
    {
        const platform::IniFile ini(RegistryFile());
        return {ini.ReadInteger(PositionSection, QStringLiteral("XPos"), -1),
                ini.ReadInteger(PositionSection, QStringLiteral("YPos"), -1),
                ini.ReadInteger(PositionSection, QStringLiteral("XSize"), -1),
                ini.ReadInteger(PositionSection, QStringLiteral("YSize"), -1)};
    }

    // One start of the program: it shows its window, finds no archive and
    // closes itself. Answers the window's outer bounds as last seen on the
    // screen.
    TBounds RunProgram()
    {
        TBounds frame{-1, -1, -1, -1};
        QProcess program;
        QProcessEnvironment env = x11.Environment();
        env.insert(QStringLiteral("VALDRAN_PROGRAM_DIR"), dir.filePath(QStringLiteral("prog")));
        env.insert(QStringLiteral("VALDRAN_REGISTRY_DIR"), dir.filePath(QStringLiteral("reg")));
        env.insert(QStringLiteral("VALDRAN_WINDOWS_DIR"), dir.filePath(QStringLiteral("prog")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(VALDRAN_PROGRAM_BINARY),
                      {QStringLiteral("AUTO"), dir.filePath(QStringLiteral("empty")) + QStringLiteral("/*.AGR")});
        EXPECT_TRUE(program.waitForStarted());
        QElapsedTimer running;
        running.start();
        bool ended = false;
        while (!(ended = program.waitForFinished(10)) && running.elapsed() < 60000) {
            if (const std::optional<QRect> seen = x11.FramedWindowOf(program.processId()))
                frame = {seen->x(), seen->y(), seen->width(), seen->height()};
        }
        if (!ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        EXPECT_TRUE(ended) << "the AUTO run did not close itself: " << program.readAll().toStdString();
        return frame;
    }

    // A run on a busy machine may close before the window manager framed its
    // window; it leaves the stored position as it was and shows nothing, so
    // it is run again.
    TBounds RunProgramUntilFramed()
    {
        TBounds frame = RunProgram();
        for (int again = 0; again < 3 && frame.w < 0; ++again)
            frame = RunProgram();
        return frame;
    }

    QTemporaryDir dir;
    testsupport::X11Session x11;
    QString display;
};

} // namespace

TEST_F(WindowPositionX11Test, AtFirstStartTheFrameFillsTheScreenLessFortyPixelsFromItsTopLeft)
{
    ASSERT_FALSE(display.isEmpty());
    // Nothing stored: the window's frame, title bar and all, begins at the
    // screen's top left and the whole window is the screen's width and its
    // height less 40 pixels.
    EXPECT_EQ(RunProgramUntilFramed(), (TBounds{0, 0, 1280, 984}));
    // A window that stayed where it was put has nothing new to store.
    EXPECT_EQ(Stored(), (TBounds{-1, -1, -1, -1}));
}

TEST_F(WindowPositionX11Test, AStoredPositionIsTheFramesAndHoldsToThePixelOverThreeStarts)
{
    ASSERT_FALSE(display.isEmpty());
    // In the middle of the screen, and at its top left corner, where a
    // window that creeps loses its title bar first.
    for (const TBounds& placed : {TBounds{100, 60, 700, 500}, TBounds{0, 0, 800, 600}}) {
        Store(placed);
        for (int start = 1; start <= 3; ++start) {
            EXPECT_EQ(RunProgramUntilFramed(), placed) << "the frame on the screen at start " << start;
            EXPECT_EQ(Stored(), placed) << "after start " << start;
        }
    }
}
