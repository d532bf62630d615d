// Long periods and the row limit: no reading inside the chosen period is
// dropped for lying far from its start, and a table the row limit ended says
// how far it reaches.
#include "EvaluatorFixture.h"

#include "evaluation/ArchiveScan.h"
#include "evaluation/TreeLevels.h"
#include "support/ArchiveGenerator.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace evaltest;

namespace {

const QStringList kPeriodTemplate{QStringLiteral("Zeitraum: [DatStart] - [DatEnd]")};

} // namespace

// The sample device 31415 has its readings in September to November 2026.
// The year strip dragged over 2021..2026 must show every day of them, not
// only the event rows the slot table never held.
TEST_F(EvaluatorTest, SixYearPeriodOfTheSampleDeviceShowsEveryDayOfItsData)
{
    for (const QString& name : {QStringLiteral("0031415_2026-09.AGR"), QStringLiteral("0031415_2026-11.AGR")}) {
        QFile::remove(archiveDir + name);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VALDRAN_DATA_DIR "/archives/") + name, archiveDir + name));
    }
    TArchiveScanner scanner(state, reader, hooks);
    scanner.SetPump(nullptr);
    ASSERT_TRUE(scanner.ScanArchiveFiles(false));
    QStringList names, rows;
    scanner.Levels().TreeLevelProvider(1, HeaderKeyTable[hkDevNo].Caption, QString(), QString(), names, rows);
    const qsizetype device = names.indexOf(QStringLiteral("31415"));
    ASSERT_GE(device, 0) << names.join(u',').toStdString();

    headTemplate.SetLines(kPeriodTemplate);
    TEvaluator ev(state, reader, decoder, headTemplate, table, scanner.Overview(), hooks);
    ev.SetPump(&pump);
    ev.View() = evaluator->View();
    ev.View().Differenz = false;
    ev.Today = [] { return platform::EncodeDate(2026, 12, 9); };

    // The days that hold readings, from the one-year period that always
    // worked.
    auto daysShown = [&]() {
        QSet<QString> days;
        for (int r = Grid().FixedRows(); r < Grid().RowCount(); ++r)
            days.insert(Grid().Cell(1, r).left(10));
        return days;
    };
    ev.View().PeriodStart = platform::EncodeDate(2026, 1, 1);
    ev.View().PeriodEnd = platform::EncodeDate(2026, 12, 31);
    ev.FillTable(1, names[device], HeaderKeyTable[hkDevNo].Caption, QString(), rows[device]);
    const int rowsOfTheYear = DataRows();
    const QSet<QString> daysOfTheYear = daysShown();
    ASSERT_GT(daysOfTheYear.size(), 60) << "the sample holds readings of every day from September on";

    ev.View().PeriodStart = platform::EncodeDate(2021, 1, 1);
    ev.View().PeriodEnd = platform::EncodeDate(2026, 12, 31);
    ev.FillTable(1, names[device], HeaderKeyTable[hkDevNo].Caption, QString(), rows[device]);
    EXPECT_EQ(DataRows(), rowsOfTheYear);
    EXPECT_EQ(daysShown(), daysOfTheYear);
    EXPECT_FALSE(ev.RowLimitReached);
    EXPECT_EQ(table.TitleLines(), QStringList{QStringLiteral("Zeitraum: 01.01.2021 - 31.12.2026")});
}

