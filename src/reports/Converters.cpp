/*
 * Implements the report editor's converters: a fixed table of plain-text, HTML and Markdown
 * converters, plus a separate rich-text entry that hands its work to the RTF reader and writer.
 * Each converter is three function pointers over raw bytes. An import reads the whole file, runs
 * the format check, then passes the bytes to Import; an export fills a byte array that
 * WriteWholeFile then writes. The filter string and the name list both put rich text in front of
 * the table's entries in table order, which keeps their indexes aligned.
 */
#include "reports/Converters.h"

#include "platform/Hooks.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"
#include "reports/RtfExport.h"
#include "reports/RtfReader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

namespace converters {

namespace {

const char* const kNotCorrectFormat = "Not the correct file format";
const char* const kCouldNotExport = "Coult not export document";

// Every converter message is a plain OK box titled with the application name, built from a Latin-1
// literal.
void showMessage(const char* text)
{
    platform::ShowMessageBox(QString::fromLatin1(text), QCoreApplication::applicationName(), platform::mb::Ok);
}

// Text files hold no NUL bytes; binary files nearly always do.
bool looksLikeText(const QByteArray& data)
{
    // Only the first 64 KiB are searched, so a large file whose first NUL byte comes later still
    // counts as text.
    return !data.left(64 * 1024).contains('\0');
}

// ---- Rich text ------------------------------------------------------------------

bool rtfCorrect(const QByteArray& data) { return rtf::LooksLikeRtf(data); }
bool rtfImport(const QByteArray& data, QTextDocument& doc) { return rtf::ReadRtf(data, &doc); }
bool rtfExport(const QTextDocument& doc, QByteArray& out)
{
    // An empty RTF result counts as a failed export, so ExportWithConverter writes nothing in that
    // case.
    out = rtf::DocumentToRtf(doc);
    return !out.isEmpty();
}

// ---- Plain text: Windows-1252 lines, UTF-8 where a line needs it, as the
// program's other text files.

bool textImport(const QByteArray& data, QTextDocument& doc)
{
    // The copy lets the three-byte prefix be dropped before decoding without touching the caller's
    // bytes.
    QByteArray bytes = data;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    doc.setPlainText(platform::DecodeText(bytes));
    return true;
}

bool textExport(const QTextDocument& doc, QByteArray& out)
{
    // The text is split on line feeds so that EncodeLines can choose Windows-1252 or UTF-8 for
    // each line.
    out = platform::EncodeLines(doc.toPlainText().split(QLatin1Char('\n')));
    return true;
}

// ---- HTML ------------------------------------------------------------------------

QString decodeHtml(const QByteArray& data)
{
    // An encoding that Qt finds in the data decides first; otherwise valid UTF-8 is read as UTF-8
    // and anything else as Windows-1252, so decoding always yields some text.
    if (const auto enc = QStringConverter::encodingForHtml(data)) {
        QStringDecoder dec(*enc);
        return dec.decode(data);
    }
    return platform::IsValidUtf8(data.constData(), std::size_t(data.size()))
               ? QString::fromUtf8(data)
               : platform::DecodeWindows1252(data.constData(), std::size_t(data.size()));
}

bool htmlCorrect(const QByteArray& data)
{
    // Data with a NUL byte in its first 64 KiB is refused unless it starts with one of these two
    // byte pairs.
    if (!looksLikeText(data) && !data.startsWith("\xFF\xFE") && !data.startsWith("\xFE\xFF"))
        return false;
    // Only the first 8 KiB are decoded and lower-cased; any one of the three tags, or Qt's
    // rich-text guess, accepts the file.
    const QString head = decodeHtml(data.left(8192)).toLower();
    return head.contains(QLatin1String("<html")) || head.contains(QLatin1String("<!doctype html"))
           || head.contains(QLatin1String("<body")) || Qt::mightBeRichText(head);
}

bool htmlImport(const QByteArray& data, QTextDocument& doc)
{
    doc.setHtml(decodeHtml(data));
    return true;
}

// Pictures go into the page itself, as data addresses: an exported file has
// no place to keep our resources.
QString embedImages(const QTextDocument& doc, QString html)
{
    // done keeps an image name from being converted twice, because one replace call already
    // rewrites every src attribute that uses that name.
    QSet<QString> done;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat())
                continue;
            const QString name = f.toImageFormat().name();
            if (name.isEmpty() || done.contains(name))
                continue;
            done.insert(name);
            // The resource may come back as a QImage, a QPixmap or raw bytes; any other kind, or
            // bytes that do not decode to an image, leaves the original src unchanged.
            const QVariant res = doc.resource(QTextDocument::ImageResource, QUrl(name));
            QImage image;
            if (res.typeId() == QMetaType::QImage)
                image = res.value<QImage>();
            else if (res.typeId() == QMetaType::QPixmap)
                image = res.value<QPixmap>().toImage();
            else if (res.typeId() == QMetaType::QByteArray)
                image = QImage::fromData(res.toByteArray());
            if (image.isNull())
                continue;
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            image.save(&buf, "PNG");
            // The name is HTML-escaped before matching, e.g. a&b.png is searched for as
            // src="a&amp;b.png".
            const QString src = QStringLiteral("src=\"") + name.toHtmlEscaped() + QLatin1Char('"');
            html.replace(src, QStringLiteral("src=\"data:image/png;base64,") + QString::fromLatin1(png.toBase64())
                                  + QLatin1Char('"'));
        }
    }
    return html;
}

