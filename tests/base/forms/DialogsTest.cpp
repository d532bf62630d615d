/*
 * Tests the directory-selection form TPfadMaske and the file-selection form TDateiPfadMaske. Each
 * fixture builds folders inside a ProgramSandbox, creates the form, and restores the process's
 * current directory in TearDown because some tests change it. Directory tests follow
 * BeginSelection, showing the window, a click or key, then FinishSelection with the dialog's
 * result, which writes the chosen directory into the path only on acceptance. File tests answer
 * the save dialog through the FakeHooks queues and inspect the requests it recorded; the last test
 * replays such a request in a real QFileDialog. While a form lives, the global PfadMaske or
 * DateiPfadMaske points at it, and destroying the form clears that pointer.
 */
#include "base/forms/ZT_DateiPfad.h"
#include "base/forms/ZT_PfadMaske.h"
#include "platform/forms/DefaultHooks.h"
#include "support/FakeHooks.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

namespace {
QString AppendBackslashForTest(const QString& dir)
{
    // Adds a '/' only when one is missing, so the root "/" stays a single separator, as the form's
    // own answers do.
    return dir.endsWith(u'/') ? dir : dir + u'/';
}
} // namespace

// ---- Directory selection ------------------------------------------------------------

class DirectoryDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldCurrent_ = QDir::currentPath();
        // The root is cleaned so that string comparisons with the paths the form reports do not
        // fail over doubled or trailing separators.
        root_ = QDir::cleanPath(sandbox_.root());
        ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/Archiv/Kunde A")));
        ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/Andere")));
        // The form is created after the folders exist, so it can start inside them.
        form_ = std::make_unique<TPfadMaske>();
    }
    void TearDown() override
    {
        // The form goes before the current directory is restored; a test may have moved the
        // current directory into the sandbox.
        form_.reset();
        QDir::setCurrent(oldCurrent_);
    }

    // Shows the window as SelectDirectory would, without its modal loop,
    // closes it with the button and answers what SelectDirectory answers.
    bool Run(QString& path, QPushButton* button)
    {
        // The arguments after the path become the window position, as the first test checks with
        // pos().
        form_->BeginSelection(path, 120, 80);
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        QTest::mouseClick(button, Qt::LeftButton);
        // The button must close the window; FinishSelection then gets the result code that closing
        // set.
        EXPECT_FALSE(form_->isVisible());
        return form_->FinishSelection(form_->result(), path);
    }

    // Members are destroyed in reverse order of declaration, so the sandbox outlives the form.
    testsupport::ProgramSandbox sandbox_;
    std::unique_ptr<TPfadMaske> form_;
    QString root_;
    QString oldCurrent_;
};

TEST_F(DirectoryDialog, ConfirmingGivesTheDirectoryWithOneClosingSeparator)
{
    EXPECT_EQ(PfadMaske, form_.get());
    QString path = root_ + QStringLiteral("/Archiv/");
    // The path already ends with '/', and the answer keeps exactly one closing separator.
    EXPECT_TRUE(Run(path, form_->OK_Knopf));
    EXPECT_EQ(path, root_ + QStringLiteral("/Archiv/"));
    EXPECT_EQ(form_->pos(), QPoint(120, 80));
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Pfadauswahl"));
}

TEST_F(DirectoryDialog, StartsInTheDirectoryPartOfThePath)
{
    // A path naming a file starts in its directory, and CurrentDirectory carries no closing
    // separator.
    form_->BeginSelection(root_ + QStringLiteral("/Archiv/Kunde A/x.AGR"), 0, 0);
    EXPECT_EQ(form_->CurrentDirectory(), root_ + QStringLiteral("/Archiv/Kunde A"));
    EXPECT_EQ(form_->PathLabel->text(), form_->CurrentDirectory());
    // The volume box shows the volume that holds the directory.
    const QString volume = form_->DriveBox->currentData().toString();
    // Either the root volume was chosen or the chosen volume is a proper prefix of the directory.
    EXPECT_TRUE(volume == QStringLiteral("/") || form_->CurrentDirectory().startsWith(volume + u'/')) << volume.toStdString();
}