// Readings at the start and on the last second of a period of four years
// (beyond 1,098 days from its start) all find their quarter hours: the slot
// table's end follows the period's.
TEST_F(EvaluatorTest, ReadingsAtBothEndsOfAFourYearPeriodKeepTheirRows)
{
    WriteArchive("A.AGR", ArchiveText("5", {"Zeit", "VA"}, {"", "m3"},
                                      {DataLine(1, QStringLiteral("01.01.2004 00:00:00"), {"1"}),
                                       DataLine(2, QStringLiteral("31.12.2007 23:45:00"), {"2"}),
                                       DataLine(3, QStringLiteral("31.12.2007 23:59:59"), {"3"}),
                                       DataLine(4, QStringLiteral("01.01.2008 00:00:00"), {"4"})}));
    FillOverview(overview, {{"A.AGR", "5"}});
    SetPeriod(QStringLiteral("01.01.2004"), QStringLiteral("31.12.2007"));
    evaluator->View().Differenz = false;
    SelectDevice("5", "1");
    EXPECT_EQ(Column(2), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Column(1), (QStringList{"01.01.2004 00:00:00", "31.12.2007 23:45:00", "31.12.2007 23:59:59"}));
}

// Two devices of one-minute readings over the same month do not fit into the
// table: the second stops at the row limit. The table keeps only the time
// both devices fill, and the message and the title say up to when.
TEST_F(EvaluatorTest, RowLimitCutsTheTableToTheTimeItHoldsAndNamesIt)
{
    testsupport::ArchiveParams p;
    p.days = 31;
    p.channels = 1;
    p.intervalMinutes = 1;
    p.statusColumn = false;
    p.deviceNumber = QStringLiteral("0000001");
    WriteArchive("A.AGR", testsupport::GenerateArchive(p));
    p.deviceNumber = QStringLiteral("0000002");
    p.seed = 2;
    WriteArchive("B.AGR", testsupport::GenerateArchive(p));
    FillOverview(overview, {{"A.AGR", "0000001"}, {"B.AGR", "0000002"}});
    SetPeriod(QStringLiteral("01.01.2004"), QStringLiteral("31.01.2004"));
    headTemplate.SetLines(kPeriodTemplate);
    state.Settings.OhneDoppelte = false;
    evaluator->View().Differenz = false;

    Select(1, QStringLiteral("123"), QStringLiteral("Kunden-Nr."), QString(), QStringLiteral("1,2"));

    ASSERT_TRUE(evaluator->RowLimitReached);
    ASSERT_EQ(fakes.kindMessages.size(), 1u);
    const QString message = fakes.lastMessageText();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Daten bis (\\d\\d\\.\\d\\d\\.\\d{4}) (\\d\\d:\\d\\d:\\d\\d)")).match(message);
    ASSERT_TRUE(m.hasMatch()) << message.toStdString();
    const QString lastDay = m.captured(1);
    const QString lastTime = m.captured(2);
    EXPECT_TRUE(message.contains(QStringLiteral("65535"))) << message.toStdString();

    // The second device filled about half of the month: the rows of the
    // first device after the last reading of the second are gone, so every
    // minute up to that reading stands twice, and nothing after it.
    const QString lastRow = Grid().Cell(1, Grid().RowCount() - 1);
    EXPECT_EQ(lastRow, lastDay + QLatin1Char(' ') + lastTime);
    EXPECT_LT(QDate::fromString(lastDay, QStringLiteral("dd.MM.yyyy")), QDate(2004, 1, 31));
    const QTime end = QTime::fromString(lastTime, QStringLiteral("HH:mm:ss"));
    const int minutes = QDate(2004, 1, 1).daysTo(QDate::fromString(lastDay, QStringLiteral("dd.MM.yyyy"))) * 1440
                        + end.hour() * 60 + end.minute();
    // The generated archives begin one interval after midnight.
    EXPECT_EQ(DataRows(), 2 * minutes);
    EXPECT_EQ(Grid().Cell(1, Grid().RowCount() - 2), lastRow);
    EXPECT_EQ(table.TitleLines(), QStringList{QStringLiteral("Zeitraum: 01.01.2004 - ") + lastDay});
}

