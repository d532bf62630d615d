/*
 * Converts between a Qt QTextDocument and the light TWpDocument in both directions, and prints a
 * TWpDocument through the platform printer. TReader walks a QTextDocument's frame tree recursively
 * and rebuilds it by writing at the model's position. Each block becomes a paragraph typed in its
 * formats, and each QTextTable becomes a TWpTable inserted before the position's paragraph.
 * WordToTextDocument goes the other way with one QTextCursor, laying out each table with
 * LayOutTable for the given text width. PrintWordDocument builds such a document for the printer's
 * page body and paints it page by page, scaled from 96 dots per inch.
 */
#include "reports/WordTextDocument.h"

#include "platform/Printer.h"
#include "reports/WordRtf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// ---- Into the model -------------------------------------------------------------

TWpCharFormat CharFormatOf(const QTextCharFormat& cf)
{
    // Anything the Qt format leaves empty or unsized keeps the TWpCharFormat defaults.
    TWpCharFormat f;
    const QFont font = cf.font();
    if (!font.family().isEmpty())
        f.Font = font.family();
    // An explicit point size wins over the font's own. Sizes are rounded and kept at least 1, so
    // 10.5 becomes 11.
    const double size = cf.fontPointSize() > 0 ? cf.fontPointSize() : font.pointSizeF();
    if (size > 0)
        f.Size = std::max(1, int(std::lround(size)));
    // Any weight from DemiBold up counts as bold, since the model knows only bold or not.
    f.Bold = cf.fontWeight() >= QFont::DemiBold;
    f.Italic = cf.fontItalic();
    f.Underline = cf.fontUnderline();
    return f;
}

TWpAlign AlignOf(Qt::Alignment a)
{
    // Centre is tested first; justified or unset alignment falls back to Left.
    if (a & Qt::AlignHCenter)
        return TWpAlign::Centre;
    if (a & Qt::AlignRight)
        return TWpAlign::Right;
    return TWpAlign::Left;
}

QByteArray PngOf(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A failed save leaves the buffer empty.
    image.save(&buffer, "PNG");
    return png;
}

class TReader {
public:
    TReader(const QTextDocument& src, TWpDocument& doc) : src_(src), doc_(doc) {}

    void Read(QTextFrame* frame)
    {
        // Nested frames other than tables are flattened into the same run of paragraphs.
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    ReadTable(*table);
                else
                    Read(child);
            } else {
                ReadBlock(it.currentBlock());
            }
        }
    }

private:
    void ReadBlock(const QTextBlock& block)
    {
        // The model starts with one empty paragraph, and a table goes in before the position's
        // paragraph. So the first block, and a block right after a table, fill that existing
        // paragraph instead of opening a new one.
        if (!fresh_)
            doc_.TypeParagraph();
        fresh_ = false;
        const QTextBlockFormat bf = block.blockFormat();
        // Alignment and page break are set after the split, so they land on this block's
        // paragraph.
        doc_.SetAlignment(AlignOf(bf.alignment()));
        if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            doc_.InsertPageBreak();
        doc_.SetCurrentFormat(CharFormatOf(block.charFormat()));
        for (auto f = block.begin(); !f.atEnd(); ++f) {
            const QTextFragment frag = f.fragment();
            const QTextCharFormat cf = frag.charFormat();
            if (cf.isImageFormat()) {
                // The image is looked up by its name among the document's resources, either as a
                // QImage or as encoded bytes. An image that cannot be loaded is dropped.
                const QVariant res = src_.resource(QTextDocument::ImageResource, QUrl(cf.toImageFormat().name()));
                QImage image = res.value<QImage>();
                if (image.isNull() && res.canConvert<QByteArray>())
                    image = QImage::fromData(res.toByteArray());
                // One object character stands for each image of the fragment.
                if (!image.isNull())
                    for (qsizetype i = 0; i < frag.length(); ++i)
                        doc_.InsertPicture(PngOf(image), image.size());
                continue;
            }
            doc_.SetCurrentFormat(CharFormatOf(cf));
            QString text = frag.text();
            // Soft line breaks become '\n' in the run text, and object characters not carrying an
            // image format are removed.
            text.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
            text.remove(QChar(QChar::ObjectReplacementCharacter));
            doc_.TypeText(text);
        }
    }

    void ReadTable(QTextTable& table)
    {
        auto t = std::make_unique<TWpTable>(table.rows(), table.columns());
        bool formatSet = false;
        // Cells are read row by row, left to right, the order AppendCell requires.
        for (int r = 0; r < table.rows(); ++r) {
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                QString text;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    const QTextBlock b = it.currentBlock();
                    if (!b.isValid())
                        continue;
                    // A cell of several blocks is joined with '\n', so blocks "a" and "b" give
                    // "a\nb".
                    if (!text.isEmpty())
                        text += QLatin1Char('\n');
                    text += b.text();
                    // The whole table takes the format and alignment of the first non-empty text
                    // it holds; a table of empty cells keeps the defaults.
                    if (!formatSet && !b.text().isEmpty()) {
                        t->Format = doc_.FormatIndex(CharFormatOf(b.charFormat()));
                        t->CellAlign = AlignOf(b.blockFormat().alignment());
                        formatSet = true;
                    }
                }
                t->AppendCell(text);
            }
        }
        const QTextTableFormat tf = table.format();
        const QList<QTextLength> widths = tf.columnWidthConstraints();
        for (int c = 0; c < table.columns(); ++c) {
            // Fixed widths are pixels and become twips at 15 a pixel, so 96 px is 1440 twips.
            // Other constraints fall back to 1440.
            const bool fixed = c < widths.size() && widths[c].type() == QTextLength::FixedLength;
            t->ColWidths.push_back(fixed ? int(widths[c].rawValue() * 15) : 1440);
        }
        // Zero header rows gives -1, the model's value for none.
        t->HeaderBottomRow = tf.headerRowCount() - 1;
        t->RightBorderCol = -1;
        doc_.InsertTable(std::move(t));
        // The paragraph after the inserted table is still empty, so the next block fills it.
        fresh_ = true;
    }

    const QTextDocument& src_;
    TWpDocument& doc_;
    bool fresh_ = true;
};

