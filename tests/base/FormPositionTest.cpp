/*
 * Tests the form position store and its helpers. Covered are the names of INI sections and
 * registry keys, saving and restoring bounds through the registry and an INI file, the cases where
 * Restore declines, and the OnRestore and OnSave events. KeepFormOnScreen is checked for pulling
 * forms back into a screen area, and MainWindowBounds for sizing the main window. gtest builds the
 * fixture anew for each TEST_F, so each of those tests gets its own ProgramSandbox.
 */
#include "base/FormPosition.h"

#include "base/IniFiler.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "support/TestSupport.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

// A 1280 by 1024 screen at the origin, used as the screen area by the tests below.
const QRect kScreen(0, 0, 1280, 1024);

class FormPositionTest : public ::testing::Test {
protected:
    testsupport::ProgramSandbox sandbox;
};

TEST_F(FormPositionTest, KeyAndSectionNames)
{
    // The section is "Form_" plus the form name, and the registry key puts that section below the
    // FormPos path.
    EXPECT_EQ(FormPositionSection("AV_HauptFormular"), "Form_AV_HauptFormular");
    EXPECT_EQ(FormPositionRegistryKey("AV_HauptFormular"), "\\Software\\FormPos\\valdran\\Form_AV_HauptFormular");
}

// The inner scope ends the first store before a second one reads, so only what Save wrote can
// bring the values back.
TEST_F(FormPositionTest, RegistryPositionSurvivesARestart)
{
    {
        TFormPositionStore store;
        store.Depot = TDepot::dpRegistry;
        store.FormName = "AV_HauptFormular";
        store.Save({10, 20, 300, 200});
    }
    // The values are where other tools expect them.
    platform::Registry reg(platform::Registry::CurrentUser);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\FormPos\\valdran\\Form_AV_HauptFormular"));
    EXPECT_EQ(reg.ReadInteger("XPos"), 10);
    EXPECT_EQ(reg.ReadInteger("YPos"), 20);
    EXPECT_EQ(reg.ReadInteger("XSize"), 300);
    EXPECT_EQ(reg.ReadInteger("YSize"), 200);

    // A new store, as after a restart.
    TFormPositionStore store;
    store.Depot = TDepot::dpRegistry;
    store.FormName = "AV_HauptFormular";
    TFormBounds target;
    // The current bounds passed in are replaced by the stored ones. Differs then reports any
    // change from them, here a Left of 11 instead of 10.
    ASSERT_TRUE(store.Restore({0, 0, 779, 472}, kScreen, target));
    EXPECT_EQ(target, (TFormBounds{10, 20, 300, 200}));
    EXPECT_FALSE(store.Differs(target));
    EXPECT_TRUE(store.Differs({11, 20, 300, 200}));
}

TEST_F(FormPositionTest, NothingStoredKeepsTheWindowAndCreatesNoKey)
{
    TFormPositionStore store;
    store.Depot = TDepot::dpRegistry;
    store.FormName = "Leer";
    TFormBounds target{-1, -1, -1, -1};
    // With nothing stored, Restore returns false, leaves target untouched and records the passed
    // bounds as the last known ones.
    EXPECT_FALSE(store.Restore({5, 6, 700, 400}, kScreen, target));
    EXPECT_EQ(target, (TFormBounds{-1, -1, -1, -1}));
    EXPECT_EQ(store.LastKnown(), (TFormBounds{5, 6, 700, 400}));
    platform::Registry reg(platform::Registry::CurrentUser);
    EXPECT_FALSE(reg.KeyExists("Software\\FormPos\\valdran\\Form_Leer"));
}

TEST_F(FormPositionTest, ZeroOrNegativeSizesCountAsNothingStored)
{
    const QString ini = sandbox.root() + "/pos.ini";
    platform::IniFile file(ini);
    // Form_A has width 0, Form_B width -5 and no position, Form_C height 0; each of them counts as
    // nothing stored.
    file.WriteInteger("Form_A", "XPos", 100);
    file.WriteInteger("Form_A", "YPos", 100);
    file.WriteInteger("Form_A", "XSize", 0);
    file.WriteInteger("Form_A", "YSize", 300);
    file.WriteInteger("Form_B", "XSize", -5);
    file.WriteInteger("Form_B", "YSize", 300);
    file.WriteInteger("Form_C", "XSize", 400);
    file.WriteInteger("Form_C", "YSize", 0);

    for (const char* name : {"A", "B", "C"}) {
        TFormPositionStore store;
        store.IniFileName = ini;
        store.FormName = name;
        TFormBounds target;
        EXPECT_FALSE(store.Restore({1, 2, 3, 4}, kScreen, target)) << name;
        EXPECT_EQ(store.LastKnown(), (TFormBounds{1, 2, 3, 4})) << name;
    }
}

TEST_F(FormPositionTest, IniDepotUsesTheFormSectionAndTheProgramIniByDefault)
{
    TFormPositionStore store;
    // Without an IniFileName the store uses the program's default INI file, and the values land
    // there as text.
    EXPECT_EQ(store.GetIniFileName(), TIniFiler::DefaultIniName());
    store.FormName = "Optionen_Form";
    store.Save({30, 40, 500, 350});
    const platform::IniFile file(TIniFiler::DefaultIniName());
    EXPECT_EQ(file.ReadString("Form_Optionen_Form", "XPos", ""), "30");
    EXPECT_EQ(file.ReadString("Form_Optionen_Form", "YSize", ""), "350");

    TFormPositionStore again;
    again.FormName = "Optionen_Form";
    TFormBounds target;
    ASSERT_TRUE(again.Restore({}, kScreen, target));
    EXPECT_EQ(target, (TFormBounds{30, 40, 500, 350}));
}

