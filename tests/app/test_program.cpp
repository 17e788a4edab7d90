// Single-instance start with real processes: a second start hands over to the
// running copy and ends at once; a copy that died leaves nothing in the way.

#include "app/Program.h"
#include "app/Unit1.h"
#include "platform/ui/Application.h"
#include "platform/ui/WindowClass.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kProgram = QStringLiteral(PELORIN_PROGRAM_FOLDER "/pelorin");

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;

    QProcessEnvironment ProgramEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    // Starts the program and tells how it ended; -1 when it still runs after `waitMs`.
    int RunSecondStart(int waitMs, qint64 *elapsedMs)
    {
        QProcess second;
        second.setProcessEnvironment(ProgramEnvironment());
        QElapsedTimer clock;
        clock.start();
        second.start(kProgram, {});
        if (!second.waitForFinished(waitMs)) {
            second.kill();
            second.waitForFinished();
            return -1;
        }
        *elapsedMs = clock.elapsed();
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -2;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QFile::exists(kProgram));
    }

    void secondStartRestoresTheMinimizedFirstCopy()
    {
        CreateForms();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QVERIFY(FindWindowClass(QString::fromLatin1(kMainWindowClassName)));
        Form1->showMinimized();
        QTRY_VERIFY(Form1->isMinimized());

        qint64 elapsedMs = 0;
        QCOMPARE(RunSecondStart(5000, &elapsedMs), 0);
        QVERIFY2(elapsedMs < 1000, qPrintable(QString::number(elapsedMs)));
        QTRY_VERIFY(!Form1->isMinimized());
        QVERIFY(Form1->isVisible());
    }

    void secondStartLeavesAWindowInTheTrayHidden()
    {
        Form1->hide();
        qint64 elapsedMs = 0;
        QCOMPARE(RunSecondStart(5000, &elapsedMs), 0);
        QVERIFY(!Form1->isVisible());
        Form1->show();
    }

    void killedCopyDoesNotBlockTheNextStart()
    {
        // A program of its own, in a runtime folder of its own.
        QTemporaryDir runtime;
        const QByteArray ownRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        auto restoreRuntime = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", ownRuntime); });
        const QString className = QString::fromLatin1(kMainWindowClassName);
        QVERIFY(!FindWindowClass(className));

        QProcess first;
        first.setProcessEnvironment(ProgramEnvironment());
        first.start(kProgram, {});
        QTRY_VERIFY_WITH_TIMEOUT(FindWindowClass(className), 10000);
        first.kill();
        QVERIFY(first.waitForFinished());
        QVERIFY(QFile::exists(WindowClassSocketPath(className)));
        QVERIFY(!FindWindowClass(className));

        QProcess next;
        next.setProcessEnvironment(ProgramEnvironment());
        next.start(kProgram, {});
        QTRY_VERIFY_WITH_TIMEOUT(FindWindowClass(className), 10000);
        QCOMPARE(next.state(), QProcess::Running);

        qint64 elapsedMs = 0;
        QCOMPARE(RunSecondStart(5000, &elapsedMs), 0);
        QCOMPARE(next.state(), QProcess::Running);
        next.kill();
        next.waitForFinished();
    }
};

int main(int argc, char **argv)
{
    // This test process is the first copy; it listens in a runtime folder of
    // its own so that no other program on the machine answers.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    TApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    TestProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_program.moc"
