#include "platform/SafeFile.h"

#include "platform/PlatformTexts.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Whether the folder that holds, or would hold, name exists.
bool folderOfExists(const QString& name)
{
    QString entry = name;
    while (entry.size() > 1 && entry.endsWith(QLatin1Char('/')))
        entry.chop(1);
    return QFileInfo(QFileInfo(entry).absolutePath()).isDir();
}

} // namespace

TWriteReason WriteReason(TPlatformText reason)
{
    return {PlatformText(reason, true), PlatformText(reason, false)};
}

QString TWriteReason::Text() const
{
    return Text(PlatformDialogsGerman());
}

TWriteReason WriteFailureReason(int errorNumber, const QString& fileName)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // the file-size limit of the process: the disk is full for it
        return WriteReason(TPlatformText::WriteNoSpace);
    case EACCES:
    case EPERM:
        return WriteReason(TPlatformText::WriteNoPermission);
    case EROFS: return WriteReason(TPlatformText::WriteReadOnly);
    case ENOENT:
        // A folder that exists and still answers "no such file" takes no new
        // files (the kernel's own folders): telling the user it is missing
        // would send him looking for it.
        if (!fileName.isEmpty() && folderOfExists(fileName))
            return WriteReason(TPlatformText::WriteFolderRefuses);
        return WriteReason(TPlatformText::WriteFolderMissing);
    case ENOTDIR: return WriteReason(TPlatformText::WritePathNotFolder);
    case EISDIR: return WriteReason(TPlatformText::WriteIsFolder);
    case ENAMETOOLONG: return WriteReason(TPlatformText::WriteNameTooLong);
    case ELOOP: return WriteReason(TPlatformText::WriteLinkLoop);
    case EIO: return WriteReason(TPlatformText::WriteIoError);
    case ENOMEM: return WriteReason(TPlatformText::WriteNoMemory);
    case EMFILE:
    case ENFILE:
        return WriteReason(TPlatformText::WriteTooManyFiles);
    case EBUSY:
    case ETXTBSY:
        return WriteReason(TPlatformText::WriteBusy);
    case EEXIST: return WriteReason(TPlatformText::WriteExists);
    case EINVAL:
    case EOPNOTSUPP:
    case EXDEV:
    case EMLINK:
        return WriteReason(TPlatformText::WriteNotSupported);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return WriteReason(TPlatformText::WriteNoDevice);
    case ESTALE:
    case ENOTCONN:
    case ENOLINK:
    case ECOMM:
    case EREMOTEIO:
    case ECONNRESET:
    case ECONNABORTED:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
        return WriteReason(TPlatformText::WriteConnectionLost);
    case 0: return WriteFailedReason();
    default: {
        // The C library's own text would follow the system's language, not
        // the program's: the number is all the user gets, in our words.
        const TWriteReason reason = WriteReason(TPlatformText::WriteSystemError);
        return {reason.German.arg(errorNumber), reason.English.arg(errorNumber)};
    }
    }
}

TWriteReason WriteFailedReason()
{
    return WriteReason(TPlatformText::WriteFailed);
}

TWriteReason LibraryErrorReason(int libraryError)
{
    const TWriteReason reason = WriteReason(TPlatformText::WriteLibraryError);
    return {reason.German.arg(libraryError), reason.English.arg(libraryError)};
}

TWriteFailure TWriteFailure::FromError(const QString& fileName, int errorCode)
{
    return {fileName, errorCode, WriteFailureReason(errorCode, fileName)};
}

QString TWriteFailure::Text() const
{
    return Text(PlatformDialogsGerman());
}

QString TWriteFailure::Text(bool german) const
{
    const QString path = FileName.isEmpty() ? QString() : QFileInfo(FileName).absoluteFilePath();
    const QString reason = Reason(german);
    if (reason.isEmpty())
        return path;
    if (path.isEmpty())
        return reason;
    return path + QStringLiteral(" (") + reason + QLatin1Char(')');
}

namespace {

// A name in the target's directory that no other file has: ".<name>.<random>".
QString candidateName(const QString& target)
{
    const QFileInfo fi(target);
    static const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 8; ++i)
        suffix += QLatin1Char(digits[QRandomGenerator::global()->bounded(36)]);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QLatin1Char('.') + suffix;
}