// ---- Out of the model -----------------------------------------------------------

// Twips to the text document's units (pixels at 96 dots per inch).
double Px(int twips)
{
    // For example, the 1134-twip margin is 75.6 px.
    return twips / 15.0;
}

QTextCharFormat QtCharFormat(const TWpCharFormat& f)
{
    QTextCharFormat cf;
    cf.setFontFamilies({f.Font});
    cf.setFontPointSize(f.Size);
    cf.setFontWeight(f.Bold ? QFont::Bold : QFont::Normal);
    cf.setFontItalic(f.Italic);
    cf.setFontUnderline(f.Underline);
    return cf;
}

Qt::Alignment QtAlign(TWpAlign a)
{
    switch (a) {
    case TWpAlign::Centre: return Qt::AlignHCenter;
    case TWpAlign::Right: return Qt::AlignRight;
    case TWpAlign::Left: break;
    }
    return Qt::AlignLeft;
}

} // namespace

void TextDocumentToWord(const QTextDocument& src, TWpDocument& doc)
{
    // Clear leaves the one empty paragraph that the reader's first block fills.
    doc.Clear();
    TReader reader(src, doc);
    reader.Read(src.rootFrame());
    doc.MoveToStart();
}

void WordToTextDocument(const TWpDocument& doc, QTextDocument& out, int textWidth)
{
    // A width of zero or less means the word-processor report's own page width.
    if (textWidth <= 0)
        textWidth = WordTextWidth(doc.Landscape);
    out.clear();
    out.setDocumentMargin(0);
    QTextCursor cur(&out);
    // fresh marks a current block that is still unused: the document's first block and the block
    // after each table.
    bool fresh = true;
    int pictureCount = 0;
    for (const TWpBlock& b : doc.Blocks()) {
        if (!b.IsTable) {
            const TWpParagraph& p = doc.Paragraph(b);
            QTextBlockFormat bf;
            bf.setAlignment(QtAlign(p.Align));
            if (p.PageBreakBefore)
                bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            // The mark format becomes the block's character format, so an empty paragraph keeps
            // its height.
            const QTextCharFormat mark = QtCharFormat(doc.Formats()[p.MarkFormat]);
            if (fresh) {
                cur.setBlockFormat(bf);
                cur.setBlockCharFormat(mark);
            } else {
                cur.insertBlock(bf, mark);
            }
            fresh = false;
            for (const TWpRun& run : p.Runs) {
                if (run.Picture < 0) {
                    cur.insertText(run.Text, QtCharFormat(doc.Formats()[run.Format]));
                    continue;
                }
                const TWpPicture& pic = doc.Pictures()[std::size_t(run.Picture)];
                // A running number keeps each picture's resource name distinct within this
                // document.
                const QString name = QStringLiteral("report-picture-%1.png").arg(++pictureCount);
                out.addResource(QTextDocument::ImageResource, QUrl(name), QImage::fromData(pic.Png, "PNG"));
                QTextImageFormat image;
                image.setName(name);
                // The picture is shown at its pixel size; unlike the RTF output, it is not scaled
                // down to the text width.
                image.setWidth(pic.Pixels.width());
                image.setHeight(pic.Pixels.height());
                cur.insertImage(image);
            }
            continue;
        }
        const TWpTable& t = doc.Table(b);
        if (t.Rows() == 0 || t.Cols() == 0)
            continue;
        QTextTableFormat tf;
        // The table itself draws no border; the frame and lines are set per cell below.
        tf.setBorder(0);
        tf.setCellSpacing(0);
        tf.setCellPadding(2);
        tf.setBorderCollapse(true);
        // HeaderBottomRow -1 gives zero header rows.
        tf.setHeaderRowCount(t.HeaderBottomRow + 1);
        // A table format index beyond the formats falls back to the last format.
        const TWpCharFormat& tableFormat = doc.Formats()[std::min<std::size_t>(t.Format, doc.Formats().size() - 1)];
        const TWpTableLayout layout = LayOutTable(t, tableFormat.Size, textWidth);
        QList<QTextLength> widths;
        for (const int w : layout.Widths)
            widths << QTextLength(QTextLength::FixedLength, Px(w));
        tf.setColumnWidthConstraints(widths);
        // After a paragraph, a new block is opened so the table does not start inside that
        // paragraph's block.
        if (!fresh)
            cur.insertBlock();
        QTextTable* table = cur.insertTable(t.Rows(), t.Cols(), tf);
        QTextCharFormat cf = QtCharFormat(tableFormat);
        // The cells use the laid-out size, so 19 half points become 9.5 points.
        cf.setFontPointSize(layout.HalfPoints / 2.0);
        QTextBlockFormat cellBlock;
        cellBlock.setAlignment(QtAlign(t.CellAlign));
        for (int r = 0; r < t.Rows(); ++r) {
            const uint8_t shade = r < int(t.RowShading.size()) ? t.RowShading[std::size_t(r)] : 0;
            for (int c = 0; c < t.Cols(); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                QTextTableCellFormat format = cell.format().toTableCellFormat();
                // Borders follow the RTF output: the frame on the outside, a line under
                // HeaderBottomRow and right of RightBorderCol. The default 30-twip frame becomes 2
                // px and the 10-twip line about 0.67 px.
                auto border = [](int twips) { return twips > 0 ? Px(twips) : 0.0; };
                format.setTopBorder(border(r == 0 ? t.FrameWidth : 0));
                format.setBottomBorder(
                    border(r == t.Rows() - 1 ? t.FrameWidth : (r == t.HeaderBottomRow ? t.LineWidth : 0)));
                format.setLeftBorder(border(c == 0 ? t.FrameWidth : 0));
                format.setRightBorder(
                    border(c == t.Cols() - 1 ? t.FrameWidth : (c == t.RightBorderCol ? t.LineWidth : 0)));
                format.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                format.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                format.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                format.setRightBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                // A zero shade leaves the cell's background as it was.
                if (shade != 0)
                    format.setBackground(WordIndexColour(shade));
                cell.setFormat(format);
                QTextCursor cc = cell.firstCursorPosition();
                cc.setBlockFormat(cellBlock);
                cc.insertText(t.Cell(r, c).toString(), cf);
            }
        }
        // The cursor goes to the block after the table, which the next paragraph reuses instead of
        // adding an empty line.
        cur.movePosition(QTextCursor::End);
        fresh = true;
    }
}

