// The script that writes the sample archives of data/archives, run the way a
// developer runs it: with an output folder, without one, and asked for help.
#include "support/ExternalTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::ToolResult;

namespace {

const QString kDataDir = QStringLiteral(VALDRAN_DATA_DIR);

QString Script()
{
    return QDir(kDataDir + QStringLiteral("/../tools")).absoluteFilePath(QStringLiteral("make-sample-archives.py"));
}

QStringList EntriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The folder holds exactly the committed sample archives, byte for byte.
void ExpectTheCommittedArchives(const QString& dir)
{
    const QString committed = kDataDir + QStringLiteral("/archives");
    const QStringList names = EntriesOf(committed);
    ASSERT_EQ(names.size(), 5);
    EXPECT_EQ(EntriesOf(dir), names);
    for (const QString& name : names)
        EXPECT_TRUE(Bytes(dir + QLatin1Char('/') + name) == Bytes(committed + QLatin1Char('/') + name))
            << name.toStdString();
}

} // namespace

// "--help" and "-h" print the usage and write nothing (no folder of that
// name either); an unknown option is refused with the usage on the error
// output, also without writing anything.
TEST(MakeSampleArchives, OptionsPrintTheUsageAndWriteNothing)
{
    REQUIRE_TOOL("python3");
    struct Case {
        QString option;
        int exitCode;
        bool usageOnOutput;
    };
    for (const Case& c : {Case{"--help", 0, true}, Case{"-h", 0, true}, Case{"--bogus", 2, false}}) {
        SCOPED_TRACE(c.option.toStdString());
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        const ToolResult r = testsupport::runTool(QStringLiteral("python3"), {Script(), c.option}, work.path(), 60000);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.constData();
        const QByteArray& usage = c.usageOnOutput ? r.out : r.err;
        EXPECT_TRUE(usage.startsWith("usage: make-sample-archives.py")) << usage.constData();
        EXPECT_TRUE(usage.contains("OUTPUT_DIRECTORY")) << usage.constData();
        EXPECT_EQ(EntriesOf(work.path()), QStringList{});
    }
}

// The folder given is made and gets the five archives, the same bytes as
// data/archives; without a folder the script writes into data/archives next
// to its own tools folder (here a copy of the script in a scratch tree).
TEST(MakeSampleArchives, WritesTheSampleArchivesIntoTheFolderGivenOrBesideItsToolsFolder)
{
    REQUIRE_TOOL("python3");
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString given = work.filePath(QStringLiteral("new/archives"));
    ToolResult r = testsupport::runTool(QStringLiteral("python3"), {Script(), given}, work.path(), 120000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    ExpectTheCommittedArchives(given);

    QTemporaryDir tree;
    ASSERT_TRUE(tree.isValid());
    ASSERT_TRUE(QDir(tree.path()).mkpath(QStringLiteral("tools")));
    const QString copy = tree.filePath(QStringLiteral("tools/make-sample-archives.py"));
    ASSERT_TRUE(QFile::copy(Script(), copy));
    r = testsupport::runTool(QStringLiteral("python3"), {copy}, work.path(), 120000);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    ExpectTheCommittedArchives(tree.filePath(QStringLiteral("data/archives")));
    EXPECT_EQ(EntriesOf(tree.path()), (QStringList{"data", "tools"}));
}