// The temporary file's device. It starts the disk's writing of what has
// gone out every few megabytes, so the sync before the rename finds little
// left to wait for: a large export costs the same as without the sync.
// It also keeps the system error number of the first write that failed, so
// the user learns why (the device itself keeps only a text).
class SyncingFile : public QFile {
public:
    explicit SyncingFile(int* failedErrno) : failedErrno_(failedErrno) {}

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        errno = 0;
        const qint64 written = QFile::writeData(data, len);
        if ((written < 0 || error() != QFileDevice::NoError) && *failedErrno_ == 0)
            *failedErrno_ = errno != 0 ? errno : EIO;
        const qint64 end = pos();
        if (written > 0 && end - started_ >= Step) {
            // Whatever still sits in the write buffer is left for the next step.
            const qint64 upTo = end - Slack;
            if (upTo > started_) {
                (void)::sync_file_range(handle(), started_, upTo - started_, SYNC_FILE_RANGE_WRITE);
                started_ = upTo;
            }
        }
        return written;
    }

private:
    static constexpr qint64 Step = 4 << 20;
    static constexpr qint64 Slack = 1 << 20;
    int* failedErrno_;
    qint64 started_ = 0;
};

} // namespace

SafeFile::SafeFile(QString fileName) : fileName_(std::move(fileName)) {}

SafeFile::~SafeFile()
{
    if (!committed_)
        Cancel();
}

bool SafeFile::fail(const TWriteReason& reason, int errorCode)
{
    if (error_.IsEmpty()) {
        error_ = reason;
        errorCode_ = errorCode;
    }
    return false;
}

bool SafeFile::failErrno(int err)
{
    // A missing entry is looked up in the folder the file goes into.
    return fail(WriteFailureReason(err, target_.isEmpty() ? fileName_ : target_), err);
}

void SafeFile::Fail(const TWriteReason& reason, int errorCode)
{
    // A writer gives up mostly because the device refused its bytes: that is
    // the reason the user can act on.
    if (deviceErrno_ != 0)
        failErrno(deviceErrno_);
    if (reason.IsEmpty())
        fail(errorCode != 0 ? WriteFailureReason(errorCode, target_) : WriteFailedReason(), errorCode);
    else
        fail(reason, errorCode);
}

TWriteFailure SafeFile::WriteFailure() const
{
    if (error_.IsEmpty() && deviceErrno_ != 0)
        return {fileName_, deviceErrno_, WriteFailureReason(deviceErrno_, target_)};
    if (error_.IsEmpty())
        return {};
    return {fileName_, errorCode_, error_};
}

bool SafeFile::Open()
{
    return create(true);
}

bool SafeFile::Reserve()
{
    return create(false);
}

bool SafeFile::create(bool keepOpen)
{
    Cancel();
    error_ = {};
    errorCode_ = 0;
    deviceErrno_ = 0;
    committed_ = false;
    if (fileName_.isEmpty())
        return fail(WriteReason(TPlatformText::WriteNoName));

    // A link is followed: the file it points to is replaced, the link stays.
    const QFileInfo fi(fileName_);
    target_ = fi.absoluteFilePath();
    if (fi.isSymLink()) {
        const QString canonical = fi.canonicalFilePath();
        target_ = canonical.isEmpty() ? fi.symLinkTarget() : canonical;
    }
    const QFileInfo ti(target_);
    mode_t mode = 0666;
    bool keepMode = false;
    if (ti.exists()) {
        if (ti.isDir())
            return failErrno(EISDIR);
        if (!ti.isFile())
            return fail(WriteReason(TPlatformText::WriteNotAFile));
        // The system says why the file refuses writes: a read-only disk is
        // not a question of permission.
        if (::access(QFile::encodeName(target_).constData(), W_OK) != 0)
            return failErrno(errno);
        struct stat st {};
        if (::stat(QFile::encodeName(target_).constData(), &st) == 0) {
            mode = st.st_mode & 07777;
            keepMode = true;
        }
    }

    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempName_ = candidateName(target_);
        fd = ::open(QFile::encodeName(tempName_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            const int err = errno;
            tempName_.clear();
            return failErrno(err);
        }
    }
    if (fd < 0) {
        tempName_.clear();
        return failErrno(EEXIST);
    }
    // The new file keeps the permissions of the one it replaces.
    if (keepMode)
        (void)::fchmod(fd, mode);
    if (!keepOpen) {
        ::close(fd);
        return true;
    }
    file_ = std::make_unique<SyncingFile>(&deviceErrno_);
    if (!file_->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        Cancel();
        return fail(WriteFailedReason());
    }
    return true;
}