bool PrintWordDocument(const TWpDocument& doc, const QString& jobTitle, int fromPage, int toPage)
{
    QTextDocument text;
    platform::TPrinterService& printer = platform::Printer();
    platform::TOrientationKeeper keep(printer, doc.Landscape ? 1 : 0);
    printer.SetTitle(jobTitle);
    // The document is laid out at 96 dots per inch and drawn scaled to the
    // printer's resolution; the margins are those of the RTF file (2 cm).
    const double scale = printer.Resolution() / 96.0;
    const double margin = Px(1134);
    // The body is the page in 96-dpi pixels less a margin on each side; at 600 dpi, for example,
    // scale is 6.25.
    const QSizeF body(printer.PageWidth() / scale - 2 * margin, printer.PageHeight() / scale - 2 * margin);
    if (body.width() <= 0 || body.height() <= 0)
        return false;
    // The tables fitted to this printer's text width, not the file's A4.
    WordToTextDocument(doc, text, int(body.width() * 15));
    text.setPageSize(body);
    // The page count comes from Qt's pagination of the text at the body size.
    const int pages = text.pageCount();
    // The requested range is clamped to the existing pages. An empty range still begins and ends
    // the print job without painting.
    const int first = std::max(1, fromPage);
    const int last = std::min(toPage, pages);
    platform::TPrintJobGuard guard;
    // The guard is taken before BeginDoc; without it nothing is started.
    if (!guard.Acquired() || !printer.BeginDoc())
        return false;
    bool ok = true;
    for (int page = first; page <= last && ok; ++page) {
        if (page > first)
            ok = printer.NewPage();
        QPainter* painter = printer.Canvas().Painter();
        if (!ok || painter == nullptr) {
            ok = false;
            break;
        }
        painter->save();
        // Every page paints the one long layout shifted up by the pages before it. Page 2, for
        // example, is translated by the margin minus one body height and clipped to its own slice.
        painter->scale(scale, scale);
        const QRectF clip(0, (page - 1) * body.height(), body.width(), body.height());
        painter->translate(margin, margin - clip.top());
        painter->setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        text.documentLayout()->draw(painter, context);
        painter->restore();
    }
    // Once BeginDoc has succeeded, EndDoc is reached even after a failed page, so the job is
    // closed; the result needs both to succeed.
    return printer.EndDoc() && ok;
}

} // namespace reports
