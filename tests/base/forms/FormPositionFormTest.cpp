#include "base/forms/FormPosition.h"

#include "platform/Registry.h"
#include "platform/forms/WindowFrame.h"
#include "support/TestSupport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const QRect kScreen(0, 0, 1280, 1024);

TFormBounds Stored(const QString& form)
{
    return ReadStoredFormBounds(TDepot::dpRegistry, QString(), form);
}

// A window whose own close handling can refuse, as a busy main window does.
class RefusingWidget : public QWidget {
public:
    bool refuse = false;
protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

// A window class of our own, named as the program's windows are.
class TSonde_Form : public QWidget {
    Q_OBJECT
};

class FormPositionFormTest : public ::testing::Test {
protected:
    TFormPosition* attach(QWidget* w, const QString& name)
    {
        w->setObjectName(name);
        auto* fp = new TFormPosition(w);
        fp->SetDepot(TDepot::dpRegistry);
        fp->SetScreenArea(kScreen);
        return fp;
    }
    static void settle() { QCoreApplication::processEvents(); }
    // Shown and on the screen, framed by the platform (the offscreen platform
    // gives every window a frame of 2 pixels).
    static void showFramed(QWidget& w)
    {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        settle();
    }
    // Moved or sized by the user: the window's outer bounds change.
    static void place(QWidget& w, int left, int top, int width, int height)
    {
        platform::SetOuterGeometry(&w, QRect(left, top, width, height));
        settle();
    }

    testsupport::ProgramSandbox sandbox;
};

TEST_F(FormPositionFormTest, RestoresOnFirstShowAndSavesOnClose)
{
    WriteStoredFormBounds(TDepot::dpRegistry, QString(), "Haupt", {100, 120, 400, 300});
    RefusingWidget w;
    w.resize(200, 100);
    int restores = 0;
    TFormPosition* fp = attach(&w, "Haupt");
    fp->OnRestore = [&](QObject* sender) {
        EXPECT_EQ(sender, fp);
        ++restores;
    };
    showFramed(w);
    EXPECT_EQ(restores, 1);
    // The stored bounds are the outer ones: the frame's top left, the size
    // with the frame.
    EXPECT_EQ(w.frameGeometry(), QRect(100, 120, 400, 300));
    EXPECT_LT(w.size().height(), 300);

    place(w, 200, 220, 500, 320);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(Stored("Haupt"), (TFormBounds{200, 220, 500, 320}));

    // Shown again (as after being minimised): nothing is restored.
    WriteStoredFormBounds(TDepot::dpRegistry, QString(), "Haupt", {10, 10, 300, 300});
    showFramed(w);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(200, 220));
    w.hide();
}

TEST_F(FormPositionFormTest, StoredPositionBeyondTheScreenIsPulledBack)
{
    WriteStoredFormBounds(TDepot::dpRegistry, QString(), "Weit", {1900, 10, 800, 600});
    QWidget w;
    attach(&w, "Weit");
    showFramed(w);
    EXPECT_EQ(w.frameGeometry(), QRect(480, 10, 800, 600));
    w.hide();
}

TEST_F(FormPositionFormTest, RefusedCloseSavesNothing)
{
    WriteStoredFormBounds(TDepot::dpRegistry, QString(), "Busy", {50, 60, 300, 200});
    RefusingWidget w;
    TFormPosition* fp = attach(&w, "Busy");
    showFramed(w);
    place(w, 300, 310, 300, 200);
    w.refuse = true;
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(Stored("Busy"), (TFormBounds{50, 60, 300, 200}));

    // An inactive component saves nothing either, but the window's own
    // handling still runs and decides.
    w.refuse = false;
    fp->SetActive(false);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(Stored("Busy"), (TFormBounds{50, 60, 300, 200}));
}

TEST_F(FormPositionFormTest, DestroyWithoutCloseStoresTheNewPosition)
{
    WriteStoredFormBounds(TDepot::dpRegistry, QString(), "Weg", {50, 60, 300, 200});
    auto* w = new QWidget;
    attach(w, "Weg");
    showFramed(*w);
    place(*w, 70, 80, 300, 200);
    delete w;
    EXPECT_EQ(Stored("Weg"), (TFormBounds{70, 80, 300, 200}));
}

TEST_F(FormPositionFormTest, NeverShownWindowOverwritesNothing)
{
    WriteStoredFormBounds(TDepot::dpRegistry, QString(), "Nie", {50, 60, 300, 200});
    auto* w = new QWidget;
    attach(w, "Nie");
    w->resize(640, 480);
    delete w;
    EXPECT_EQ(Stored("Nie"), (TFormBounds{50, 60, 300, 200}));
}

TEST_F(FormPositionFormTest, FirstStartStoresOnlyWhatChanged)
{
    QWidget w;
    w.resize(320, 240);
    int saves = 0;
    TFormPosition* fp = attach(&w, "Neu");
    fp->OnSave = [&](QObject*) { ++saves; };
    showFramed(w);
    // Nothing stored: the window keeps its bounds, and closing unchanged
    // writes nothing.
    EXPECT_EQ(w.size(), QSize(320, 240));
    w.close();
    EXPECT_EQ(saves, 0);
    platform::Registry reg;
    EXPECT_FALSE(reg.KeyExists("Software\\FormPos\\valdran\\Form_Neu"));
    // Moved later, it is stored at the next close, with its frame.
    showFramed(w);
    w.move(40, 50);
    settle();
    w.close();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(Stored("Neu"), (TFormBounds{40, 50, w.frameGeometry().width(), w.frameGeometry().height()}));
    EXPECT_GT(Stored("Neu").Width, 320);
}

TEST_F(FormPositionFormTest, FormNameFallsBackToTheClassName)
{
    QWidget w;
    TFormPosition fp(&w);
    EXPECT_EQ(fp.FormName(), "QWidget");
    w.setObjectName("TabAus_Form");
    EXPECT_EQ(fp.FormName(), "TabAus_Form");
}

TEST_F(FormPositionFormTest, DestroyedWindowIsStoredUnderItsOwnClassName)
{
    // At destruction the window's class is already gone to its base; the name
    // taken while it was whole is the one used.
    auto* w = new TSonde_Form;
    auto* fp = new TFormPosition(w);
    fp->SetDepot(TDepot::dpRegistry);
    fp->SetScreenArea(kScreen);
    showFramed(*w);
    w->move(33, 44);
    settle();
    delete w;
    EXPECT_EQ(Stored("Sonde_Form").Left, 33);
    EXPECT_EQ(Stored("Sonde_Form").Top, 44);
    EXPECT_EQ(Stored("QWidget"), TFormBounds{});
}

} // namespace

#include "FormPositionFormTest.moc"
