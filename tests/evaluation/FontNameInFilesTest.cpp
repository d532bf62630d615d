// The table font reaches every file it is written into as the family alone,
// without the foundry that Qt's font dialog adds to its name: the HTML
// export, the INI file, the word-processor and editor reports' font tables,
// the chart's metafile and SVG.
#include "evaluation/Settings.h"
#include "evaluation/TableCommands.h"
#include "output/ChartBuild.h"
#include "platform/ChartModel.h"
#include "platform/StringGrid.h"
#include "platform/WindowsMetafile.h"
#include "reports/RtfExport.h"
#include "reports/WordDocument.h"
#include "reports/WordRtf.h"

#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QSvgGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString Chosen = QStringLiteral("Nimbus Mono PS [urw]");

QByteArray Html(const QString& font)
{
    platform::TStringGridModel grid;
    grid.SetColCount(2);
    grid.SetRowCount(2);
    grid.SetFixedRows(1);
    grid.SetCell(1, 0, QStringLiteral("31415"));
    THtmlExportInput in;
    in.MemoFontName = font;
    in.GridFontName = font;
    in.Grid = &grid;
    return BuildHtml(QStringLiteral("/tmp/T.HTM"), in);
}

QByteArray Ini(const QString& font)
{
    testsupport::ProgramSandbox sandbox;
    testsupport::EnvGuard home("HOME", sandbox.root());
    TViewState view;
    view.FontName = font;   // as a settings file of an earlier run may hold it
    SaveSettings(TEvaluationState(), view);
    return testsupport::readFile(sandbox.programDir() + QStringLiteral("valdran.INI"));
}

QByteArray WordReportRtf(const QString& font)
{
    reports::TWpDocument doc;
    reports::TWpCharFormat format = doc.CurrentFormat();
    format.Font = font;
    doc.SetCurrentFormat(format);
    doc.TypeText(u"31415");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(reports::WriteWordRtf(doc, &buffer));
    return bytes;
}

QByteArray EditorRtf(const QString& font)
{
    QTextDocument doc;
    QTextCharFormat format;
    format.setFontFamilies({font});
    QTextCursor(&doc).insertText(QStringLiteral("31415"), format);
    return rtf::DocumentToRtf(doc);
}

// The chart draws its title in the font the builder gave it.
QFont ChartTitleFont(const QString& font)
{
    TChartBuilder builder;
    chart::TChartModel model;
    builder.ApplyChartLook(model, QFont(font, 9));
    return model.TitleFont;
}

QByteArray ChartMetafile(const QString& font)
{
    platform::WindowsMetafile wmf(QSize(200, 100));
    QPainter painter(&wmf);
    painter.setFont(QFont(font, 9));   // the metafile names what it is given
    painter.drawText(10, 40, QStringLiteral("31415"));
    painter.end();
    return wmf.bytes();
}

QByteArray ChartSvg(const QString& font)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(QSize(200, 100));
    QPainter painter(&svg);
    painter.setFont(ChartTitleFont(font));
    painter.drawText(10, 40, QStringLiteral("31415"));
    painter.end();
    return bytes;
}

} // namespace

TEST(FontNameInFiles, EveryFileNamesTheFamilyWithoutTheFoundry)
{
    const struct {
        const char* file;
        std::function<QByteArray(const QString&)> write;
        const char* named;   // how the file names the family
    } cases[] = {
        {"HTML export", Html, "FACE=\"Nimbus Mono PS\""},
        {"INI file", Ini, "Schriftart=Nimbus Mono PS\r\n"},
        {"word-processor report", WordReportRtf, "\\fmodern\\fcharset0 Nimbus Mono PS;}"},
        {"editor report", EditorRtf, "\\fmodern\\fcharset0 Nimbus Mono PS;}"},
        {"chart metafile", ChartMetafile, "Nimbus Mono PS"},
        {"chart SVG", ChartSvg, "font-family=\"Nimbus Mono PS\""},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = c.write(Chosen);
        EXPECT_TRUE(bytes.contains(c.named)) << c.file << ":\n" << bytes.left(600).toStdString();
        EXPECT_FALSE(bytes.contains("[urw]")) << c.file;
    }
}