TEST_F(DirectoryDialog, AMissingDirectoryStartsAtItsNearestExistingParent)
{
    // Neither "fehlt" nor "auch" exists, so the start climbs to "Archiv", and confirming returns
    // that with its closing separator.
    QString path = root_ + QStringLiteral("/Archiv/fehlt/auch/");
    EXPECT_TRUE(Run(path, form_->OK_Knopf));
    EXPECT_EQ(path, root_ + QStringLiteral("/Archiv/"));

    ASSERT_TRUE(QDir::setCurrent(root_ + QStringLiteral("/Andere")));
    // An empty path and a relative path that does not exist both fall back to the current
    // directory.
    EXPECT_EQ(TPfadMaske::StartDirectoryFor(QString()), root_ + QStringLiteral("/Andere"));
    EXPECT_EQ(TPfadMaske::StartDirectoryFor(QStringLiteral("nirgends\\ARC\\")), root_ + QStringLiteral("/Andere"));
    // A file in place of a directory: its parent.
    ASSERT_TRUE(testsupport::writeFile(root_ + QStringLiteral("/Andere/datei"), "x"));
    // "datei" is a file, so the climb passes it and stops at its directory "Andere".
    EXPECT_EQ(TPfadMaske::StartDirectoryFor(root_ + QStringLiteral("/Andere/datei/unten/")),
              root_ + QStringLiteral("/Andere"));
}

TEST_F(DirectoryDialog, CancelLeavesThePathAsItWas)
{
    const QString start = root_ + QStringLiteral("/Archiv/fehlt/");
    QString path = start;
    // Cancel returns false and leaves the missing path untouched, with no climb applied.
    EXPECT_FALSE(Run(path, form_->Abbruch_Knopf));
    EXPECT_EQ(path, start);

    // Esc cancels as well.
    form_->BeginSelection(path, 0, 0);
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    QTest::keyClick(form_.get(), Qt::Key_Escape);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_FALSE(form_->FinishSelection(form_->result(), path));
    EXPECT_EQ(path, start);
}

// As the list's hint says: a click only marks a folder, a double click
// makes it the current directory, which OK takes; Enter takes the marked
// folder and confirms.
TEST_F(DirectoryDialog, AClickMarksAFolderAndADoubleClickChoosesIt)
{
    form_->BeginSelection(root_ + QStringLiteral("/Archiv/"), 0, 0);
    form_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    auto* model = qobject_cast<QFileSystemModel*>(form_->DirectoryList->model());
    ASSERT_NE(model, nullptr);
    QTreeView* list = form_->DirectoryList;
    // The folder list is read in the background.
    auto shown = [&](const QString& dir) {
        const QModelIndex index = model->index(dir);
        list->scrollTo(index);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list->visualRect(model->index(dir)).isEmpty(); }));
        return list->visualRect(model->index(dir)).center();
    };
    const QString other = root_ + QStringLiteral("/Andere");
    const QPoint at = shown(other);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(list->currentIndex(), model->index(other));
    EXPECT_EQ(form_->PathLabel->text(), root_ + QStringLiteral("/Archiv"));
    // The path is preset to an arbitrary text so the test can see FinishSelection overwrite it.
    QString path = QStringLiteral("unverändert");
    // After a single click the label still shows "Archiv", and accepting returns "Archiv", not the
    // marked folder.
    EXPECT_TRUE(form_->FinishSelection(QDialog::Accepted, path));
    EXPECT_EQ(path, root_ + QStringLiteral("/Archiv/"));

    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(form_->PathLabel->text(), other);
    EXPECT_TRUE(form_->FinishSelection(QDialog::Accepted, path));
    EXPECT_EQ(path, other + QStringLiteral("/"));

    // Marked with the keyboard's arrows, taken with Enter.
    const QString customer = root_ + QStringLiteral("/Archiv/Kunde A");
    shown(customer);
    list->setFocus();
    // Setting the current index marks the folder without changing the label; Return then both
    // takes it and accepts the dialog.
    list->setCurrentIndex(model->index(customer));
    EXPECT_EQ(form_->PathLabel->text(), other);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->result(), QDialog::Accepted);
    EXPECT_TRUE(form_->FinishSelection(form_->result(), path));
    EXPECT_EQ(path, customer + QStringLiteral("/"));
}

TEST_F(DirectoryDialog, TheRootGivesASingleSeparator)
{
    // The first volume entry is expected to be the root.
    ASSERT_EQ(form_->DriveBox->itemData(0).toString(), QStringLiteral("/"));
    QString path = QStringLiteral("/");
    EXPECT_TRUE(Run(path, form_->OK_Knopf));
    EXPECT_EQ(path, QStringLiteral("/"));
    EXPECT_EQ(form_->DriveBox->currentIndex(), 0);
}

TEST_F(DirectoryDialog, ChoosingAnotherVolumeStartsAtItsRoot)
{
    form_->BeginSelection(root_ + QStringLiteral("/Archiv/"), 0, 0);
    QComboBox* box = form_->DriveBox;
    // With a single volume there is nothing to switch to.
    if (box->count() < 2)
        GTEST_SKIP() << "only one volume is mounted";
    // Picks whichever of the first two entries is not current.
    const int other = box->currentIndex() == 0 ? 1 : 0;
    box->setCurrentIndex(other);
    EXPECT_EQ(form_->CurrentDirectory(), box->itemData(other).toString());
    QString path;
    EXPECT_TRUE(form_->FinishSelection(QDialog::Accepted, path));
    // The chosen volume's root comes back with one closing separator.
    EXPECT_EQ(path, AppendBackslashForTest(box->itemData(other).toString()));
}

