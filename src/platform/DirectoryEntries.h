#pragma once
// Directory entries as the file system holds them, and opening a file only
// when it is a regular one.
//
// A name on Linux is bytes, not text. Names copied from old Windows shares
// come in Windows-1252 (Latin-1) bytes, "M\xfcller.AGR", which are no UTF-8:
// Qt reads them with U+FFFD in place of the byte and can never open the file
// under that name again. Here a name is read as the other text on disk is
// (UTF-8 when valid, else Windows-1252), and its bytes are kept to open it.
//
// A symbolic link may lead to a device ("/dev/zero" gives bytes for ever), a
// pipe (opening it waits for a writer) or a directory; only regular files
// hold data worth reading.
#include <QByteArray>
#include <QString>

#include <vector>

namespace platform {

struct TDirectoryEntry {
    QString Name;           // the bytes read as UTF-8 when valid, else as Windows-1252
    QByteArray NativeName;  // the bytes of the name, which open the file
    bool NameIsUtf8 = true; // Name gives the bytes back through QFile::encodeName
    bool Regular = false;   // a regular file, after following symbolic links
};

// The entries of a directory other than directories (after following links)
// and "." and "..", in the order the file system gives them. An entry that
// cannot be looked at (a dangling link, a loop of links) counts as not
// regular. Empty when the directory cannot be read.
std::vector<TDirectoryEntry> ListDirectoryEntries(const QString& directory);

// 0 when the directory can be read, else the system's error number (ENOENT
// for a missing one, ENOTDIR when a file stands in its path, EACCES, ...).
int DirectoryReadError(const QString& directory);

// Opens a file for reading when it is a regular file after following links;
// -1 for anything else (missing, a directory, a device, a pipe, a socket).
// Never waits on a pipe. The caller closes the descriptor.
int OpenRegularFileForReading(const QByteArray& nativePath);

} // namespace platform
