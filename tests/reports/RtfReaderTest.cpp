// Reading RTF into a QTextDocument, and round trips through the exporter.
#include "reports/RtfExport.h"
#include "reports/RtfReader.h"

#include "support/ExternalTools.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

using namespace rtf;

namespace {

// Wraps an RTF body in a fixed header and a closing brace. Font 0 is Arial with charset 0 and font
// 1 is Terminal with charset 255. The colour table starts with an empty entry 0, so colour 1 is
// red and colour 2 is blue. The tests rely on these numbers in \f, \cf, \highlight, \clcbpat and
// \brdrcf.
QByteArray rtfOf(const char* body)
{
    return QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                      "{\\f1\\fmodern\\fcharset255 Terminal;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}")
           + body + "}";
}

// The blocks of the document outside tables, as texts.
QStringList bodyTexts(const QTextDocument& doc)
{
    // Walks only the root frame, so blocks inside tables are left out, while list items, which are
    // plain blocks there, are kept.
    QStringList out;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it)
        if (!it.currentFrame())
            out << it.currentBlock().text();
    return out;
}

QTextTable* firstTable(const QTextDocument& doc)
{
    // Searches only direct children of the root frame and returns the first table found, or
    // nullptr when there is none.
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f))
            return t;
    return nullptr;
}

QTextCharFormat formatAt(const QTextDocument& doc, const QString& text)
{
    // The first match in the document is used. With a selection, charFormat gives the format of
    // the character before the cursor position, which is the last character of the match.
    const QTextCursor c = doc.find(text);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void. A miss is recorded and the null cursor's format is returned.
    EXPECT_FALSE(c.isNull()) << text.toStdString();
    return c.charFormat();
}

// A document with what reports hold: formatted lines, a bullet list, a
// bordered table with box-drawing characters, a page break and an image.
void buildReport(QTextDocument& doc)
{
    // The first block is centred and holds a 16 pt bold Arial title with umlauts. The round trip
    // checks its weight, size and alignment.
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    QTextCharFormat title;
    title.setFontFamilies({QStringLiteral("Arial")});
    title.setFontPointSize(16);
    title.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Zählerübersicht"), title);

    // These margins and the indent are read back as exactly 40, 20 and 10 in the round trip.
    QTextBlockFormat indented;
    indented.setLeftMargin(40);
    indented.setTextIndent(20);
    indented.setRightMargin(10);
    c.insertBlock(indented);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("Courier New")});
    plain.setFontPointSize(9);
    c.insertText(QStringLiteral("Zeit\tWert"), plain);
    // A line separator inside the block, which the reader returns as QChar::LineSeparator after a
    // \line.
    c.insertText(QString(QChar::LineSeparator), plain);
    QTextCharFormat styled = plain;
    styled.setFontItalic(true);
    styled.setFontUnderline(true);
    // This pure red matches colour 1 of rtfOf's table, and the round trip checks it.
    styled.setForeground(QColor(255, 0, 0));
    c.insertText(QStringLiteral("kursiv rot"), styled);

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right);
    c.insertText(QStringLiteral("rechts"), plain);

    c.insertBlock(QTextBlockFormat());
    QTextListFormat lf;
    lf.setStyle(QTextListFormat::ListDisc);
    // createList puts the current block into a disc list. The block made by the next insertBlock
    // joins the same list, giving two bullets.
    c.createList(lf);
    c.insertText(QStringLiteral("erster Punkt"), plain);
    c.insertBlock();
    c.insertText(QStringLiteral("zweiter Punkt"), plain);

    QTextBlockFormat afterList;
    // The block after the bullets is taken out of the list if it is still in one. The round trip
    // expects the third block from "erster Punkt" to have no list.
    c.insertBlock(afterList);
    c.setBlockFormat(afterList);
    if (QTextList* l = c.currentList())
        l->remove(c.block());
    QTextCharFormat oem;
    oem.setFontFamilies({QStringLiteral("Terminal")});
    oem.setFontPointSize(9);
    // Box-drawing characters in the Terminal font. After the round trip their format must carry
    // CharsetOem in FontCharsetProperty.
    c.insertText(QString::fromUtf16(u"┌──┬──┐"), oem);

    QTextTableFormat tf;
    tf.setBorderCollapse(true);
    tf.setBorder(2);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 120), QTextLength(QTextLength::FixedLength, 80)});
    // insertTable places the cursor in the first cell, so the text that follows goes into cells
    // through their own cursors until c is moved to the end.
    QTextTable* t = c.insertTable(2, 2, tf);
    // Every cell gets a bottom border of width 1, and none gets a left border. Only row 0 gets a
    // top border of width 2, and only column 0 gets a right border of width 1. Column 1 is
    // middle-aligned and right-aligned. The round trip compares each of these per cell.
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 2; ++col) {
            QTextTableCell cell = t->cellAt(r, col);
            QTextTableCellFormat cf;
            cf.setTopBorder(r == 0 ? 2 : 0);
            cf.setTopBorderStyle(r == 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
            cf.setBottomBorder(1);
            cf.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cf.setLeftBorder(0);
            cf.setLeftBorderStyle(QTextFrameFormat::BorderStyle_None);
            cf.setRightBorder(col == 0 ? 1 : 0);
            cf.setRightBorderStyle(col == 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
            if (col == 1)
                cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            cell.setFormat(cf);
            QTextCursor cc = cell.firstCursorPosition();
            if (col == 1) {
                QTextBlockFormat cb;
                cb.setAlignment(Qt::AlignRight);
                cc.setBlockFormat(cb);
            }
            cc.insertText(QStringLiteral("Z%1S%2 │").arg(r).arg(col), plain);
        }
    // End is the empty block after the table. It gets the page break before it and the second
    // page's text.
    c.movePosition(QTextCursor::End);
    QTextBlockFormat newPage;
    newPage.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.setBlockFormat(newPage);
    c.insertText(QStringLiteral("Seite zwei"), plain);

    // A 10×4 image stored as a resource but shown at 20×8. The round trip checks both sizes and a
    // pixel colour.
    QImage img(10, 4, QImage::Format_RGB32);
    img.fill(QColor(0, 128, 255));
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:chart")), img);
    QTextImageFormat imf;
    imf.setName(QStringLiteral("mem:chart"));
    imf.setWidth(20);
    imf.setHeight(8);
    // The image gets its own block, so it is the last character in the document and the tests find
    // it through a cursor moved to the end.
    c.insertBlock(QTextBlockFormat());
    c.insertImage(imf);
}

} // namespace

