/*
 * Shared groundwork for the fuzz targets: a single offscreen Qt application that discards Qt's
 * messages, one scratch directory for the process, and ways to turn raw fuzz bytes into numbers,
 * texts, cell tables and grids. Input is a cursor over the caller's buffer, which must outlive it;
 * its reads never fail and answer zero or empty once the bytes run out. CellTable cuts bytes into
 * cells that LenientText decodes, and FillGridFromTable moves all rows but the first into a grid.
 * ZipEntry and WellFormedXml let a target check a writer's output, and failed file access aborts
 * the process.
 */
#include "FuzzSupport.h"

#include "platform/StringGrid.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

namespace fuzzsupport {

namespace {

void DropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

void EnsureApplication()
{
    // Targets call this for every input, so only the first call creates the application.
    if (QCoreApplication::instance() != nullptr)
        return;
    // Offscreen unless the environment names a platform, so no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(DropMessage);
    // Static because QGuiApplication keeps argc and argv by reference, and they must stay valid
    // for its whole life.
    static int argc = 1;
    static char name[] = "valdran_fuzz";
    static char* argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);   // lives until the process ends
}

const QString& ScratchDirectory()
{
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir;
        if (!d->isValid()) {
            std::fprintf(stderr, "no scratch directory\n");
            std::abort();
        }
        return d;
    }();
    // The trailing slash lets callers append a file name directly.
    static const QString path = dir->path() + QLatin1Char('/');
    return path;
}

uint8_t Input::Byte()
{
    // Past the end this answers 0 and leaves pos_ where it is.
    return pos_ < size_ ? data_[pos_++] : 0;
}

// Missing bytes stay zero and memcpy takes the bit pattern in host byte order, so with only 3
// bytes left those fill the first 3 bytes of the double.
double Input::Double()
{
    unsigned char bytes[sizeof(double)] = {};
    for (unsigned char& b : bytes)
        b = Byte();
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// The 0 byte is consumed but not decoded, so "ab\0cd" answers "ab", then "cd", then an empty text.
QString Input::Text()
{
    const std::size_t start = pos_;
    while (pos_ < size_ && data_[pos_] != 0)
        ++pos_;
    const QString text = platform::DecodeLine(reinterpret_cast<const char*>(data_ + start), pos_ - start);
    if (pos_ < size_)
        ++pos_;   // the 0 byte
    return text;
}

QByteArray Input::Rest()
{
    const QByteArray rest(reinterpret_cast<const char*>(data_ + pos_), qsizetype(size_ - pos_));
    // The cursor ends at size_, so later reads answer zero or empty.
    pos_ = size_;
    return rest;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate keeps no tail of an earlier, longer file, and a short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::abort();
    }
    return file.readAll();
}

void FillGridFromTable(platform::TStringGridModel& grid, const std::vector<QStringList>& table)
{
    // The first table row is ignored for the width, and the grid gets at least one row and one
    // column: a table of only one row gives a 1 x 1 grid with no cell set. Rows of widths 2 and 5
    // after the first give 5 columns and 2 rows, grid row r taking table row r + 1.
    int cols = 1;
    for (std::size_t r = 1; r < table.size(); ++r)
        cols = std::max(cols, int(table[r].size()));
    const int rows = std::max(1, int(table.size()) - 1);
    grid.SetColCount(cols);
    grid.SetRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const std::size_t source = std::size_t(r) + 1;
        if (source < table.size())
            for (int c = 0; c < int(table[source].size()); ++c)
                grid.SetCell(c, r, table[source][c]);
    }
}

