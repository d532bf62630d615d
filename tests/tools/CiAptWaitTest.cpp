// .ci/common.sh's apt-get wrapper with a stand-in apt-get (and flock) first
// on the PATH: a foreign lock is waited for within the stated bound however
// often apt gives up, and apt's output reaches the log while apt runs.
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CiAptWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Our own lock is not what is tested: the stand-in runs the command.
        WriteScript(QStringLiteral("flock"), "#!/bin/sh\nshift\nexec \"$@\"\n");
    }

    void WriteScript(const QString& name, const QByteArray& body)
    {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(testsupport::writeFile(path, body));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // valdran_apt_get with the stand-ins, started but not waited for.
    void Start(QProcess& shell, const QString& bound)
    {
        const QString common = QDir(QStringLiteral(VALDRAN_DATA_DIR) + QStringLiteral("/../.ci")).absoluteFilePath(
            QStringLiteral("common.sh"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), dir.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("VALDRAN_APT_LOCK_WAIT"), bound);
        env.insert(QStringLiteral("PROBE_DIR"), dir.path());
        shell.setProcessEnvironment(env);
        shell.setProcessChannelMode(QProcess::MergedChannels);
        shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(". \"%1\" && valdran_apt_get install -y valdran-probe").arg(common)});
        ASSERT_TRUE(shell.waitForStarted());
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(CiAptWaitTest, AForeignLockIsWaitedForWithinTheBoundInAll)
{
    // apt that never gets the lock: it notes the wait it was given and gives
    // up at once, as it does after waiting that long.
    WriteScript(QStringLiteral("apt-get"),
                "#!/bin/sh\n"
                "for a in \"$@\"; do case \"$a\" in DPkg::Lock::Timeout=*) echo \"${a#*=}\" >> \"$PROBE_DIR/waits\";; esac; done\n"
                "echo 'E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 1 (apt-get)'\n"
                "exit 100\n");
    QProcess shell;
    Start(shell, QStringLiteral("3"));
    QElapsedTimer t;
    t.start();
    const bool ended = shell.waitForFinished(30000);
    if (!ended)
        shell.kill();
    ASSERT_TRUE(ended) << "still waiting after 30 s with a bound of 3 s";
    EXPECT_NE(shell.exitCode(), 0);
    EXPECT_LT(t.elapsed(), 15000);
    const QByteArray out = shell.readAll();
    EXPECT_TRUE(out.contains("Could not get lock")) << out.toStdString();
    const QList<QByteArray> waits = testsupport::readFile(dir.filePath(QStringLiteral("waits"))).trimmed().split('\n');
    ASSERT_FALSE(waits.isEmpty());
    for (const QByteArray& w : waits)
        EXPECT_LE(w.toInt(), 3) << "apt was allowed to wait " << w.toStdString() << " s";
}

TEST_F(CiAptWaitTest, AptsOutputShowsWhileItRuns)
{
    // apt that reports a step, then works until the test has seen the report.
    WriteScript(QStringLiteral("apt-get"),
                "#!/bin/sh\n"
                "echo 'Unpacking valdran-probe (1.0) ...'\n"
                "i=0; while [ ! -e \"$PROBE_DIR/seen\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                "echo 'Setting up valdran-probe (1.0) ...'\n"
                "touch \"$PROBE_DIR/finished\"\n");
    QProcess shell;
    Start(shell, QStringLiteral("600"));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (!out.contains("Unpacking valdran-probe") && shell.state() == QProcess::Running && t.elapsed() < 20000) {
        shell.waitForReadyRead(100);
        out += shell.readAll();
    }
    const bool seenWhileRunning = out.contains("Unpacking valdran-probe")
        && !QFile::exists(dir.filePath(QStringLiteral("finished")));
    testsupport::writeFile(dir.filePath(QStringLiteral("seen")), "1");
    ASSERT_TRUE(shell.waitForFinished(30000));
    out += shell.readAll();
    EXPECT_TRUE(seenWhileRunning) << out.toStdString();
    EXPECT_EQ(shell.exitCode(), 0);
    EXPECT_TRUE(out.contains("Setting up valdran-probe")) << out.toStdString();
}