TEST_F(DirectoryDialog, AHiddenDirectoryCanBeTheStart)
{
    // A dot-prefixed directory is still reachable as a start and is marked in the list.
    ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/.versteckt/arc")));
    form_->BeginSelection(root_ + QStringLiteral("/.versteckt/arc/"), 0, 0);
    EXPECT_EQ(form_->CurrentDirectory(), root_ + QStringLiteral("/.versteckt/arc"));
    EXPECT_EQ(form_->DirectoryList->currentIndex().data(QFileSystemModel::FilePathRole).toString(),
              root_ + QStringLiteral("/.versteckt/arc"));
}

TEST_F(DirectoryDialog, CarriesItsTranslationTags)
{
    // The form carries tag 10 and its labels and buttons tags 1 to 4; the buddies tie each label's
    // mnemonic to its widget.
    const platform::TFormTranslations& t = form_->Translations();
    EXPECT_EQ(t.FormTag(), 10);
    EXPECT_EQ(platform::TagOf(form_->Verzeichnisse_Label), 1);
    EXPECT_EQ(platform::TagOf(form_->Laufwerke_Label), 2);
    EXPECT_EQ(platform::TagOf(form_->AktPfad_Label), 3);
    EXPECT_EQ(platform::TagOf(form_->Abbruch_Knopf), 4);
    EXPECT_EQ(form_->Laufwerke_Label->buddy(), form_->DriveBox);
    EXPECT_EQ(form_->Verzeichnisse_Label->buddy(), form_->DirectoryList);
    form_.reset();
    EXPECT_EQ(PfadMaske, nullptr);
}

// ---- File selection -----------------------------------------------------------------------

class FileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldCurrent_ = QDir::currentPath();
        // dir_ ends with '/', so file names can be appended to it directly.
        dir_ = sandbox_.root() + QStringLiteral("/Export/");
        ASSERT_TRUE(QDir().mkpath(dir_));
        form_ = std::make_unique<TDateiPfadMaske>();
    }
    void TearDown() override
    {
        form_.reset();
        QDir::setCurrent(oldCurrent_);
    }

    TFileRequest Request() const
    {
        // The base request: a CSV file name in the export directory with the export-data kind.
        TFileRequest r;
        r.FileName = QStringLiteral("tab.csv");
        r.Directory = dir_;
        r.FileKind = FileKindExportData;
        return r;
    }

    testsupport::ProgramSandbox sandbox_;
    testsupport::FakeHooks hooks_;
    std::unique_ptr<TDateiPfadMaske> form_;
    QString dir_;
    QString oldCurrent_;
};

TEST_F(FileDialog, AsksThroughTheSaveDialogWithTheLabelsWords)
{
    EXPECT_EQ(DateiPfadMaske, form_.get());
    // The word labels are hidden; they serve only as carriers for translated text.
    EXPECT_FALSE(form_->Dateien_Label->isVisible());
    // A language module has translated the labels before the first use.
    form_->Dateien_Label->setText(QStringLiteral("files"));
    form_->Daten_Label->setText(QStringLiteral("data"));
    form_->Abfrage_Label_2->setText(QStringLiteral("save"));

    // The queued answer is used by the first SelectFileOfKind; the second call finds the queue
    // empty and counts as cancelled.
    hooks_.fileAnswers.push_back({true, dir_ + QStringLiteral("Tag.htm"), 5});
    TFileRequest request = Request();
    form_->SelectFileOfKind(request);
    ASSERT_EQ(hooks_.saveRequests.size(), 1u);
    // The title joins the kind with the data label and the question word, and the filter begins
    // with the files label and the CSV pattern.
    EXPECT_EQ(hooks_.saveRequests[0].Title, QStringLiteral("Export-data save"));
    EXPECT_TRUE(hooks_.saveRequests[0].Filter.startsWith(QStringLiteral("Export-files (*.CSV)|*.CSV|")));
    EXPECT_TRUE(request.Accepted);
    EXPECT_EQ(request.Directory, dir_);
    EXPECT_EQ(request.FileName, QStringLiteral("Tag.htm"));
    // The index 5 given by the hook arrives in the request one lower, as 4.
    EXPECT_EQ(request.FilterIndex, 4);

    // The tables were translated once; later label changes leave them, the
    // question word is read each time.
    form_->Dateien_Label->setText(QStringLiteral("Dateien"));
    form_->Abfrage_Label_2->setText(QStringLiteral("speichern"));
    TFileRequest second = Request();
    form_->SelectFileOfKind(second);     // cancelled
    ASSERT_EQ(hooks_.saveRequests.size(), 2u);
    EXPECT_EQ(hooks_.saveRequests[1].Title, QStringLiteral("Export-data speichern"));
    EXPECT_TRUE(hooks_.saveRequests[1].Filter.startsWith(QStringLiteral("Export-files")));
    EXPECT_FALSE(second.Accepted);
    // TypeChange with index 2 swaps the extension for XLS, upper case.
    EXPECT_EQ(form_->TypeChange(FileKindExportData, 2, QStringLiteral("a.CSV")), QStringLiteral("a.XLS"));
}

