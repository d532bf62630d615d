#include "platform/DirectoryEntries.h"

#include "platform/TextCodec.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int DirectoryReadError(const QString& directory)
{
    DIR* dir = ::opendir(QFile::encodeName(directory).constData());
    if (dir == nullptr)
        return errno != 0 ? errno : EIO;
    ::closedir(dir);
    return 0;
}

std::vector<TDirectoryEntry> ListDirectoryEntries(const QString& directory)
{
    std::vector<TDirectoryEntry> entries;
    const QByteArray native = QFile::encodeName(directory.isEmpty() ? QStringLiteral(".") : directory);
    DIR* dir = ::opendir(native.constData());
    if (dir == nullptr)
        return entries;
    const int dirFd = ::dirfd(dir);
    for (;;) {
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr)
            break;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // The type after following links. d_type names the entry itself: a
        // regular file or a directory is told by it without a look at the
        // file; a link, or a file system that does not say, is looked at.
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_DIR)
            continue;
        if (!regular) {
            struct stat info {};
            const bool looked = ::fstatat(dirFd, name, &info, 0) == 0;
            if (looked && S_ISDIR(info.st_mode))
                continue;
            regular = looked && S_ISREG(info.st_mode);
        }
        TDirectoryEntry e;
        e.NativeName = QByteArray(name);
        e.NameIsUtf8 = IsValidUtf8(e.NativeName.constData(), std::size_t(e.NativeName.size()));
        e.Name = DecodeLine(e.NativeName);
        e.Regular = regular;
        entries.push_back(std::move(e));
    }
    ::closedir(dir);
    return entries;
}

int OpenRegularFileForReading(const QByteArray& nativePath)
{
    // O_NONBLOCK: opening a pipe for reading would wait for a writer. It does
    // nothing to a regular file.
    int fd;
    do
        fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace platform
