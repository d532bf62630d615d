/*
 * Checks how evaluation settings are loaded from and saved to valdran.INI in a sandboxed program
 * directory. LoadSettings fills a TEvaluationState and a TViewState, and SaveSettings writes them
 * back and returns a TWriteFailure. Every test runs with HOME and TMPDIR pointed into a fresh
 * sandbox. The default archive folder, fallback stores and temporary folders are therefore made
 * there, never in the user's real home. The cases cover defaults, round trips, clamping, the
 * archive path taken from KELVOR.INI, the AUTO command line, fallbacks when folders cannot be
 * used, UTF-16 files, and saves that fail half way.
 */
#include "evaluation/Settings.h"

#include "platform/PlatformTexts.h"
#include "support/FullDisk.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

using testsupport::EnvGuard;

// Passed to every LoadSettings as the default counter text, and expected back in ZaehlerText when
// the file holds none.
const QString CounterText = QStringLiteral("Zählerstand am [ZST_Start_Dat]: [ZST_Start_Val]");

class SettingsTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the sandbox exists before HOME and TMPDIR are
    // pointed into it. The folders themselves are made here because setting the variables creates
    // nothing.
    SettingsTest()
        : home("HOME", sandbox.root() + QStringLiteral("/home"))
        , tmp("TMPDIR", sandbox.root() + QStringLiteral("/tmp"))
    {
        QDir().mkpath(sandbox.root() + QStringLiteral("/home"));
        QDir().mkpath(sandbox.root() + QStringLiteral("/tmp"));
    }
    QString homeDir() const { return sandbox.root() + QStringLiteral("/home"); }
    // The settings file lies in the sandbox's program directory.
    QString iniPath() const { return sandbox.programDir() + QStringLiteral("valdran.INI"); }
    // Returns whether the write worked, so tests can ASSERT on it before loading.
    bool writeIni(const QByteArray& bytes) const { return testsupport::writeFile(iniPath(), bytes); }

    testsupport::ProgramSandbox sandbox;
    EnvGuard home;
    EnvGuard tmp;
};

} // namespace

// With no file, the archive path becomes AUSWERT/ARC/ below the sandbox home, with a trailing
// slash, and that folder is made. The remaining fields get the fixed defaults listed here.
TEST_F(SettingsTest, EmptyStoreGivesTheDefaults)
{
    TEvaluationState state;
    TViewState view;
    LoadSettings(state, view, CounterText);

    const QString arc = homeDir() + QStringLiteral("/AUSWERT/ARC/");
    EXPECT_EQ(state.Settings.ArchivPfad, arc);
    EXPECT_TRUE(QFileInfo(arc).isDir()); // created
    EXPECT_EQ(state.Settings.DateiMaske, QStringLiteral("*.AG?"));
    EXPECT_EQ(state.Settings.ZahlenFormat, QStringLiteral("########.####"));
    EXPECT_EQ(state.Settings.SondEreig, 1);
    EXPECT_EQ(state.Settings.ZaehlerText, CounterText);
    EXPECT_TRUE(state.Settings.ZeitImmer);
    EXPECT_TRUE(state.Settings.KopfZeile);
    EXPECT_TRUE(state.Settings.OhneDoppelte);
    EXPECT_TRUE(state.Settings.InstStat);
    EXPECT_FALSE(state.Settings.HoleTB);
    EXPECT_EQ(state.UserLevel, 0);
    EXPECT_EQ(state.ChannelCount, 4);
    EXPECT_FALSE(state.DateLayoutPerFile);
    EXPECT_TRUE(state.Konvert);
    EXPECT_EQ(view.Zeit, 0);
    EXPECT_EQ(view.Breite1, 177);
    EXPECT_EQ(view.FontName, QStringLiteral("Courier New"));
    EXPECT_EQ(view.FontSize, 9);
    EXPECT_TRUE(view.Selektion.isEmpty());
}

