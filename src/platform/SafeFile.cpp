#include "platform/SafeFile.h"

#include "platform/PlatformTexts.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

QString WriteFailureReason(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // the file-size limit of the process: the disk is full for it
        return PlatformText(TPlatformText::WriteNoSpace);
    case EACCES:
    case EPERM:
        return PlatformText(TPlatformText::WriteNoPermission);
    case EROFS: return PlatformText(TPlatformText::WriteReadOnly);
    case ENOENT: return PlatformText(TPlatformText::WriteFolderMissing);
    case ENOTDIR: return PlatformText(TPlatformText::WritePathNotFolder);
    case EISDIR: return PlatformText(TPlatformText::WriteIsFolder);
    case ENAMETOOLONG: return PlatformText(TPlatformText::WriteNameTooLong);
    case ELOOP: return PlatformText(TPlatformText::WriteLinkLoop);
    case EIO: return PlatformText(TPlatformText::WriteIoError);
    case 0: return WriteFailedReason();
    default:
        return PlatformText(TPlatformText::WriteSystemError).arg(errorNumber) + QStringLiteral(" (")
            + QString::fromLocal8Bit(std::strerror(errorNumber)) + QLatin1Char(')');
    }
}

QString WriteFailedReason()
{
    return PlatformText(TPlatformText::WriteFailed);
}

QString TWriteFailure::Text() const
{
    const QString path = FileName.isEmpty() ? QString() : QFileInfo(FileName).absoluteFilePath();
    if (Reason.isEmpty())
        return path;
    if (path.isEmpty())
        return Reason;
    return path + QStringLiteral(" (") + Reason + QLatin1Char(')');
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

bool SafeFile::fail(const QString& reason)
{
    if (error_.isEmpty())
        error_ = reason;
    return false;
}

bool SafeFile::failErrno(int err)
{
    return fail(WriteFailureReason(err));
}

void SafeFile::Fail(const QString& reason)
{
    // A writer gives up mostly because the device refused its bytes: that is
    // the reason the user can act on.
    if (deviceErrno_ != 0)
        failErrno(deviceErrno_);
    fail(reason.isEmpty() ? WriteFailedReason() : reason);
}

QString SafeFile::ErrorString() const
{
    if (error_.isEmpty() && deviceErrno_ != 0)
        return WriteFailureReason(deviceErrno_);
    return error_;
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
    error_.clear();
    deviceErrno_ = 0;
    committed_ = false;
    if (fileName_.isEmpty())
        return fail(PlatformText(TPlatformText::WriteNoName));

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
            return fail(PlatformText(TPlatformText::WriteNotAFile));
        if (!ti.isWritable())
            return failErrno(EACCES);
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
        ok = fail(PlatformText(TPlatformText::WriteIncomplete));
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
            ok = fail(PlatformText(TPlatformText::WriteIncomplete));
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
        *failure = ok ? TWriteFailure{} : file.Failure();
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
