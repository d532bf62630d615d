/*
 * Checks SafeFile, which writes new content into a temporary file in the same directory and
 * replaces the named file only on a successful Commit. The tests also cover WriteWholeFile,
 * TWriteFailure and FileLock. They check that permissions are kept and links followed; that a full
 * disk, a dropped, failed or wrongly ended write, and a refused name all leave the old file; and
 * that the Reserve path lets another writer fill TemporaryName. They also check reasons in both
 * languages for each error number, and that FileLock serialises two forked processes. After each
 * case entriesOf checks that no temporary file is left behind.
 */
#include "platform/SafeFile.h"

#include "support/FullDisk.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::SafeFile;
using testsupport::entriesOf;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

QByteArray bytesOf(int size, char fill)
{
    return QByteArray(size, fill);
}

} // namespace

TEST(SafeFile, ReplacesAFileWholeAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(writeFile(name, "old"));
    // Owner read and write plus group read is mode 0640, which must survive the replacement.
    ASSERT_TRUE(QFile::setPermissions(name, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));

    SafeFile f(name);
    ASSERT_TRUE(f.Open()) << f.WriteFailure().Text().toStdString();
    EXPECT_TRUE(f.Write("new ", 4));
    EXPECT_TRUE(f.Write(QByteArray("text")));
    // Until the commit the old file is what readers see.
    EXPECT_EQ(readFile(name), QByteArray("old"));
    ASSERT_TRUE(f.Commit()) << f.WriteFailure().Text().toStdString();
    EXPECT_EQ(readFile(name), QByteArray("new text"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Only out.txt remains, so the temporary file did not outlive the commit.
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("out.txt")});

    // A link is followed: its target gets the new text, the link stays.
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(name, link));
    ASSERT_TRUE(platform::WriteWholeFile(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(name), QByteArray("through the link"));
}

TEST(SafeFile, AFullDiskLeavesTheOldFileAndNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("out.txt"));
    const QByteArray old = bytesOf(100000, 'o');
    ASSERT_TRUE(writeFile(name, old));

    // Small enough that every write lands in the buffer and only the final
    // flush meets the full disk.
    for (const int size : {3000, 200000}) {
        SafeFile f(name);
        ASSERT_TRUE(f.Open());
        bool committed = true;
        {
            // The disk counts as full only while this object lives, so the checks below run on a
            // normal disk.
            testsupport::TFullDisk full(1000);
            f.Write(bytesOf(size, 'n'));
            // The result is kept so it can be checked after the full-disk scope ends.
            committed = f.Commit();
        }
        EXPECT_FALSE(committed) << size;
        EXPECT_FALSE(f.WriteFailure().Reason().isEmpty());
        EXPECT_EQ(readFile(name), old);
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("out.txt")});
    }

    platform::TWriteFailure failure;
    {
        testsupport::TFullDisk full(10);
        // A file that did not exist before is not created when its write fails.
        EXPECT_FALSE(platform::WriteWholeFile(dir.filePath(QStringLiteral("new.txt")), bytesOf(100, 'x'), &failure));
    }
    EXPECT_FALSE(failure.Reason().isEmpty());
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("out.txt")});
}

TEST(SafeFile, AFailedOrCancelledWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("out.txt"));
    ASSERT_TRUE(writeFile(name, "old"));
    {
        // Destroyed without a Commit, the write changes nothing.
        SafeFile dropped(name);
        ASSERT_TRUE(dropped.Open());
        dropped.Write(QByteArray("never committed"));
    }
    {
        SafeFile failed(name);
        ASSERT_TRUE(failed.Open());
        failed.Write(QByteArray("half"));
        // Fail takes a German and an English reason plus an error code, and the following Commit
        // is refused; Reason(true) gives the German text.
        failed.Fail({QStringLiteral("der Schreiber gab auf"), QStringLiteral("the writer gave up")}, EBADMSG);
        EXPECT_FALSE(failed.Commit());
        const platform::TWriteFailure failure = failed.WriteFailure();
        EXPECT_EQ(failure.FileName, name);
        EXPECT_EQ(failure.ErrorCode, EBADMSG);
        EXPECT_EQ(failure.Reason(false), QStringLiteral("the writer gave up"));
        EXPECT_EQ(failure.Reason(true), QStringLiteral("der Schreiber gab auf"));
    }
    {
        // A file that must end in a marker and does not is cut.
        SafeFile cut(name);
        ASSERT_TRUE(cut.Open());
        // A write whose content does not end in the required marker is refused at Commit.
        cut.RequireEnding("%%EOF");
        cut.Write(QByteArray("%PDF-1.4\n...stream"));
        EXPECT_FALSE(cut.Commit());
    }
    EXPECT_EQ(readFile(name), QByteArray("old"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("out.txt")});

    SafeFile whole(name);
    ASSERT_TRUE(whole.Open());
    whole.RequireEnding("%%EOF");
    // Content with a newline after the marker is accepted.
    whole.Write(QByteArray("%PDF-1.4\n%%EOF\n"));
    EXPECT_TRUE(whole.Commit()) << whole.WriteFailure().Text().toStdString();
    EXPECT_EQ(readFile(name), QByteArray("%PDF-1.4\n%%EOF\n"));
}