// Devices of one-minute readings selected by their customer number share
// their rows; one alone fills the table. Every archive is still read: each
// device's column holds every reading up to the time the message and the
// title name, and nothing after it, also when the archive read first starts
// a day after another device's (that one's first day is no reason to drop
// the rest).
TEST_F(EvaluatorTest, RowLimitKeepsEveryDeviceOfAGroupUpToTheTimeItNames)
{
    struct Device {
        QDate start;
        int days;
        int emptyCells;   // of the 65,533 data rows
        int lastOrdinal;  // the device's last reading in the table
    };
    struct Case {
        const char* name;
        int intervalMinutes;
        const char* periodEnd;
        std::vector<Device> devices;   // in the order they are read
        const char* lastRow;           // the time the message and the title name
    };
    const Case cases[] = {
        {"same start", 1, "29.02.2004",
         {{QDate(2004, 1, 1), 46, 0, 65533}, {QDate(2004, 1, 1), 46, 0, 65533}, {QDate(2004, 1, 1), 46, 0, 65533}},
         "15.02.2004 12:13:00"},
        {"the first read starts a day later", 15, "31.12.2005",
         {{QDate(2004, 1, 2), 690, 96, 65437}, {QDate(2004, 1, 1), 2, 65341, 192}}, "13.11.2005 15:15:00"},
    };
    headTemplate.SetLines(kPeriodTemplate);
    evaluator->View().Differenz = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPeriod(QStringLiteral("01.01.2004"), QString::fromLatin1(c.periodEnd));
        const QString lastRow = QString::fromLatin1(c.lastRow);
        testsupport::ArchiveParams p;
        p.channels = 1;
        p.intervalMinutes = c.intervalMinutes;
        p.statusColumn = false;
        std::vector<OverviewEntry> entries;
        std::vector<QByteArray> archives;
        QString rows;
        for (std::size_t d = 0; d < c.devices.size(); ++d) {
            p.deviceNumber = QStringLiteral("000000") + QString::number(d + 1);
            p.seed = uint32_t(d + 1);
            p.startDate = c.devices[d].start;
            p.days = c.devices[d].days;
            archives.push_back(testsupport::GenerateArchive(p));
            const QString name = QString(QLatin1Char(char('A' + d))) + QStringLiteral(".AGR");
            WriteArchive(name, archives.back());
            entries.emplace_back(name, p.deviceNumber);
            rows += (d > 0 ? QStringLiteral(",") : QString()) + QString::number(d + 1);
        }
        FillOverview(overview, entries);
        fakes.kindMessages.clear();

        Select(1, QStringLiteral("123"), QStringLiteral("Kunden-Nr."), QString(), rows);

        ASSERT_TRUE(evaluator->RowLimitReached);
        ASSERT_EQ(fakes.kindMessages.size(), 1u);
        EXPECT_TRUE(fakes.lastMessageText().contains(QStringLiteral("65535 (Daten bis ") + lastRow + QLatin1Char(')')))
            << fakes.lastMessageText().toStdString();
        EXPECT_EQ(table.TitleLines(), QStringList{QStringLiteral("Zeitraum: 01.01.2004 - ") + lastRow.left(10)});
        // Below the three header rows: the readings from the first interval
        // after midnight on, one row each.
        ASSERT_EQ(DataRows(), 65533);
        ASSERT_EQ(Grid().ColCount(), int(2 + c.devices.size()));
        EXPECT_EQ(DataRow(0)[1], QStringLiteral("01.01.2004 00:") + (c.intervalMinutes == 1 ? QStringLiteral("01:00") : QStringLiteral("15:00")));
        EXPECT_EQ(DataRow(65532)[1], lastRow);
        for (std::size_t d = 0; d < c.devices.size(); ++d) {
            QStringList cells = Column(int(2 + d));
            EXPECT_EQ(cells.count(QString()), c.devices[d].emptyCells) << "device " << d + 1;
            while (!cells.isEmpty() && cells.back().isEmpty())
                cells.removeLast();
            QString last = GeneratedField(archives[d], c.devices[d].lastOrdinal, 2);
            StripLeadingZeros(last);
            ASSERT_FALSE(cells.isEmpty()) << "device " << d + 1;
            EXPECT_EQ(cells.back(), last) << "device " << d + 1;
        }
    }
}