TEST_F(FileDialog, RefusingToOverwriteLeavesTheRequestUnaccepted)
{
    // An existing file makes the form ask before overwriting; the queued No answer leaves the
    // request unaccepted after exactly one message.
    ASSERT_TRUE(testsupport::writeFile(dir_ + QStringLiteral("tab.csv"), "alt"));
    hooks_.fileAnswers.push_back({true, dir_ + QStringLiteral("tab.csv"), 1});
    hooks_.kindAnswers.push_back(platform::TMessageAnswer::No);
    TFileRequest request = Request();
    form_->SelectFileOfKind(request);
    EXPECT_FALSE(request.Accepted);
    EXPECT_EQ(hooks_.kindMessages.size(), 1u);
}

TEST_F(FileDialog, CarriesTheWordsOnTaggedHiddenLabels)
{
    // The texts live on hidden labels tagged 1 to 5; Abfrage_Label_1 holds "öffnen" before any
    // translation.
    EXPECT_EQ(form_->windowTitle(), QStringLiteral("Dateiauswahl"));
    EXPECT_EQ(platform::TagOf(form_->Abfrage_Label_1), 1);
    EXPECT_EQ(form_->Abfrage_Label_1->text(), QStringLiteral("öffnen"));
    EXPECT_EQ(platform::TagOf(form_->Abfrage_Label_2), 2);
    EXPECT_EQ(platform::TagOf(form_->Dateien_Label), 3);
    EXPECT_EQ(platform::TagOf(form_->Daten_Label), 4);
    EXPECT_EQ(platform::TagOf(form_->Visualisierungsparameter_Label), 5);
    EXPECT_EQ(form_->Translations().Entries().size(), 5u);
    form_.reset();
    EXPECT_EQ(DateiPfadMaske, nullptr);
}

// The platform's own save dialog, driven with the request the selection makes.
TEST_F(FileDialog, TheSaveDialogFollowsThePickedTypeAndReportsIt)
{
    TFileRequest request = Request();
    // No answer is queued, so the call is cancelled and only its recorded request is of use.
    form_->SelectFileOfKind(request);               // cancelled; only the request is wanted
    ASSERT_EQ(hooks_.saveRequests.size(), 1u);
    const platform::TFileDialogRequest shown = hooks_.saveRequests.front();

    QFileDialog dialog;
    platform::SetUpFileDialog(dialog, shown, true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // These object names belong to Qt's own widget-based file dialog; the ASSERTs stop the test if
    // they are not found.
    auto* typeBox = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* nameEdit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(typeBox, nullptr);
    ASSERT_NE(nameEdit, nullptr);
    EXPECT_EQ(typeBox->currentIndex(), 0);
    EXPECT_EQ(nameEdit->text(), QStringLiteral("tab.csv"));

    // Excel: the name follows, as the user wrote it (lower case).
    typeBox->setFocus();
    // Moving to the second filter renames the file, keeping the lower case of the name as entered.
    QTest::keyClick(typeBox, Qt::Key_Down);
    EXPECT_EQ(typeBox->currentIndex(), 1);
    EXPECT_EQ(nameEdit->text(), QStringLiteral("tab.xls"));
    // "Alle Dateien" leaves it.
    QTest::keyClick(typeBox, Qt::Key_End);
    EXPECT_EQ(nameEdit->text(), QStringLiteral("tab.xls"));

    QTest::keyClick(typeBox, Qt::Key_Up);           // HTML
    EXPECT_EQ(nameEdit->text(), QStringLiteral("tab.htm"));
    QTest::keyClick(nameEdit, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    // FileDialogAnswerOf maps the closed dialog back to an answer: HTML is filter 5, the same
    // index the first test's hook returned.
    const platform::TFileDialogAnswer answer = platform::FileDialogAnswerOf(dialog, shown, dialog.result());
    EXPECT_TRUE(answer.Accepted);
    EXPECT_EQ(answer.FilterIndex, 5);
    EXPECT_EQ(QFileInfo(answer.FileName).fileName(), QStringLiteral("tab.htm"));
    // QFileInfo of dir_, which ends with '/', gives the export directory itself as absolutePath.
    EXPECT_EQ(QFileInfo(answer.FileName).absolutePath(), QFileInfo(dir_).absolutePath());
}