TEST_F(FormPositionTest, InactiveStoreRestoresNothingAndFiresNothing)
{
    TFormPositionStore writer;
    writer.FormName = "F";
    writer.Save({1, 1, 200, 200});

    TFormPositionStore store;
    store.FormName = "F";
    // Switched off after a writer saved, so there was something it could have restored.
    store.Active = false;
    int restores = 0;
    store.OnRestore = [&] { ++restores; };
    TFormBounds target;
    EXPECT_FALSE(store.Restore({}, kScreen, target));
    EXPECT_EQ(restores, 0);
}

TEST_F(FormPositionTest, EventsFireAtEveryRestoreAndSave)
{
    TFormPositionStore store;
    store.FormName = "F";
    int restores = 0, saves = 0;
    store.OnRestore = [&] { ++restores; };
    store.OnSave = [&] { ++saves; };
    TFormBounds target;
    store.Restore({}, kScreen, target);
    // Each call fires its event, so two Saves of the same bounds count two.
    store.Save({1, 2, 3, 4});
    store.Save({1, 2, 3, 4});
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(saves, 2);
}

TEST(KeepFormOnScreen, LeftEdgeBeyondTheScreenIsPulledBack)
{
    // The documented case: left 1900 on a screen 1280 wide.
    EXPECT_EQ(KeepFormOnScreen({1900, 10, 800, 600}, kScreen).Left, 480);
    // A form wider than the screen goes to the left edge.
    EXPECT_EQ(KeepFormOnScreen({1900, 10, 1400, 600}, kScreen).Left, 0);
    EXPECT_EQ(KeepFormOnScreen({1900, 10, 1280, 600}, kScreen).Left, 0);
    // Within 20 pixels of the right end counts as off the screen.
    EXPECT_EQ(KeepFormOnScreen({1260, 10, 800, 600}, kScreen).Left, 480);
    EXPECT_EQ(KeepFormOnScreen({1259, 10, 800, 600}, kScreen).Left, 1259);
}

TEST(KeepFormOnScreen, TopEdgeUsesFiftyPixels)
{
    // A Top of 974 (1024 - 50) is pulled to 1024 - 600 = 424, while 973 stays. A form 2000 high
    // would start above the screen, so it takes 0.
    EXPECT_EQ(KeepFormOnScreen({10, 974, 800, 600}, kScreen).Top, 424);
    EXPECT_EQ(KeepFormOnScreen({10, 973, 800, 600}, kScreen).Top, 973);
    EXPECT_EQ(KeepFormOnScreen({10, 5000, 800, 2000}, kScreen).Top, 0);
}

TEST(KeepFormOnScreen, NegativePositionsStayAndSizesAreKept)
{
    // Only the right and bottom ends are checked; edges before the origin are left alone.
    const TFormBounds b = KeepFormOnScreen({-300, -40, 800, 600}, kScreen);
    EXPECT_EQ(b, (TFormBounds{-300, -40, 800, 600}));
}

TEST(KeepFormOnScreen, ScreenAreaNotAtTheOrigin)
{
    // Two screens side by side; the area spans both.
    const QRect area(0, 30, 3840, 1050);
    // 2500 lies inside the 3840-wide area, and 4000 gives 3840 - 800 = 3040. In shifted the right
    // end is 1100, so a form 2000 wide goes to the area's left edge, 100, not to 0.
    EXPECT_EQ(KeepFormOnScreen({2500, 100, 800, 600}, area).Left, 2500);
    EXPECT_EQ(KeepFormOnScreen({4000, 100, 800, 600}, area).Left, 3040);
    const QRect shifted(100, 0, 1000, 800);
    EXPECT_EQ(KeepFormOnScreen({2000, 0, 2000, 600}, shifted).Left, 100);
}

TEST(KeepFormOnScreen, ExtremeStoredValuesDoNotOverflow)
{
    // INT_MAX in both edges still gives 480 and 424, so the comparisons with the area's end do not
    // overflow.
    const TFormBounds b = KeepFormOnScreen({INT_MAX, INT_MAX, 800, 600}, kScreen);
    EXPECT_EQ(b.Left, 480);
    EXPECT_EQ(b.Top, 424);
}

// Across the cases, position and width come from the free area. The height is the smaller of the
// free height and the screen height less 40: 997 against 984 gives 984, and 1032 against 1040
// gives 1032. An empty free area stands for the whole screen.
TEST_F(FormPositionTest, TheMainWindowFillsTheScreenLessFortyPixelsAndKeepsClearOfPanels)
{
    struct Case {
        QRect screen, available, expected;
    };
    const Case cases[] = {
        // A screen without panels: its width and its height less 40 pixels.
        {{0, 0, 1280, 1024}, {0, 0, 1280, 1024}, {0, 0, 1280, 984}},
        // A panel at the bottom higher than 40 pixels: the window ends above it.
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1032}, {0, 0, 1920, 1032}},
        // A panel at the top and one at the left: the window begins after them.
        {{0, 0, 1280, 1024}, {48, 27, 1232, 997}, {48, 27, 1232, 984}},
        // A second screen to the right of the first.
        {{1280, 0, 1024, 768}, {1280, 0, 1024, 768}, {1280, 0, 1024, 728}},
        // No free area known: the whole screen counts.
        {{0, 0, 800, 600}, {}, {0, 0, 800, 560}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindowBounds(c.screen, c.available), c.expected) << c.screen.width() << "x" << c.screen.height();
}

} // namespace