bool SafeFile::Write(const char* data, qint64 size)
{
    if (!file_ || !file_->isOpen())
        return fail(WriteFailedReason());
    if (Failed())
        return false;
    if (size <= 0)
        return true;
    if (file_->write(data, size) != size)
        return failErrno(deviceErrno_ != 0 ? deviceErrno_ : EIO);
    return true;
}

bool SafeFile::checkFile(qint64 expectedSize)
{
    const QByteArray native = QFile::encodeName(tempName_);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failErrno(errno);
    bool ok = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ok = failErrno(errno);
    } else if (expectedSize >= 0 && st.st_size != expectedSize) {
        ok = fail(WriteReason(TPlatformText::WriteIncomplete));
    } else if (expectedSize < 0 && ::fsync(fd) != 0) {
        // A file another writer wrote still has to reach the disk.
        ok = failErrno(errno);
    }
    if (ok && !ending_.isEmpty()) {
        const qint64 tail = std::min<qint64>(st.st_size, 1024);
        QByteArray last(tail, '\0');
        const ssize_t got = ::pread(fd, last.data(), size_t(tail), st.st_size - tail);
        if (got != tail)
            ok = failErrno(got < 0 ? errno : EIO);
        else if (!last.trimmed().endsWith(ending_))
            ok = fail(WriteReason(TPlatformText::WriteIncomplete));
    }
    ::close(fd);
    return ok;
}

bool SafeFile::Commit()
{
    if (committed_)
        return true;
    if (tempName_.isEmpty()) {
        fail(WriteFailedReason());
        return false;
    }
    qint64 expected = -1;
    if (file_) {
        // The device's own error first: it is why the writer stopped.
        if (!Failed() && file_->error() != QFileDevice::NoError)
            failErrno(deviceErrno_ != 0 ? deviceErrno_ : EIO);
        errno = 0;
        if (!Failed() && !file_->flush())
            failErrno(errno != 0 ? errno : EIO);
        if (!Failed() && ::fsync(file_->handle()) != 0)
            failErrno(errno);
        expected = file_->pos();
        errno = 0;
        file_->close();
        if (!Failed() && file_->error() != QFileDevice::NoError)
            failErrno(errno != 0 ? errno : EIO);
        file_.reset();
    }
    if (!Failed())
        checkFile(expected);
    if (Failed()) {
        Cancel();
        return false;
    }
    if (::rename(QFile::encodeName(tempName_).constData(), QFile::encodeName(target_).constData()) != 0) {
        failErrno(errno);
        Cancel();
        return false;
    }
    tempName_.clear();
    committed_ = true;
    return true;
}

void SafeFile::Cancel()
{
    if (file_) {
        file_->close();
        file_.reset();
    }
    if (!tempName_.isEmpty())
        ::unlink(QFile::encodeName(tempName_).constData());
    tempName_.clear();
}

bool WriteWholeFile(const QString& fileName, const QByteArray& bytes, TWriteFailure* failure)
{
    SafeFile file(fileName);
    const bool ok = file.Open() && file.Write(bytes) && file.Commit();
    if (failure != nullptr)
        *failure = ok ? TWriteFailure{} : file.WriteFailure();
    return ok;
}

// ---- FileLock -------------------------------------------------------------------

QString FileLock::LockFileName(const QString& fileName)
{
    return fileName + QStringLiteral(".lock");
}

FileLock::FileLock(const QString& fileName)
{
    const QByteArray native = QFile::encodeName(LockFileName(fileName));
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        error_ = errno;
        ::close(fd);
        return;
    }
    fd_ = fd;
}

FileLock::~FileLock()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

} // namespace platform