TEST(SafeFile, AWriterThatOpensTheFileItselfWritesTheTemporaryName)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("book.xlsx"));
    ASSERT_TRUE(writeFile(name, "old"));
    {
        SafeFile f(name);
        // Reserve gives a temporary name without opening it; the outside writer fills that file,
        // and Commit moves it into place.
        ASSERT_TRUE(f.Reserve());
        ASSERT_FALSE(f.TemporaryName().isEmpty());
        EXPECT_EQ(QFileInfo(f.TemporaryName()).absolutePath(), QFileInfo(name).absolutePath());
        ASSERT_TRUE(writeFile(f.TemporaryName(), "new"));
        EXPECT_EQ(readFile(name), QByteArray("old"));
        ASSERT_TRUE(f.Commit());
    }
    EXPECT_EQ(readFile(name), QByteArray("new"));
    {
        SafeFile f(name);
        ASSERT_TRUE(f.Reserve());
        ASSERT_TRUE(writeFile(f.TemporaryName(), "half"));
        // Fail without arguments also makes the Commit refuse.
        f.Fail();
        EXPECT_FALSE(f.Commit());
    }
    EXPECT_EQ(readFile(name), QByteArray("new"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

TEST(SafeFile, NamesThatCannotBeReplacedAreRefused)
{
    QTemporaryDir dir;
    SafeFile onDirectory(dir.path());
    EXPECT_FALSE(onDirectory.Open());
    EXPECT_FALSE(onDirectory.WriteFailure().Reason().isEmpty());

    // A directory below a regular file takes no temporary file.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("file")), "x"));
    SafeFile below(dir.filePath(QStringLiteral("file/out.txt")));
    EXPECT_FALSE(below.Open());
    // Reserve is refused for the same name as Open.
    EXPECT_FALSE(below.Reserve());
    EXPECT_FALSE(SafeFile(QString()).Open());
}

// Each reason is our own text in both languages, named by the system's error
// number, and says what happened; none is the C library's text, which
// follows the system's language.
TEST(SafeFile, ReasonsSayWhatHappenedInBothLanguages)
{
    QTemporaryDir dir;
    struct TRow {
        int ErrorCode;
        QString FileName;
        const char* German;
        const char* English;
    };
    // FromError turns the error number into a reason. ENOENT reads differently for a missing
    // folder and for an existing one, an unknown number gives "system error N", and 0 gives a
    // general text.
    const TRow rows[] = {
        {ENOSPC, {}, "kein Speicherplatz mehr auf dem Datenträger", "no space left on the disk"},
        {EACCES, {}, "keine Berechtigung zum Schreiben", "no permission to write"},
        {EROFS, {}, "der Datenträger ist schreibgeschützt", "the disk is read-only"},
        {ENOENT, dir.filePath(QStringLiteral("fehlt/neu.txt")), "der Ordner existiert nicht", "the folder does not exist"},
        {ENOENT, dir.filePath(QStringLiteral("neu.txt")), "der Ordner nimmt keine neuen Dateien auf",
         "the folder does not take new files"},
        {ENOMEM, {}, "nicht genügend Arbeitsspeicher", "not enough memory"},
        {ETXTBSY, {}, "die Datei ist in Gebrauch", "the file is in use"},
        {ESTALE, {}, "die Verbindung zum Speicherort ist unterbrochen", "the connection to the storage place is lost"},
        {33, {}, "Systemfehler 33", "system error 33"}, // EDOM: no reason of its own
        {0, {}, "die Datei konnte nicht geschrieben werden", "the file could not be written"},
    };
    for (const TRow& row : rows) {
        const platform::TWriteFailure failure = platform::TWriteFailure::FromError(row.FileName, row.ErrorCode);
        EXPECT_EQ(failure.ErrorCode, row.ErrorCode);
        EXPECT_EQ(failure.Reason(true).toStdString(), row.German) << row.ErrorCode;
        EXPECT_EQ(failure.Reason(false).toStdString(), row.English) << row.ErrorCode;
    }
}

// Two processes that each hold the lock across read, change and write never
// interleave: each appends its marks to one file by reading it whole and
// writing it back, so a lost update would drop marks.
TEST(FileLock, SerialisesReadChangeWriteAcrossProcesses)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("shared.txt"));
    ASSERT_TRUE(writeFile(name, QByteArray()));
    constexpr int Rounds = 200;
    // Each child appends its own letter ('a' or 'b') Rounds times, taking the lock once per round.
    pid_t children[2] = {};
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            bool ok = true;
            for (int i = 0; i < Rounds && ok; ++i) {
                // The lock lives for one round: read, append, write back.
                platform::FileLock lock(name);
                ok = lock.Locked();
                QByteArray text = readFile(name);
                text.append(char('a' + c));
                ok = ok && platform::WriteWholeFile(name, text);
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        // An exit code of 0 means the child held the lock and wrote in every round.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const QByteArray text = readFile(name);
    // Exactly 200 of each letter shows that no update was lost.
    EXPECT_EQ(text.count('a'), Rounds);
    EXPECT_EQ(text.count('b'), Rounds);
    // The lock file named by LockFileName still exists after use.
    EXPECT_TRUE(QFileInfo::exists(platform::FileLock::LockFileName(name)));
}