TEST(RtfRead, NotRtfLeavesTheDocumentAlone)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("keep"));
    // Both inputs are rejected and the document keeps its old text. Leading CR, LF and a space
    // before {\rtf1 still count as RTF.
    EXPECT_FALSE(ReadRtf("hello", &doc));
    EXPECT_FALSE(ReadRtf("", &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("keep"));
    EXPECT_TRUE(LooksLikeRtf("\r\n {\\rtf1}"));
}

TEST(RtfRead, CharacterFormatsAndCodePages)
{
    QTextDocument doc;
    // \fs gives half-points: \fs20 is 10 pt and \fs32 is 16 pt. Each {…} group resets its formats
    // on close, which is why "kursiv" must not be bold. \cf1 picks the red entry and \highlight2
    // the blue entry as the background.
    ASSERT_TRUE(ReadRtf(rtfOf("\\pard\\plain\\f0\\fs20 {\\b fett}{\\i kursiv}{\\ul unter}{\\strike durch}"
                              "{\\fs32 gross}{\\cf1 rot}{\\highlight2 blau}\\'e4\\'80\\par"
                              "\\pard{\\f1 \\'da\\'c4\\'b3\\'bf}{\\f0 \\'da}\\par"), &doc));
    const QStringList texts = bodyTexts(doc);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QString::fromUtf16(u"fettkursivunterdurchgrossrotblauä€"));
    // Code page 437 in the OEM font, Windows-1252 elsewhere.
    EXPECT_EQ(texts[1], QString::fromUtf16(u"┌─│┐Ú"));
    // The next lines check each group's format on its own text, plus the size and font inherited
    // from the outer \f0\fs20.
    EXPECT_EQ(formatAt(doc, QStringLiteral("fett")).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(doc, QStringLiteral("kursiv")).fontItalic());
    EXPECT_FALSE(formatAt(doc, QStringLiteral("kursiv")).fontWeight() == QFont::Bold);
    EXPECT_TRUE(formatAt(doc, QStringLiteral("unter")).fontUnderline());
    EXPECT_TRUE(formatAt(doc, QStringLiteral("durch")).fontStrikeOut());
    EXPECT_DOUBLE_EQ(formatAt(doc, QStringLiteral("gross")).fontPointSize(), 16.0);
    EXPECT_DOUBLE_EQ(formatAt(doc, QStringLiteral("fett")).fontPointSize(), 10.0);
    EXPECT_EQ(formatAt(doc, QStringLiteral("rot")).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(formatAt(doc, QStringLiteral("blau")).background().color(), QColor(0, 0, 255));
    EXPECT_EQ(formatAt(doc, QStringLiteral("fett")).fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    // The OEM run keeps the font name and also gets the charset as a custom property that the
    // exporter can write again.
    const QTextCharFormat oem = formatAt(doc, QString::fromUtf16(u"┌─"));
    EXPECT_EQ(oem.fontFamilies().toStringList(), QStringList{QStringLiteral("Terminal")});
    EXPECT_EQ(oem.intProperty(FontCharsetProperty), CharsetOem);
}

TEST(RtfRead, UnicodeFallbacksAreSkipped)
{
    QTextDocument doc;
    ASSERT_TRUE(ReadRtf(rtfOf("\\pard a\\u9472\\'3fb\\u9472?c{\\uc2\\u8364\\'80\\'80}d{\\uc0\\u228 e}"
                              "\\u-10179\\'3f\\u-8704\\'3f\\par"), &doc));
    EXPECT_EQ(bodyTexts(doc).value(0), QString::fromUtf16(u"a─b─c€däe\U0001F600"));
}

TEST(RtfRead, ParagraphsBreaksAndIndents)
{
    QTextDocument doc;
    // Indents are twips, 15 per unit here: \li300 gives 20, \fi-150 gives -10 and \ri600 gives 40.
    // \tx1440 gives 96. \tqr makes the next tab stop right-aligned. \page sets the break before
    // the next paragraph, not on the one it follows.
    ASSERT_TRUE(ReadRtf(rtfOf("\\pard\\qc mitte\\par\\pard\\qr\\li300\\fi-150\\ri600 rechts\\line neu\\tab x\\par"
                              "\\pard\\tx1440\\tqr\\tx2880 tabs\\par\\page\\pard danach\\par"), &doc));
    const QTextBlock b0 = doc.begin();
    EXPECT_EQ(b0.text(), QStringLiteral("mitte"));
    EXPECT_EQ(b0.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextBlock b1 = b0.next();
    // \line becomes a line separator inside the block, and \tab becomes a tab character.
    EXPECT_EQ(b1.text(), QStringLiteral("rechts") + QChar(QChar::LineSeparator) + QStringLiteral("neu\tx"));
    EXPECT_EQ(b1.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_DOUBLE_EQ(b1.blockFormat().leftMargin(), 20.0);
    EXPECT_DOUBLE_EQ(b1.blockFormat().textIndent(), -10.0);
    EXPECT_DOUBLE_EQ(b1.blockFormat().rightMargin(), 40.0);
    const QList<QTextOption::Tab> tabs = b1.next().blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_DOUBLE_EQ(tabs[0].position, 96.0);
    EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
    const QTextBlock after = b1.next().next();
    EXPECT_EQ(after.text(), QStringLiteral("danach"));
    EXPECT_TRUE(after.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    EXPECT_FALSE(b1.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
}

TEST(RtfRead, BulletsOfBothKindsMakeLists)
{
    QTextDocument doc;
    // Two list forms. The old \pn groups carry \pntext, and the new \ls references resolve through
    // the override table to \listid and the list table. The rendered \pntext and \listtext bullet
    // text is not put into the blocks. levelnfc23 is expected as a disc list and levelnfc0 as a
    // decimal list.
    ASSERT_TRUE(ReadRtf(rtfOf("{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid7}"
                              "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid8}}"
                              "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride\\listid8\\ls2}}"
                              "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}eins\\par"
                              "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}zwei\\par"
                              "\\pard kein\\par"
                              "\\pard\\ls1{\\listtext\\'b7\\tab}drei\\par"
                              "\\pard\\ls2{\\listtext 1.\\tab}vier\\par"), &doc));
    EXPECT_EQ(bodyTexts(doc), (QStringList{QStringLiteral("eins"), QStringLiteral("zwei"), QStringLiteral("kein"),
                                           QStringLiteral("drei"), QStringLiteral("vier")}));
    QTextBlock b = doc.begin();
    ASSERT_NE(b.textList(), nullptr);
    EXPECT_EQ(b.textList()->format().style(), QTextListFormat::ListDisc);
    // Consecutive \pn paragraphs share one QTextList, and a plain \pard paragraph ends it.
    EXPECT_EQ(b.next().textList(), b.textList());
    EXPECT_EQ(b.next().next().textList(), nullptr);
    ASSERT_NE(b.next().next().next().textList(), nullptr);
    EXPECT_EQ(b.next().next().next().textList()->format().style(), QTextListFormat::ListDisc);
    ASSERT_NE(b.next().next().next().next().textList(), nullptr);
    EXPECT_EQ(b.next().next().next().next().textList()->format().style(), QTextListFormat::ListDecimal);
}

TEST(RtfRead, TablesWithBordersFrameAndAlignment)
{
    QTextDocument doc;
    // The first row defines two cells and the second row three, so the table widens to 3 columns.
    // \par inside a cell starts a second block in that cell ("zweite"). The paragraphs before and
    // after the table stay outside it.
    ASSERT_TRUE(ReadRtf(rtfOf("\\pard vor\\par"
                              "\\trowd\\trgaph54\\trqc\\trbrdrt\\brdrs\\brdrw30\\trbrdrl\\brdrs\\brdrw30"
                              "\\clbrdrt\\brdrs\\brdrw15\\clbrdrb\\brdrdb\\brdrw10\\brdrcf1\\cellx1500"
                              "\\clvertalc\\clcbpat2\\clbrdrr\\brdrs\\brdrw20\\cellx3000"
                              "\\pard\\intbl\\qc A1\\cell\\pard\\intbl\\qr B1\\par zweite\\cell\\row"
                              "\\trowd\\cellx1500\\cellx3000\\cellx4500\\pard\\intbl A2\\cell B2\\cell C2\\cell\\row"
                              "\\pard nach\\par"), &doc));
    QTextTable* t = firstTable(doc);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows(), 2);
    EXPECT_EQ(t->columns(), 3);
    EXPECT_EQ(bodyTexts(doc), (QStringList{QStringLiteral("vor"), QStringLiteral("nach")}));
    const QTextTableFormat tf = t->format();
    // Widths in twips divide by 15: \trbrdrt's \brdrw30 gives 2, and the \cellx edges 1500 and
    // 3000 give two columns of 100. The row-level \trqc becomes the table's centre alignment.
    EXPECT_DOUBLE_EQ(tf.border(), 2.0);
    EXPECT_EQ(tf.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QList<QTextLength> widths = tf.columnWidthConstraints();
    ASSERT_GE(widths.size(), 2);
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 100.0);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 100.0);

    const QTextTableCellFormat a1 = t->cellAt(0, 0).format().toTableCellFormat();
    // Cell borders: \brdrw15 gives 1, \brdrdb gives a double line, and \brdrcf1 gives red. A side
    // with no \clbrdr control word has style None.
    EXPECT_DOUBLE_EQ(a1.topBorder(), 1.0);
    EXPECT_EQ(a1.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    EXPECT_EQ(a1.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Double);
    EXPECT_EQ(a1.bottomBorderBrush().color(), QColor(255, 0, 0));
    EXPECT_EQ(a1.leftBorderStyle(), QTextFrameFormat::BorderStyle_None);
    const QTextTableCellFormat b1 = t->cellAt(0, 1).format().toTableCellFormat();
    // \clvertalc gives middle alignment, \clcbpat2 the blue background, and \brdrw20 a fractional
    // 20/15.
    EXPECT_EQ(b1.verticalAlignment(), QTextCharFormat::AlignMiddle);
    EXPECT_EQ(b1.background().color(), QColor(0, 0, 255));
    EXPECT_DOUBLE_EQ(b1.rightBorder(), 20.0 / 15.0);

    const QTextBlock a1Block = t->cellAt(0, 0).firstCursorPosition().block();
    EXPECT_EQ(a1Block.text(), QStringLiteral("A1"));
    EXPECT_EQ(a1Block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QTextCursor b1c = t->cellAt(0, 1).firstCursorPosition();
    EXPECT_EQ(b1c.block().text(), QStringLiteral("B1"));
    EXPECT_EQ(b1c.block().next().text(), QStringLiteral("zweite"));
    EXPECT_EQ(t->cellAt(1, 2).firstCursorPosition().block().text(), QStringLiteral("C2"));
}

TEST(RtfRead, DestinationsAndPictures)
{
    QImage img(3, 2, QImage::Format_RGB32);
    img.fill(Qt::green);
    QByteArray png;
    {
        // The PNG is encoded in memory and placed in the RTF as hex, the form \pict data takes.
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
    }
    // \info, \stylesheet, the unknown \* destination, \header and \generator contribute no text. A
    // field shows only its \fldrslt. Of the four \pict groups only the PNG is kept.
    const QByteArray body = "{\\info{\\title Titel}}{\\stylesheet{\\s0 Normal;}}{\\*\\unbekannt {geheim} text}"
                            "{\\header Kopf}{\\*\\generator x;}\\pard sichtbar{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}"
                            "{\\*\\shppict{\\pict\\pngblip\\picw3\\pich2\\picwgoal90\\pichgoal60 "
                            + png.toHex() + "}}{\\nonshppict{\\pict\\wmetafile8\\picw3\\pich2 0100090000}}"
                            "{\\pict\\wmetafile8\\picw3\\pich2 0100090000}{\\pict\\emfblip 0100}\\par";
    QTextDocument doc;
    TRtfReadInfo info;
    ASSERT_TRUE(ReadRtf(rtfOf(body.constData()), &doc, &info));
    const QString text = doc.toPlainText();
    // The visible text is the plain text, the field result, and one object replacement character
    // for the kept picture.
    EXPECT_EQ(text, QStringLiteral("sichtbarlink") + QChar(QChar::ObjectReplacementCharacter));
    // The metafiles are dropped; the PNG is read with its shown size.
    EXPECT_EQ(info.DroppedPictures, 2);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    const QTextImageFormat f = c.charFormat().toImageFormat();
    ASSERT_TRUE(f.isValid());
    // \picwgoal90 and \pichgoal60 are twips, so 90/15 = 6 and 60/15 = 4. The stored resource keeps
    // the 3×2 pixel size from \picw and \pich.
    EXPECT_DOUBLE_EQ(f.width(), 6.0);
    EXPECT_DOUBLE_EQ(f.height(), 4.0);
    const QImage back = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    EXPECT_EQ(back.size(), QSize(3, 2));
}

TEST(RtfRead, PageSettings)
{
    QTextDocument doc;
    TRtfReadInfo info;
    // The paper is given wider than tall, plus \landscape. The reader stores the sheet upright
    // with the Landscape flag, and margins stay in twips unchanged.
    ASSERT_TRUE(ReadRtf(rtfOf("\\paperw16838\\paperh11906\\margl567\\margr850\\margt1000\\margb1100\\landscape x\\par"),
                        &doc, &info));
    EXPECT_TRUE(info.HasPageSettings);
    EXPECT_TRUE(info.Settings.Landscape);
    EXPECT_EQ(info.Settings.PaperWidth, 11906);   // the sheet upright
    EXPECT_EQ(info.Settings.PaperHeight, 16838);
    EXPECT_EQ(info.Settings.MarginLeft, 567);
    EXPECT_EQ(info.Settings.MarginRight, 850);
    EXPECT_EQ(info.Settings.MarginTop, 1000);
    EXPECT_EQ(info.Settings.MarginBottom, 1100);
}

TEST(RtfRead, BadInputIsReadAsFarAsItGoes)
{
    QTextDocument doc;
    // Cut off inside a group, a hex escape and a control word.
    EXPECT_TRUE(ReadRtf("{\\rtf1 abc{\\b def", &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("abcdef"));
    EXPECT_TRUE(ReadRtf("{\\rtf1 x\\'4", &doc));
    EXPECT_TRUE(ReadRtf("{\\rtf1 x\\", &doc));
    // Numbers too large for the control word's parameter do not stop the reading, and the text
    // around them remains.
    EXPECT_TRUE(ReadRtf("{\\rtf1 x\\fs99999999999999999999 y\\li-99999999999 z\\par}", &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("xyz"));
    // Too many closing braces: the document ends at its own.
    EXPECT_TRUE(ReadRtf("{\\rtf1 a}}}} b", &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a"));
    // \bin longer than the file, a picture cut off.
    EXPECT_TRUE(ReadRtf("{\\rtf1 a{\\pict\\pngblip\\bin999999 xx", &doc));
    EXPECT_TRUE(ReadRtf("{\\rtf1 a{\\pict\\pngblip 89504e47", &doc));
    // Deep nesting costs no stack.
    QByteArray deep = "{\\rtf1 ";
    deep += QByteArray(200000, '{') + "tief" + QByteArray(200000, '}');
    EXPECT_TRUE(ReadRtf(deep, &doc));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("tief"));
    // Cells without a row, rows without cells, a row of many cells.
    EXPECT_TRUE(ReadRtf("{\\rtf1 \\row\\cell\\cell\\intbl x\\cell", &doc));
    // 2000 \cellx edges and 2000 cells in one row. The resulting table is expected to hold at most
    // 256 columns.
    QByteArray wide = "{\\rtf1 \\trowd";
    for (int i = 0; i < 2000; ++i)
        wide += "\\cellx" + QByteArray::number(i * 10);
    for (int i = 0; i < 2000; ++i)
        wide += "\\intbl c\\cell";
    wide += "\\row}";
    EXPECT_TRUE(ReadRtf(wide, &doc));
    ASSERT_NE(firstTable(doc), nullptr);
    EXPECT_LE(firstTable(doc)->columns(), 256);
}

// The report document written and read again keeps what was in it.
TEST(RtfRoundTrip, FormattedReportWithTablePageBreakLandscapeAndImage)
{
    QTextDocument doc;
    buildReport(doc);
    // Apart from these two, the page settings keep their defaults. info.Settings must come back
    // equal to the whole struct.
    TRtfDocumentSettings page;
    page.Landscape = true;
    page.MarginLeft = 850;
    const QByteArray rtf = DocumentToRtf(doc, page);
    // Setting RTF_DUMP writes the exported RTF to the named file for inspection.
    if (qEnvironmentVariableIsSet("RTF_DUMP"))
        testsupport::writeFile(qEnvironmentVariable("RTF_DUMP"), rtf);
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("\\landscape"));

    QTextDocument back;
    TRtfReadInfo info;
    ASSERT_TRUE(ReadRtf(rtf, &back, &info));
    EXPECT_EQ(info.Settings, page);
    EXPECT_EQ(info.DroppedPictures, 0);
    // The plain text must match exactly. That includes the line separator, the tab, the box and
    // cell characters, and the image's replacement character.
    EXPECT_EQ(back.toPlainText().toStdString(), doc.toPlainText().toStdString());

    const QTextCharFormat title = formatAt(back, QStringLiteral("Zählerübersicht"));
    EXPECT_EQ(title.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(title.fontPointSize(), 16.0);
    EXPECT_EQ(back.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextCharFormat red = formatAt(back, QStringLiteral("kursiv rot"));
    EXPECT_TRUE(red.fontItalic());
    EXPECT_TRUE(red.fontUnderline());
    EXPECT_EQ(red.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(red.fontFamilies().toStringList(), QStringList{QStringLiteral("Courier New")});

    const QTextBlock indented = back.begin().next();
    EXPECT_DOUBLE_EQ(indented.blockFormat().leftMargin(), 40.0);
    EXPECT_DOUBLE_EQ(indented.blockFormat().textIndent(), 20.0);
    EXPECT_DOUBLE_EQ(indented.blockFormat().rightMargin(), 10.0);

    // The block holding the first bullet's text. Its next block shares its list, and the one after
    // that is the box line, outside any list.
    const QTextBlock bullet = back.findBlock(back.find(QStringLiteral("erster Punkt")).position());
    ASSERT_NE(bullet.textList(), nullptr);
    EXPECT_EQ(bullet.next().textList(), bullet.textList());
    EXPECT_EQ(bullet.next().next().textList(), nullptr);

    const QTextCharFormat box = formatAt(back, QString::fromUtf16(u"┌──┬──┐"));
    EXPECT_EQ(box.intProperty(FontCharsetProperty), CharsetOem);

    QTextTable* t = firstTable(back);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->rows(), 2);
    EXPECT_EQ(t->columns(), 2);
    EXPECT_EQ(t->cellAt(1, 1).firstCursorPosition().block().text(), QString::fromUtf16(u"Z1S1 │"));
    // Table border and column widths survive the export, so the exporter's twips convert back to
    // the same pixel values.
    EXPECT_DOUBLE_EQ(t->format().border(), 2.0);
    const QList<QTextLength> widths = t->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 80.0);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            // The original cell format is taken from the built document's first table. A default
            // format stands in if that document has no child frame.
            const QTextTableCellFormat was = doc.rootFrame()->childFrames().isEmpty()
                                                 ? QTextTableCellFormat()
                                                 : firstTable(doc)->cellAt(r, c).format().toTableCellFormat();
            const QTextTableCellFormat now = t->cellAt(r, c).format().toTableCellFormat();
            EXPECT_DOUBLE_EQ(now.topBorder(), was.topBorder()) << r << c;
            EXPECT_EQ(now.topBorderStyle(), was.topBorderStyle()) << r << c;
            EXPECT_DOUBLE_EQ(now.bottomBorder(), was.bottomBorder()) << r << c;
            EXPECT_EQ(now.leftBorderStyle(), was.leftBorderStyle()) << r << c;
            EXPECT_DOUBLE_EQ(now.rightBorder(), was.rightBorder()) << r << c;
            EXPECT_EQ(now.rightBorderStyle(), was.rightBorderStyle()) << r << c;
            EXPECT_EQ(now.verticalAlignment(), was.verticalAlignment()) << r << c;
        }
    // The right alignment set on column 1's cell block survives, separately from the cell's
    // vertical alignment.
    EXPECT_EQ(t->cellAt(0, 1).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);

    const QTextBlock second = back.findBlock(back.find(QStringLiteral("Seite zwei")).position());
    EXPECT_TRUE(second.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);

    QTextCursor end(&back);
    end.movePosition(QTextCursor::End);
    // The image is the last character, as in buildReport. It keeps its shown size of 20×8, and its
    // resource decodes to the original 10×4 pixels with the fill colour.
    const QTextImageFormat imf = end.charFormat().toImageFormat();
    ASSERT_TRUE(imf.isValid());
    EXPECT_DOUBLE_EQ(imf.width(), 20.0);
    EXPECT_DOUBLE_EQ(imf.height(), 8.0);
    const QImage img = back.resource(QTextDocument::ImageResource, QUrl(imf.name())).value<QImage>();
    ASSERT_EQ(img.size(), QSize(10, 4));
    EXPECT_EQ(img.pixelColor(5, 2), QColor(0, 128, 255));

    // Written again, the document gives the same RTF: nothing drifts.
    EXPECT_EQ(DocumentToRtf(back, info.Settings).toStdString(), rtf.toStdString());
}

TEST(RtfRoundTrip, FilesAndJpegPictures)
{
    QTemporaryDir dir;
    QTextDocument doc;
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    QByteArray jpeg;
    {
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(img.save(&buf, "JPG"));
    }
    // The resource is the raw JPEG bytes rather than a QImage. The saved file must hold \jpegblip
    // and the start of those bytes as hex, 64 hex digits for the first 32 bytes.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:j")), jpeg);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Foto "));
    QTextImageFormat f;
    f.setName(QStringLiteral("mem:j"));
    c.insertImage(f);
    const QString path = dir.filePath(QStringLiteral("a.rtf"));
    ASSERT_TRUE(SaveRtfFile(doc, path));
    // The JPEG goes as it was, not re-encoded.
    EXPECT_TRUE(testsupport::readFile(path).contains("\\jpegblip"));
    EXPECT_TRUE(testsupport::readFile(path).contains(jpeg.toHex().left(64)));
    QTextDocument back;
    // Loading the saved file gives the same plain text. Loading a missing file and saving into a
    // directory that does not exist both report failure.
    ASSERT_TRUE(LoadRtfFile(path, &back));
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    EXPECT_FALSE(LoadRtfFile(dir.filePath(QStringLiteral("missing.rtf")), &back));
    EXPECT_FALSE(SaveRtfFile(doc, dir.filePath(QStringLiteral("no/such/dir/a.rtf"))));
}

// What the exporter writes is read by unrtf, too.
TEST(RtfRoundTrip, UnrtfReadsTheExportedReport)
{
    // unrtf is run on the exported report with the temporary directory as its working directory.
    // There it writes the picture as a file, and exactly one PNG is expected.
    REQUIRE_TOOL("unrtf");
    QTemporaryDir dir;
    QTextDocument doc;
    buildReport(doc);
    const QString path = dir.filePath(QStringLiteral("report.rtf"));
    ASSERT_TRUE(SaveRtfFile(doc, path));
    const auto r = testsupport::runTool(QStringLiteral("unrtf"), {QStringLiteral("--html"), path}, dir.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QString html = QString::fromUtf8(r.out);
    // The umlauts come out as named HTML entities and the box-drawing characters as numeric ones.
    // The 2×2 table gives four <td> cells.
    EXPECT_TRUE(html.contains(QStringLiteral("Z&auml;hler&uuml;bersicht"))) << r.out.constData();
    EXPECT_TRUE(html.contains(QStringLiteral("&#9484;&#9472;&#9472;&#9516;&#9472;&#9472;&#9488;")));
    EXPECT_TRUE(html.contains(QStringLiteral("Z1S1 &#9474;")));
    EXPECT_EQ(html.count(QStringLiteral("<td")), 4);
    EXPECT_TRUE(html.contains(QStringLiteral("<center>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<hr>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Seite zwei")));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files).size(), 1);
}

TEST(RtfRead, ControlCharactersAndEmptyLastCellParagraphs)
{
    QTextDocument doc;
    // The bytes \'02 and \'00 and the code point 7 are dropped, while code point 10 becomes a line
    // separator. The cell's text ends with \par before \cell, which leaves a second, empty block
    // in the cell.
    ASSERT_TRUE(ReadRtf(rtfOf("\\pard a\\'02\\'00b{\\uc0\\u7}c{\\uc0\\u10}d\\par"
                              "\\trowd\\cellx1000\\pard\\intbl x\\par\\cell\\row"), &doc));
    EXPECT_EQ(bodyTexts(doc).value(0), QStringLiteral("abc") + QChar(QChar::LineSeparator) + QStringLiteral("d"));
    QTextTable* t = firstTable(doc);
    ASSERT_NE(t, nullptr);
    // The paragraph between the last \par and \cell counts, empty as it is.
    const QTextTableCell cell = t->cellAt(0, 0);
    // The last and first block numbers of the cell differ by one, so the cell holds exactly two
    // blocks.
    EXPECT_EQ(cell.lastCursorPosition().blockNumber() - cell.firstCursorPosition().blockNumber(), 1);
}

// A character the writer cannot write as it stands reads as the U+FFFD the
// writer would write for it, so a document saved again reads back as the
// editor showed it.
TEST(RtfRead, CharactersADocumentCannotHoldReadAsTheWriterWritesThem)
{
    // Each case is read once and its text compared. The document is then exported and read again,
    // and the second text must equal the first.
    const struct {
        const char* body;
        const char16_t* text;
    } cases[] = {
        {"a\\'90b", u"a\uFFFDb"},                       // undefined in Windows-1252: U+0090
        {"a\x8d\x81\x8f\x9d" "b", u"a\uFFFD\uFFFD\uFFFD\uFFFDb"},   // the same bytes unescaped
        {"a\\'7f\x7f{\\uc0\\u159}b", u"a\uFFFD\uFFFD\uFFFDb"},   // DEL and a C1 control
        {"a{\\uc0\\u-2\\u-1}b", u"a\uFFFD\uFFFDb"},             // noncharacters U+FFFE, U+FFFF
        {"a{\\uc0\\u-10240}b{\\uc0\\u-9216}c", u"a\uFFFDb\uFFFDc"},  // halves of pairs alone
        {"a{\\uc0\\u-10179}{\\b\\uc0\\u-8704}b", u"a\uFFFD\uFFFDb"},  // a pair parted by its format
        {"a{\\uc0\\u-10179\\u-8704}\\'e4\\'80b", u"a\U0001F600\u00E4\u20ACb"},   // these stay
    };
    for (const auto& c : cases) {
        QTextDocument first;
        TRtfReadInfo info;
        // The body is wrapped in \pard…\par inside rtfOf, so the case's text is the first body
        // block.
        ASSERT_TRUE(ReadRtf(rtfOf((QByteArray("\\pard ") + c.body + "\\par").constData()), &first, &info)) << c.body;
        EXPECT_EQ(bodyTexts(first).value(0).toStdString(), QString::fromUtf16(c.text).toStdString()) << c.body;
        QTextDocument second;
        ASSERT_TRUE(ReadRtf(DocumentToRtf(first, info.Settings), &second));
        EXPECT_EQ(second.toPlainText().toStdString(), first.toPlainText().toStdString()) << c.body;
    }
}

// What the exporter writes reads back into a document that writes the same
// RTF again, also for odd input (cases the fuzz target found).
TEST(RtfRoundTrip, OwnRtfIsAFixedPoint)
{
    // Odd input: font names with \~, spaces and escapes, an unknown default font, a tiny paper
    // height, huge \cellx edges, \plain, an empty cell paragraph and a trailing \page.
    const char* inputs[] = {
        "{\\rtf1{\\fonttbl{\\f0  Sans\\~Serif ;}{\\f1 Sans Serif;}{\\f2 a\\{b\\u322\\'3f;}}"
        "\\pard{\\f0 x}{\\f1 y}{\\f2 z}\\par}",
        "{\\rtf1\\deff5\\deftab360\\paperw16838\\paperh11\\landscape\\trowd\\cellx20000\\cellx40000\\cellx99999999"
        "\\pard\\intbl a\\par\\cell b\\cell\\row}",
        "{\\rtf1 {\\f0 a}{\\plain b}{\\fs24 c}\\par\\trowd\\cellx100\\pard\\intbl\\par\\cell\\row\\page}",
    };
    for (const char* in : inputs) {
        QTextDocument first;
        TRtfReadInfo info;
        ASSERT_TRUE(ReadRtf(in, &first, &info)) << in;
        // The first export need not match the input. The second export is compared with the first,
        // along with the text and the page settings read back.
        const QByteArray written = DocumentToRtf(first, info.Settings);
        QTextDocument second;
        TRtfReadInfo info2;
        ASSERT_TRUE(ReadRtf(written, &second, &info2));
        EXPECT_EQ(second.toPlainText().toStdString(), first.toPlainText().toStdString()) << in;
        EXPECT_EQ(info2.Settings, info.Settings) << in;
        EXPECT_EQ(DocumentToRtf(second, info2.Settings).toStdString(), written.toStdString()) << in;
    }
}

TEST(RtfRoundTrip, ColoursOfLinesNotDrawnStayOutOfTheTable)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextTable* t = c.insertTable(1, 1);
    QTextTableCellFormat cf;
    cf.setTopBorder(0);
    cf.setTopBorderStyle(QTextFrameFormat::BorderStyle_None);
    // The top border is not drawn, so its red must not enter the colour table. The drawn bottom
    // border's blue must, and it is written with width 1 as \brdrw15 and a \brdrcf reference.
    cf.setTopBorderBrush(QColor(255, 0, 0));
    cf.setBottomBorder(1);
    cf.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    cf.setBottomBorderBrush(QColor(0, 0, 255));
    t->cellAt(0, 0).setFormat(cf);
    const QByteArray rtf = DocumentToRtf(doc);
    EXPECT_FALSE(rtf.contains("\\red255\\green0\\blue0")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\red0\\green0\\blue255"));
    EXPECT_TRUE(rtf.contains("\\clbrdrb\\brdrs\\brdrw15\\brdrcf"));
}

TEST(RtfRoundTrip, FontsOfPicturesStayOutOfTheTable)
{
    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:p")), QImage(2, 2, QImage::Format_RGB32));
    QTextCursor c(&doc);
    QTextCharFormat arial;
    arial.setFontFamilies({QStringLiteral("Arial")});
    c.insertText(QStringLiteral("Text "), arial);
    QTextImageFormat picture;
    picture.setName(QStringLiteral("mem:p"));
    // The picture's format names Terminal, but only fonts of text runs go into the font table. The
    // picture itself is written as \pngblip.
    picture.setFontFamilies({QStringLiteral("Terminal")});
    c.insertImage(picture);
    const QByteArray rtf = DocumentToRtf(doc);
    EXPECT_TRUE(rtf.contains("Arial;"));
    EXPECT_FALSE(rtf.contains("Terminal")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\pngblip"));
}