QString LenientText(const char* data, std::size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    QString out;
    out.reserve(qsizetype(size));
    std::size_t i = 0;
    const auto continuation = [&](std::size_t at) { return at < size && (p[at] & 0xC0) == 0x80; };
    while (i < size) {
        const unsigned b = p[i];
        char32_t code = b;
        std::size_t length = 1;
        // Only the lead byte's range and its continuation bytes are checked, so overlong forms
        // decode too: C0 80 gives U+0000 and ED A0 80 gives U+D800.
        if (b >= 0xC0 && b < 0xE0 && continuation(i + 1)) {
            code = ((b & 0x1F) << 6) | (p[i + 1] & 0x3F);
            length = 2;
        } else if (b >= 0xE0 && b < 0xF0 && continuation(i + 1) && continuation(i + 2)) {
            code = ((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            length = 3;
        } else if (b >= 0xF0 && b < 0xF8 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
            code = ((b & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12) | ((p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
            // Four bytes can reach 0x1FFFFF; the remainder keeps the code in range, e.g. F7 BF BF
            // BF gives 0x1FFFFF - 0x110000 = U+EFFFF, written as a surrogate pair below.
            code %= 0x110000;
            length = 4;
        }
        if (code >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(code)));
            out.append(QChar(QChar::lowSurrogate(code)));
        } else {
            out.append(QChar(char16_t(code)));   // a surrogate stays alone
        }
        // A byte that starts no complete sequence moves on by one and stands for its Latin-1
        // value, e.g. a lone C3 at the end gives U+00C3.
        i += length;
    }
    return out;
}

std::vector<QStringList> CellTable(const QByteArray& bytes, int maxRows, int maxCells)
{
    std::vector<QStringList> rows;
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    // The test i <= n makes empty input one row with one empty cell. "a FE b FF c" gives rows [a,
    // b] and [c], and a trailing FF adds a row holding one empty cell.
    while (i <= n && int(rows.size()) < maxRows) {
        QStringList row;
        for (;;) {
            qsizetype end = i;
            while (end < n && uchar(p[end]) != 0xFE && uchar(p[end]) != 0xFF)
                ++end;
            // Cells beyond maxCells are still scanned, so their separators keep counting, but they
            // are dropped.
            if (row.size() < maxCells)
                row << LenientText(p + i, std::size_t(end - i));
            i = end + 1;
            if (end >= n || uchar(p[end]) == 0xFF)
                break;
        }
        rows.push_back(row);
    }
    return rows;
}

namespace {

// Little-endian read of 1 to 4 bytes: 50 4B 05 06 gives 0x06054B50. No bounds check here; the
// callers check first.
uint32_t Le(const QByteArray& b, qsizetype at, int bytes)
{
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k)
        v = (v << 8) | uchar(b[at + k]);
    return v;
}

} // namespace

bool ZipEntry(const QByteArray& zip, const QByteArray& name, QByteArray* content)
{
    // The end record lies in the last 22 + 65535 bytes.
    qsizetype end = -1;
    // Backwards from the last place a 22-byte end record fits, as far as the longest archive
    // comment reaches; an archive under 22 bytes is never scanned and answers false.
    for (qsizetype at = zip.size() - 22; at >= 0 && at >= zip.size() - 22 - 65535; --at) {
        if (Le(zip, at, 4) == 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return false;
    // The end record's entry count at offset 10 and the central directory's offset at 16; each
    // central header has 46 fixed bytes, then name, extra field and comment.
    const uint32_t entries = Le(zip, end + 10, 2);
    qsizetype at = qsizetype(Le(zip, end + 16, 4));
    for (uint32_t e = 0; e < entries; ++e) {
        if (at + 46 > zip.size() || Le(zip, at, 4) != 0x02014b50)
            return false;
        const uint32_t method = Le(zip, at + 10, 2);
        const uint32_t packed = Le(zip, at + 20, 4);
        const uint32_t size = Le(zip, at + 24, 4);
        const uint32_t nameLength = Le(zip, at + 28, 2);
        const uint32_t extra = Le(zip, at + 30, 2);
        const uint32_t comment = Le(zip, at + 32, 2);
        const qsizetype local = qsizetype(Le(zip, at + 42, 4));
        if (at + 46 + qsizetype(nameLength) > zip.size())
            return false;
        if (zip.mid(at + 46, nameLength) == name) {
            if (local + 30 > zip.size() || Le(zip, local, 4) != 0x04034b50)
                return false;
            // The data begins after the local header's 30 bytes plus its own name and extra
            // lengths, which can differ from those in the central header.
            const qsizetype data = local + 30 + qsizetype(Le(zip, local + 26, 2)) + qsizetype(Le(zip, local + 28, 2));
            if (data + qsizetype(packed) > zip.size())
                return false;
            if (method == 0) {
                *content = zip.mid(data, packed);
                return content->size() == qsizetype(size);
            }
            // A matching name with a method other than stored or deflated ends the search with
            // false.
            if (method != 8)
                return false;
            content->resize(qsizetype(size));
            z_stream z{};
            // Negative window bits read raw deflate data with no zlib header, as ZIP stores it.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
                return false;
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef*>(content->data());
            z.avail_out = size;
            const int result = inflate(&z, Z_FINISH);
            // One Z_FINISH call into a buffer of the declared size; the entry counts only when the
            // stream ended there and filled exactly that size.
            const bool whole = result == Z_STREAM_END && z.total_out == size;
            inflateEnd(&z);
            return whole;
        }
        at += 46 + qsizetype(nameLength) + qsizetype(extra) + qsizetype(comment);
    }
    return false;
}

bool WellFormedXml(const QByteArray& bytes, QString* error)
{
    QXmlStreamReader reader(bytes);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError() && error != nullptr)
        *error = QStringLiteral("%1 at line %2 column %3")
                     .arg(reader.errorString())
                     .arg(reader.lineNumber())
                     .arg(reader.columnNumber());
    return !reader.hasError();
}

void Fail(const char* target, const char* what, const QString& detail)
{
    std::fprintf(stderr, "%s: %s [%s]\n", target, what, detail.toUtf8().constData());
    std::abort();
}

} // namespace fuzzsupport