bool htmlExport(const QTextDocument& doc, QByteArray& out)
{
    // After HtmlNumericEntities every character is ASCII, so the Latin-1 conversion loses nothing.
    out = HtmlNumericEntities(embedImages(doc, doc.toHtml())).toLatin1();
    return true;
}

// ---- Markdown ----------------------------------------------------------------------

bool markdownImport(const QByteArray& data, QTextDocument& doc)
{
    QByteArray bytes = data;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    doc.setMarkdown(platform::DecodeText(bytes));
    return true;
}

bool markdownExport(const QTextDocument& doc, QByteArray& out)
{
    // Markdown is written entirely as UTF-8, unlike plain text, which is encoded line by line.
    out = doc.toMarkdown().toUtf8();
    return true;
}

// Kept outside the table so RegisteredConverters never returns it; LoadConverter finds it by name
// in either direction.
const TTextConverter kRichText{QStringLiteral("Rich Text Format"), QStringLiteral("rtf"), rtfCorrect, rtfImport,
                               rtfExport};

// The table in place of the registered converter libraries.
const std::vector<TTextConverter>& table()
{
    // A function-local static is built once and its elements never move, so the pointers returned
    // by RegisteredConverters stay valid. Its order is the order of the dialog filter and of the
    // name list.
    static const std::vector<TTextConverter> t = {
        {QStringLiteral("Textdokument"), QStringLiteral("txt"), looksLikeText, textImport, textExport},
        {QStringLiteral("HTML-Dokument"), QStringLiteral("htm html"), htmlCorrect, htmlImport, htmlExport},
        {QStringLiteral("Markdown-Dokument"), QStringLiteral("md markdown"), looksLikeText, markdownImport,
         markdownExport},
    };
    return t;
}

bool readFile(const QString& fileName, QByteArray& data)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    data = f.readAll();
    // A read error after a successful open also counts as failure.
    return f.error() == QFile::NoError;
}

} // namespace

QString DirectionName(int direction)
{
    return direction == cdImport ? QStringLiteral("Import") : QStringLiteral("Export");
}

std::vector<const TTextConverter*> RegisteredConverters(int direction)
{
    std::vector<const TTextConverter*> out;
    // Each table entry has both Import and Export, so both directions yield all three converters
    // in table order.
    for (const TTextConverter& c : table())
        if (direction == cdImport ? c.Import != nullptr : c.Export != nullptr)
            out.push_back(&c);
    return out;
}