// Without stored values, LoadSettings keeps what the caller put into the view. The one exception
// is Selektion, which is cleared. state.Konvert follows view.Konvert.
TEST_F(SettingsTest, WidgetStatesAreTheDefaults)
{
    TEvaluationState state;
    TViewState view;
    view.Konvert = false;
    view.Grafik = true;
    view.Breite1 = 250;
    view.Zeit = 2;
    view.FontName = QStringLiteral("Arial");
    view.FontSize = 11;
    view.Selektion = QStringLiteral("not a default");
    LoadSettings(state, view, CounterText);
    EXPECT_FALSE(view.Konvert);
    EXPECT_FALSE(state.Konvert);
    EXPECT_TRUE(view.Grafik);
    EXPECT_EQ(view.Breite1, 250);
    EXPECT_EQ(view.Zeit, 2);
    EXPECT_EQ(view.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(view.FontSize, 11);
    EXPECT_TRUE(view.Selektion.isEmpty()); // its default is empty, whatever the window shows
}

TEST_F(SettingsTest, RoundTripKeepsEveryField)
{
    TEvaluationState saved;
    TEinstellungen& s = saved.Settings;
    // Blanks in the path check that it is stored and read back without being cut at a blank.
    s.ArchivPfad = homeDir() + QStringLiteral("/Archiv mit Blanks/");
    s.DateiMaske = QStringLiteral("*.AGR");
    s.HoleTB = true;
    s.Format = true;
    s.ZeitImmer = false;
    s.KopfZeile = false;
    s.ArcDesc = true;
    s.SondEreig = 2;
    s.OhneDoppelte = false;
    s.StatusDekodiert = true;
    s.GerKan = true;
    s.InstStat = false;
    s.SortOno = false; // unlike GerKan, so neither can be saved from the other
    // Leading and trailing blanks, quotes and a non-ASCII sign must come back untrimmed and
    // unquoted.
    s.ZaehlerText = QStringLiteral("  [ZST_Diff] kWh; \"Grad\" °C  ");
    s.ZahlenFormat = QStringLiteral("####0.00");
    TViewState view;
    view.Konvert = false;
    view.Grafik = true;
    view.Linien = true;
    view.ZST = true;
    view.Differenz = true;
    view.Zusatz = true;
    view.Breite1 = 312;
    view.Zeit = 1;
    view.FontName = QStringLiteral("DejaVu Sans Mono");
    view.FontSize = 12;
    view.Selektion = QStringLiteral(" Kunde Müller = 4711 ");
    SaveSettings(saved, view);

    TEvaluationState loaded;
    // Freshly constructed, so every value compared below must have come from the file.
    TViewState got; // the widgets' states at creation
    LoadSettings(loaded, got, CounterText);
    const TEinstellungen& l = loaded.Settings;
    EXPECT_EQ(l.ArchivPfad, s.ArchivPfad);
    EXPECT_EQ(l.DateiMaske, s.DateiMaske);
    EXPECT_EQ(l.HoleTB, s.HoleTB);
    EXPECT_EQ(l.Format, s.Format);
    EXPECT_EQ(l.ZeitImmer, s.ZeitImmer);
    EXPECT_EQ(l.KopfZeile, s.KopfZeile);
    EXPECT_EQ(l.ArcDesc, s.ArcDesc);
    EXPECT_EQ(l.SondEreig, s.SondEreig);
    EXPECT_EQ(l.OhneDoppelte, s.OhneDoppelte);
    EXPECT_EQ(l.StatusDekodiert, s.StatusDekodiert);
    EXPECT_EQ(l.GerKan, s.GerKan);
    EXPECT_EQ(l.InstStat, s.InstStat);
    EXPECT_EQ(l.SortOno, s.SortOno);
    EXPECT_EQ(l.ZaehlerText, s.ZaehlerText);
    EXPECT_EQ(l.ZahlenFormat, s.ZahlenFormat);
    // loaded.Konvert follows the stored view switch, which is off.
    EXPECT_FALSE(loaded.Konvert);
    EXPECT_EQ(got.Konvert, view.Konvert);
    EXPECT_EQ(got.Grafik, view.Grafik);
    EXPECT_EQ(got.Linien, view.Linien);
    EXPECT_EQ(got.ZST, view.ZST);
    EXPECT_EQ(got.Differenz, view.Differenz);
    EXPECT_EQ(got.Zusatz, view.Zusatz);
    EXPECT_EQ(got.Breite1, view.Breite1);
    EXPECT_EQ(got.Zeit, view.Zeit);
    EXPECT_EQ(got.FontName, view.FontName);
    EXPECT_EQ(got.FontSize, view.FontSize);
    EXPECT_EQ(got.Selektion, view.Selektion);
}

TEST_F(SettingsTest, SavingWritesSectionsInOrderAndLeavesReadOnlyKeys)
{
    // A hand-written file with a comment line and three keys that SaveSettings does not write:
    // BenutzerLevel, MaxKanal and DatumsFormat.
    ASSERT_TRUE(writeIni("; written by hand\r\n[Einstellungen]\r\nBenutzerLevel=3\r\nMaxKanal=6\r\nDatumsFormat=1\r\n"));
    TEvaluationState state;
    TViewState view;
    LoadSettings(state, view, CounterText);
    EXPECT_EQ(state.UserLevel, 3);
    EXPECT_EQ(state.ChannelCount, 6);
    EXPECT_TRUE(state.DateLayoutPerFile);
    SaveSettings(state, view);

    const QString text = QString::fromLatin1(testsupport::readFile(iniPath()));
    // The comment and the hand-written keys stay in place and in order. The saved keys follow them
    // in the same section, with CRLF line ends.
    EXPECT_TRUE(text.startsWith(QStringLiteral("; written by hand\r\n[Einstellungen]\r\nBenutzerLevel=3\r\nMaxKanal=6\r\nDatumsFormat=1\r\nKonvert=1\r\nGrafik=0\r\n")));
    const int settings = text.indexOf(QStringLiteral("[Einstellungen]"));
    const int path = text.indexOf(QStringLiteral("[PATH]"));
    const int evaluation = text.indexOf(QStringLiteral("[Auswertung]"));
    // Sections are written as Einstellungen, then PATH, then Auswertung.
    EXPECT_LT(settings, path);
    EXPECT_LT(path, evaluation);
    EXPECT_TRUE(text.contains(QStringLiteral("SchriftGroesse=9\r\nHoleTB=0\r\nFormat=0\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("[PATH]\r\nARCPATH=") + homeDir() + QStringLiteral("/AUSWERT/ARC/\r\nARCFILE=*.AG?\r\n")));
    // A key already in the file is not written a second time.
    EXPECT_EQ(text.count(QStringLiteral("MaxKanal")), 1);
}

TEST_F(SettingsTest, LoadingClampsAndCuts)
{
    const QByteArray longText(300, 'x');
    // Every value here is out of range, too long or impossible, and ARCPATH names a folder that
    // does not exist.
    ASSERT_TRUE(writeIni("[Einstellungen]\r\nBreite1=5\r\nZeit=7\r\nSondEreig=-1\r\nMaxKanal=0\r\nZusatz=1\r\n"
                         "Selektion=" + longText + "\r\nSchriftart=" + longText + "\r\nZahlenFormat=" + longText + "\r\n"
                         "SchriftGroesse=0\r\n[Auswertung]\r\nZST=" + longText + "\r\n[PATH]\r\nARCPATH=/gone/drive\r\n"));
    TEvaluationState state;
    TViewState view;
    view.ZusatzEnabled = false;
    view.Zusatz = true;
    LoadSettings(state, view, CounterText);
    // Breite1 5 is raised to 30; Zeit 7 and SondEreig -1 fall back to 0 and 1. MaxKanal 0 becomes
    // 1, and SchriftGroesse 0 becomes 9. Text fields are cut to 132, 31, 20 and 255 characters.
    EXPECT_EQ(view.Breite1, 30);
    EXPECT_EQ(view.Zeit, 0);
    EXPECT_EQ(state.Settings.SondEreig, 1);
    EXPECT_EQ(state.ChannelCount, 1);
    EXPECT_FALSE(view.Zusatz); // a disabled switch is set off
    EXPECT_EQ(view.Selektion.size(), 132);
    EXPECT_EQ(view.FontName.size(), 31);
    EXPECT_EQ(state.Settings.ZahlenFormat.size(), 20);
    EXPECT_EQ(state.Settings.ZaehlerText.size(), 255);
    EXPECT_EQ(view.FontSize, 9);
    // A stored directory that is missing now is kept (a drive not plugged in).
    EXPECT_EQ(state.Settings.ArchivPfad, QStringLiteral("/gone/drive/"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/gone/drive")));

    // The same state is loaded again. MaxKanal 12 is cut to 8, SondEreig 3 falls back to 1, and
    // Zeit -1 to 0. With Zusatz enabled, the stored switch stays on.
    ASSERT_TRUE(writeIni("[Einstellungen]\r\nSondEreig=3\r\nMaxKanal=12\r\nZeit=-1\r\nZusatz=1\r\n"));
    TViewState enabled;
    LoadSettings(state, enabled, CounterText);
    EXPECT_EQ(state.Settings.SondEreig, 1);
    EXPECT_EQ(state.ChannelCount, 8);
    EXPECT_EQ(enabled.Zeit, 0);
    EXPECT_TRUE(enabled.Zusatz);

    // A MaxKanal that is not a number gives the default 4. SondEreig 0 and Zeit 2 lie in range and
    // are kept. DatumsFormat 2 leaves DateLayoutPerFile off, unlike 1 above.
    ASSERT_TRUE(writeIni("[Einstellungen]\r\nMaxKanal=viele\r\nSondEreig=0\r\nZeit=2\r\nDatumsFormat=2\r\n"));
    LoadSettings(state, enabled, CounterText);
    EXPECT_EQ(state.ChannelCount, 4); // not a number: the default
    EXPECT_EQ(state.Settings.SondEreig, 0);
    EXPECT_EQ(enabled.Zeit, 2);
    EXPECT_FALSE(state.DateLayoutPerFile);
}

TEST_F(SettingsTest, DefaultArchivePathFromTheSiblingProgram)
{
    const QString target = sandbox.root() + QStringLiteral("/arc/neu");
    // KELVOR.INI is read with a lower-case section and key and blanks around the equals sign. Its
    // path is taken as given and the folder is made.
    ASSERT_TRUE(testsupport::writeFile(sandbox.windowsDir() + QStringLiteral("KELVOR.INI"),
                                       "[path]\r\narcpath = " + target.toLocal8Bit() + "\r\n"));
    TEinstellungen s;
    DefaultArchivePath(s);
    EXPECT_EQ(s.ArchivPfad, target);
    EXPECT_TRUE(QFileInfo(target).isDir());

    // A drive C: path of the sibling lives below the home directory.
    ASSERT_TRUE(testsupport::writeFile(sandbox.windowsDir() + QStringLiteral("KELVOR.INI"), "[PATH]\r\nARCPATH=C:\\Daten\\Arc\r\n"));
    TEinstellungen c;
    DefaultArchivePath(c);
    EXPECT_EQ(c.ArchivPfad, homeDir() + QStringLiteral("/Daten/Arc"));
    EXPECT_TRUE(QFileInfo(c.ArchivPfad).isDir());

    // A directory that cannot be made gives the home directory.
    ASSERT_TRUE(testsupport::writeFile(sandbox.root() + QStringLiteral("/file"), "x"));
    ASSERT_TRUE(testsupport::writeFile(sandbox.windowsDir() + QStringLiteral("KELVOR.INI"),
                                       "[PATH]\r\nARCPATH=" + sandbox.root().toLocal8Bit() + "/file/arc\r\n"));
    TEinstellungen blocked;
    DefaultArchivePath(blocked);
    // The path lies below a regular file, so the folder cannot be made and the home directory is
    // used instead.
    EXPECT_EQ(blocked.ArchivPfad, homeDir());

    // A stored directory is left alone.
    TEinstellungen stored;
    // A path already set is neither replaced nor checked.
    stored.ArchivPfad = QStringLiteral("/media/usb/arc/");
    DefaultArchivePath(stored);
    EXPECT_EQ(stored.ArchivPfad, QStringLiteral("/media/usb/arc/"));

    // The bare drive root maps to home, a lower-case drive letter works too, and a path without a
    // drive is returned unchanged.
    EXPECT_EQ(settings::LocalPathFromWindows(QStringLiteral("C:\\")), homeDir());
    EXPECT_EQ(settings::LocalPathFromWindows(QStringLiteral("c:\\AUSWERT\\ARC")), homeDir() + QStringLiteral("/AUSWERT/ARC"));
    EXPECT_EQ(settings::LocalPathFromWindows(QStringLiteral("/srv/arc")), QStringLiteral("/srv/arc"));
}

// Any drive letter maps as C: does; the archive directory is never relative
// (a folder "D:\Daten\Arc" in the current directory would be made, and the
// archives looked up wherever the program was started).
TEST_F(SettingsTest, DefaultArchivePathOfAnyDriveLivesBelowTheHomeDirectory)
{
    const QString cwd = QDir::currentPath();
    // Working in the sandbox means any relative folder would be made inside it, where the checks
    // after the loop look for it.
    ASSERT_TRUE(QDir::setCurrent(sandbox.root()));
    // Another drive with backslashes, a lower-case drive with forward slashes, and a path with no
    // drive must all end below home.
    for (const QByteArray& sibling : {QByteArray("D:\\Daten\\Arc"), QByteArray("z:/Daten/Arc"), QByteArray("Daten\\Arc")}) {
        ASSERT_TRUE(testsupport::writeFile(sandbox.windowsDir() + QStringLiteral("KELVOR.INI"),
                                           "[PATH]\r\nARCPATH=" + sibling + "\r\n"));
        TEinstellungen s;
        DefaultArchivePath(s);
        EXPECT_EQ(s.ArchivPfad, homeDir() + QStringLiteral("/Daten/Arc")) << sibling.toStdString();
        EXPECT_TRUE(QFileInfo(s.ArchivPfad).isAbsolute());
        EXPECT_TRUE(QFileInfo(s.ArchivPfad).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(sandbox.root() + QStringLiteral("/D:\\Daten\\Arc")));
    EXPECT_FALSE(QFileInfo::exists(sandbox.root() + QStringLiteral("/Daten")));
    QDir::setCurrent(cwd);
    EXPECT_EQ(settings::LocalPathFromWindows(QStringLiteral("D:\\")), homeDir());
}

TEST_F(SettingsTest, AutoCommandLine)
{
    TEvaluationState state;
    TViewState initial;
    LoadSettings(state, initial, CounterText);

    // "AUTO" must be the first argument. The rest are joined with a blank into "D:\Daten\Archiv
    // 1\*.AGR" and split after the last backslash into folder and mask.
    EXPECT_TRUE(ReadCommandLine({QStringLiteral("AUTO"), QStringLiteral("D:\\Daten\\Archiv"), QStringLiteral("1\\*.AGR")}, state));
    EXPECT_TRUE(state.AutoMode);
    EXPECT_EQ(state.Settings.ArchivPfad, QStringLiteral("D:\\Daten\\Archiv 1\\"));
    EXPECT_EQ(state.Settings.DateiMaske, QStringLiteral("*.AGR"));

    // The run's values are saved at its end.
    SaveSettings(state, TViewState());
    TEvaluationState next;
    TViewState view;
    LoadSettings(next, view, CounterText);
    EXPECT_EQ(next.Settings.ArchivPfad, QStringLiteral("D:\\Daten\\Archiv 1\\"));
    EXPECT_EQ(next.Settings.DateiMaske, QStringLiteral("*.AGR"));

    // Slashes split the same way, and blanks inside the names are kept.
    EXPECT_TRUE(ReadCommandLine({QStringLiteral("AUTO"), QStringLiteral("/srv/arc hiv/x 1.AGW")}, next));
    EXPECT_EQ(next.Settings.ArchivPfad, QStringLiteral("/srv/arc hiv/"));
    EXPECT_EQ(next.Settings.DateiMaske, QStringLiteral("x 1.AGW"));

    // A colon inside a Linux name belongs to the name; a drive's colon ends the directory.
    EXPECT_TRUE(ReadCommandLine({QStringLiteral("AUTO"), QStringLiteral("/arc/T12:00*.AGR")}, next));
    EXPECT_EQ(next.Settings.ArchivPfad, QStringLiteral("/arc/"));
    EXPECT_EQ(next.Settings.DateiMaske, QStringLiteral("T12:00*.AGR"));
    EXPECT_TRUE(ReadCommandLine({QStringLiteral("AUTO"), QStringLiteral("C:*.AGR")}, next));
    EXPECT_EQ(next.Settings.ArchivPfad, QStringLiteral("C:"));
    EXPECT_EQ(next.Settings.DateiMaske, QStringLiteral("*.AGR"));

    TEvaluationState other;
    other.AutoMode = true;
    // The keyword is case-sensitive, and a rejected line clears AutoMode. A missing path, no
    // arguments, or AUTO not first are rejected as well. None of them touch the settings, which
    // keep the constructor's empty path and the *.AG? mask.
    EXPECT_FALSE(ReadCommandLine({QStringLiteral("auto"), QStringLiteral("/srv/x.AGR")}, other));
    EXPECT_FALSE(other.AutoMode);
    EXPECT_FALSE(ReadCommandLine({QStringLiteral("AUTO")}, other));
    EXPECT_FALSE(ReadCommandLine({}, other));
    EXPECT_FALSE(ReadCommandLine({QStringLiteral("/srv/x.AGR"), QStringLiteral("AUTO")}, other));
    EXPECT_TRUE(other.Settings.ArchivPfad.isEmpty());
    EXPECT_EQ(other.Settings.DateiMaske, QStringLiteral("*.AG?"));
}

TEST_F(SettingsTest, UnusableProgramDirectoryKeepsSettingsInTheRegistry)
{
    ASSERT_TRUE(testsupport::writeFile(sandbox.root() + QStringLiteral("/file"), "x"));
    // The program directory lies below a regular file and cannot be made, yet saving and loading
    // still agree through the registry store.
    EnvGuard program("VALDRAN_PROGRAM_DIR", sandbox.root() + QStringLiteral("/file/bin"));
    TEvaluationState state;
    state.Settings.ArchivPfad = QStringLiteral("/srv/arc/");
    TViewState view;
    view.Zeit = 2;
    SaveSettings(state, view);

    TEvaluationState loaded;
    TViewState got;
    LoadSettings(loaded, got, CounterText);
    EXPECT_EQ(loaded.Settings.ArchivPfad, QStringLiteral("/srv/arc/"));
    EXPECT_EQ(got.Zeit, 2);
}

// The session's settings that cannot be kept are named with their file and
// the reason, in the program's language; the file that was there stays whole.
TEST_F(SettingsTest, ASaveThatIsNotKeptNamesTheFileAndTheReason)
{
    platform::SetPlatformDialogsGerman(false);
    // The scope guard restores the dialog language even when an ASSERT below leaves the test
    // early.
    const auto resetLanguage = qScopeGuard([] { platform::ResetPlatformDialogsLanguage(); });
    TEvaluationState state;
    state.Settings.ArchivPfad = QStringLiteral("/srv/arc/");
    TViewState view;
    view.Zeit = 1;
    EXPECT_FALSE(SaveSettings(state, view).Failed());
    const QByteArray before = testsupport::readFile(iniPath());
    ASSERT_TRUE(before.contains("Zeit=1"));

    view.Zeit = 2;
    platform::TWriteFailure failure;
    {
        // While the disk is limited to 10 bytes, the save fails. It names the INI file and the
        // reason in English, the file keeps its old bytes, and only the file and its lock remain
        // in the folder.
        testsupport::TFullDisk full(10);
        failure = SaveSettings(state, view);
    }
    EXPECT_EQ(failure.FileName, iniPath());
    EXPECT_EQ(failure.Reason(), QStringLiteral("no space left on the disk"));
    EXPECT_EQ(testsupport::readFile(iniPath()), before);
    EXPECT_EQ(testsupport::entriesOf(sandbox.programDir()),
              (QStringList{QStringLiteral("valdran.INI"), QStringLiteral("valdran.INI.lock")}));

    // No store at all: the program's folder, the registry's and the temporary
    // folder each lie below a regular file. The program's INI file is named.
    platform::SetPlatformDialogsGerman(true);
    // With all three places below a regular file, the failure names the program's INI file and
    // gives the reason in German.
    ASSERT_TRUE(testsupport::writeFile(sandbox.root() + QStringLiteral("/file"), "x"));
    EnvGuard program("VALDRAN_PROGRAM_DIR", sandbox.root() + QStringLiteral("/file/bin"));
    EnvGuard registry("VALDRAN_REGISTRY_DIR", sandbox.root() + QStringLiteral("/file/registry"));
    EnvGuard temp("TMPDIR", sandbox.root() + QStringLiteral("/file/tmp"));
    failure = SaveSettings(state, view);
    EXPECT_EQ(failure.FileName, sandbox.root() + QStringLiteral("/file/bin/valdran.INI"));
    EXPECT_EQ(failure.Reason(), QStringLiteral("der Ordner existiert nicht, an seiner Stelle steht eine Datei"));
}

namespace {

// Text as UTF-16 bytes of one byte order, without a mark.
QByteArray Utf16(const QString& text, bool little)
{
    // Each UTF-16 code unit is split into its low and high byte and written in the chosen order.
    QByteArray out;
    for (const QChar c : text) {
        const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
        out.append(little ? lo : hi);
        out.append(little ? hi : lo);
    }
    return out;
}

} // namespace

// A settings file saved as "Unicode" by a Windows editor is read, and saved
// again in UTF-16 of its byte order; the user's own section stays byte for byte.
TEST_F(SettingsTest, AUtf16SettingsFileIsReadAndSavedInUtf16)
{
    const QString own = QStringLiteral("[Eigenes]\r\nNotiz=Zähler in Łódź, 20 °C\r\n; Kommentar\r\n");
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "UTF-16 LE" : "UTF-16 BE");
        // The byte order mark of each order, which the Windows editor writes first.
        const QByteArray mark = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        ASSERT_TRUE(writeIni(mark + Utf16(QStringLiteral("[Einstellungen]\r\nZahlenFormat=#.##\r\nZeit=2\r\n") + own, little)));
        TEvaluationState state;
        TViewState view;
        LoadSettings(state, view, CounterText);
        EXPECT_EQ(state.Settings.ZahlenFormat, QStringLiteral("#.##"));
        EXPECT_EQ(view.Zeit, 2);

        view.Zeit = 1;
        EXPECT_FALSE(SaveSettings(state, view).Failed());
        const QByteArray bytes = testsupport::readFile(iniPath());
        // The saved file keeps the mark and the changed Zeit in place, with new keys appended
        // after it in the same section. The user's own section is kept behind a line break, and
        // the Auswertung section with the counter text comes last.
        EXPECT_TRUE(bytes.startsWith(mark + Utf16(QStringLiteral("[Einstellungen]\r\nZahlenFormat=#.##\r\nZeit=1\r\nKonvert=1\r\n"), little)));
        EXPECT_TRUE(bytes.contains(Utf16(QStringLiteral("\r\n") + own, little)));
        EXPECT_TRUE(bytes.endsWith(Utf16(QStringLiteral("[Auswertung]\r\nZST=") + CounterText + QStringLiteral("\r\n"), little)));
        // An odd byte count would mean some part was written as single bytes.
        EXPECT_EQ(bytes.size() % 2, 0); // no single-byte line anywhere
    }
}

// Closing puts the settings into the file in one change: a disk that fills
// up half way keeps none of them, not the first few.
TEST_F(SettingsTest, TheSettingsOfOneSaveGoIntoTheFileInOneChange)
{
    const QByteArray before = "[Eigenes]\r\nA=1\r\n";
    // The file holds only a section of the user's own.
    ASSERT_TRUE(writeIni(before));
    TEvaluationState state;
    state.Settings.ArchivPfad = QStringLiteral("/srv/arc/");
    platform::TWriteFailure failure;
    {
        // Room for the section header and the first key, not for more.
        testsupport::TFullDisk full(before.size() + 30);
        // The disk allows the old bytes plus 30 more, so the save stops part way. It must fail and
        // leave the old bytes untouched.
        failure = SaveSettings(state, TViewState());
    }
    EXPECT_TRUE(failure.Failed());
    EXPECT_EQ(testsupport::readFile(iniPath()), before);
}

// A home folder that is missing is never made; the settings go to the
// temporary folder, the program says so at start, and the next start reads
// them from there.
TEST_F(SettingsTest, AMissingHomeFolderIsNeverMadeAndTheSettingsGoWhereTheyAreReadAgain)
{
    ASSERT_TRUE(testsupport::writeFile(sandbox.root() + QStringLiteral("/file"), "x"));
    // HOME points to a folder that does not exist. The config and registry overrides are cleared,
    // and the program directory is unusable, so only the temporary folder is left.
    const QString missing = sandbox.root() + QStringLiteral("/nohome");
    EnvGuard home2("HOME", missing);
    EnvGuard config("XDG_CONFIG_HOME", QString());
    EnvGuard registry("VALDRAN_REGISTRY_DIR", QString());
    EnvGuard program("VALDRAN_PROGRAM_DIR", sandbox.root() + QStringLiteral("/file/bin"));
    const testsupport::ProgramLanguage german(true);

    TEvaluationState state;
    TViewState view;
    LoadSettings(state, view, CounterText);
    // The notice names the usual file below the missing home and the fallback folder valdran-<uid>
    // in TMPDIR, in German.
    EXPECT_EQ(SettingsPlaceNotice(),
              QStringLiteral("Die Einstellungen können nicht an ihrem üblichen Ort gespeichert werden: "
                             "%1/.config/valdran/HKEY_CURRENT_USER.ini (der Ordner existiert nicht). Sie werden im "
                             "Ordner %2 gespeichert, der beim Neustart des Rechners geleert werden kann.")
                  .arg(missing, sandbox.root() + QStringLiteral("/tmp/valdran-") + QString::number(::getuid())));
    view.Zeit = 2;
    EXPECT_FALSE(SaveSettings(state, view).Failed());
    // Saving must not make the missing home folder.
    EXPECT_FALSE(QFileInfo::exists(missing));

    TViewState next;
    // The next load finds the saved Zeit in the temporary folder, again without making the home
    // folder.
    LoadSettings(state, next, CounterText);
    EXPECT_EQ(next.Zeit, 2);
    EXPECT_FALSE(QFileInfo::exists(missing));
}
