#pragma once
// Every file the program writes is written whole or not at all: the bytes go
// into a temporary file in the same directory (same file system, so the rename
// is atomic), every write is checked, then the file is flushed, synced to disk
// and closed, and only then renamed over its final name. On any failure the
// temporary file is removed and a file that was there before stays as it was.
//
// QSaveFile is not used: Qt 6.4 renames over the old file even when its final
// flush failed, so a full disk replaced a good file with a cut one.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace platform {

enum class TPlatformText;

// Why a file could not be written, in both of the program's languages: the
// program's own texts take it in the program's language, a numbered message
// (German in every language) takes the German one. Every reason is a text of
// ours, never one of the C library or of a file format's library.
struct TWriteReason {
    QString German;
    QString English;

    bool IsEmpty() const { return German.isEmpty() && English.isEmpty(); }
    // In the program's language (PlatformDialogsGerman).
    QString Text() const;
    QString Text(bool german) const { return german ? German : English; }
};

// A file that could not be written: its name, the system's error number and
// the reason.
struct TWriteFailure {
    QString FileName;
    // The system error number (errno) that made the write fail; 0 when the
    // failure has none (a file cut short, a library's refusal).
    int ErrorCode = 0;
    TWriteReason Why;

    // The failure of fileName with the system error number errorCode.
    static TWriteFailure FromError(const QString& fileName, int errorCode);

    bool Failed() const { return !FileName.isEmpty() || !Why.IsEmpty(); }
    // The reason in the program's language, or in the language asked for.
    QString Reason() const { return Why.Text(); }
    QString Reason(bool german) const { return Why.Text(german); }
    // The text a message inserts: the file's full path and, in parentheses,
    // the reason ("/home/anna/Berichte/STANDARD.HTM (kein Speicherplatz mehr
    // auf dem Datenträger)"); in the program's language, or in the language
    // asked for.
    QString Text() const;
    QString Text(bool german) const;
};

// The reason for a system error number (errno) of a write of fileName: no
// space left, no permission, a read-only disk, a missing folder, a folder
// that takes no new files, ...; a number without a reason of its own gives
// "system error N". A missing entry (ENOENT) in a folder that exists is the
// folder refusing new files (a file written into /proc), not a missing folder.
TWriteReason WriteFailureReason(int errorNumber, const QString& fileName = QString());
// The reason when a writer failed without a system error number.
TWriteReason WriteFailedReason();
// One of the platform's reasons (TPlatformText::Write...) in both languages.
TWriteReason WriteReason(TPlatformText reason);
// The reason when a file format's library refused to write, by its own error
// number (its texts are English only).
TWriteReason LibraryErrorReason(int libraryError);

class SafeFile {
public:
    explicit SafeFile(QString fileName);
    // Removes the temporary file unless the file was committed.
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Creates the temporary file beside the final name and opens Device() on
    // it. False (with WriteFailure) when the final name is a directory or not
    // writable, or the directory refuses the temporary file.
    bool Open();
    // Creates the temporary file for a writer that opens and writes it itself
    // (libxlsxwriter); it writes to TemporaryName(), then Commit().
    bool Reserve();

    // The final name as given.
    const QString& FileName() const { return fileName_; }
    // The temporary file while open or reserved, else empty.
    const QString& TemporaryName() const { return tempName_; }
    // The buffered device on the temporary file (after Open).
    QFile& Device() { return *file_; }

    // Appends bytes; false at a short write. The first failure is kept and
    // makes Commit fail.
    bool Write(const char* data, qint64 size);
    bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }

    // A writer's own failure: Commit then fails with this reason and system
    // error number (an empty reason: the error number's, else a general one).
    // When the device failed already, its reason is kept.
    void Fail(const TWriteReason& reason = {}, int errorCode = 0);
    bool Failed() const { return !error_.IsEmpty(); }

    // The complete file must end in marker (blanks and line ends after it
    // allowed); a file without it counts as cut. For writers that answer
    // success whatever their device did (Qt's PDF engine).
    void RequireEnding(const QByteArray& marker) { ending_ = marker; }

    // Flushes, syncs and closes the temporary file, checks it and renames it
    // over the final name. False with WriteFailure on any failure; the
    // temporary file is gone then and an earlier file is untouched.
    bool Commit();
    // Drops the temporary file; the final name is not touched.
    void Cancel();

    // Why the last Open, Reserve, Write or Commit failed, or why the device
    // refused what was written through it: the file's name, the system error
    // number and the reason.
    TWriteFailure WriteFailure() const;

private:
    bool create(bool keepOpen);
    bool fail(const TWriteReason& reason, int errorCode = 0);
    bool failErrno(int err);
    bool checkFile(qint64 expectedSize);

    QString fileName_;
    QString target_;     // the file the rename replaces (a link's target)
    QString tempName_;
    std::unique_ptr<QFile> file_;
    QByteArray ending_;
    TWriteReason error_;
    int errorCode_ = 0;
    int deviceErrno_ = 0; // the first system error the device met
    bool committed_ = false;
};

// Writes bytes as the whole file fileName. False with the file and the
// reason in *failure.
bool WriteWholeFile(const QString& fileName, const QByteArray& bytes, TWriteFailure* failure = nullptr);

// An advisory lock (flock) on "<fileName>.lock" beside a file that several
// program instances change by read, change and rename: held from the reading
// to the rename, so no instance loses another's change. Readers need none,
// since the rename replaces the file whole.
class FileLock {
public:
    explicit FileLock(const QString& fileName);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the lock file could not be opened or locked.
    bool Locked() const { return fd_ >= 0; }
    // The system error number when it could not.
    int Error() const { return error_; }

    static QString LockFileName(const QString& fileName);

private:
    int fd_ = -1;
    int error_ = 0;
};

} // namespace platform