const TTextConverter& RichTextConverter()
{
    return kRichText;
}

QString BuildConverterFilterFrom(const std::vector<const TTextConverter*>& list)
{
    QString filter;
    for (const TTextConverter* c : list) {
        // Extensions become dialog patterns: "htm html" becomes "*.htm html", and the replace
        // turns it into "*.htm;*.html".
        QString pattern = QStringLiteral("*.") + c->Extensions;
        pattern.replace(QLatin1Char(' '), QLatin1String(";*."));
        filter += c->Name + QLatin1Char('|') + pattern + QLatin1Char('|');
    }
    // Rich text goes in front after the loop: for the HTML entry alone the result is "Rich Text
    // Format|*.rtf|HTML-Dokument|*.htm;*.html" once the trailing bar is chopped. An empty list
    // still yields the rich-text entry.
    filter.prepend(QStringLiteral("Rich Text Format|*.rtf|"));
    if (filter.endsWith(QLatin1Char('|')))
        filter.chop(1);
    return filter;
}

void BuildConverterFilter(int direction, QString& filter)
{
    filter = BuildConverterFilterFrom(RegisteredConverters(direction));
}

QString BuildConverterFilter(int direction)
{
    QString f;
    BuildConverterFilter(direction, f);
    return f;
}

QStringList FindConverterFrom(const std::vector<const TTextConverter*>& list)
{
    QStringList names;
    for (const TTextConverter* c : list)
        names << c->Name;
    // Prepended just as in BuildConverterFilterFrom, so both start with rich text and then follow
    // the list in its own order.
    names.prepend(QStringLiteral("Rich Text Format"));
    return names;
}

void FindConverter(int direction, QStringList& names)
{
    names = FindConverterFrom(RegisteredConverters(direction));
}

const TTextConverter* LoadConverter(const QString& formatName, int direction)
{
    // Rich text is matched by name before the table is searched, whatever the direction.
    if (formatName == kRichText.Name)
        return &kRichText;
    for (const TTextConverter* c : RegisteredConverters(direction))
        if (c->Name == formatName)
            return c;
    return nullptr;
}

bool ImportWithConverter(const QString& fileName, const QString& formatName, QTextDocument& document)
{
    const TTextConverter* c = LoadConverter(formatName, cdImport);
    // An unknown name fails quietly here, while ExportWithConverter shows a message for it.
    if (!c || !c->Import)
        return false;
    QByteArray data;
    if (!readFile(fileName, data))
        return false;
    // A converter without a format check accepts any bytes.
    if (c->IsFormatCorrect && !c->IsFormatCorrect(data)) {
        showMessage(kNotCorrectFormat);
        return false;
    }
    return c->Import(data, document);
}

bool ExportWithConverter(const QString& fileName, const QString& formatName, const QTextDocument& document,
                         platform::TWriteFailure* failure)
{
    const TTextConverter* c = LoadConverter(formatName, cdExport);
    if (!c || !c->Export) {
        showMessage(kCouldNotExport);
        return false;
    }
    QByteArray data;
    // A failed conversion returns false with no message, leaves *failure untouched and writes no
    // file.
    if (!c->Export(document, data))
        return false;
    return platform::WriteWholeFile(fileName, data, failure);
}

QString HtmlNumericEntities(const QString& html)
{
    QString out;
    out.reserve(html.size());
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html[i];
        if (c.unicode() < 0x80) {
            out.append(c);
            continue;
        }
        char32_t code = c.unicode();
        // A valid surrogate pair becomes one reference to its combined code point: U+1F600 is
        // written as &#128512; and not as two references. A lone surrogate is written with its own
        // code unit value.
        if (c.isHighSurrogate() && i + 1 < html.size() && html[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, html[i + 1]);
            ++i;
        }
        out += QStringLiteral("&#") + QString::number(uint(code)) + QLatin1Char(';');
    }
    return out;
}

} // namespace converters
