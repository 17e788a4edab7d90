// "Mail to..." and the mail sender over a stand-in xdg-email that records the
// arguments it was given: one argument per value, whatever the file's name; and
// a mail program that fails, told once when it has ended.

#include "FileCommandsSupport.h"
#include "WindowTestMain.h"

#include "library/MailTo.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

// Each test drives the mail sender or the "Mail to..." action with an xdg-email that
// PutFirstOnPath places in m_programs. Message boxes never show: the responder set in initTestCase
// collects them in m_boxes.
class TestMailTo : public QObject
{
    Q_OBJECT

private:
    // Holds the program folder, the argument record, the PID file and any saved pictures.
    // QTemporaryDir removes all of it when the test object is destroyed.
    QTemporaryDir m_home;
    // The folder where PutFirstOnPath writes each xdg-email the tests use.
    QString m_programs;
    QString m_record;
    // Every box request the responder got, in order. init clears it before each test.
    QList<MessageBoxRequest> m_boxes;

    // The arguments the stand-in received, once it has run.
    QStringList Received()
    {
        // Waits up to 10 s for the record file. If it never appears, a one-item list comes back in
        // its place, so the caller's QCOMPARE shows what went wrong.
        if (!QTest::qWaitFor([this] { return QFileInfo::exists(m_record); }, 10000))
            return {QStringLiteral("(xdg-email never ran)")};
        QStringList arguments;
        // removeLast drops the piece after the final NUL, so every argument, the last one
        // included, must end in a NUL. For example, "--utf8\0--body\0x\0" gives ["--utf8",
        // "--body", "x"].
        for (const QByteArray &argument : ReadAll(m_record).split('\0'))
            arguments << QString::fromUtf8(argument);
        arguments.removeLast();
        // Removing the record means the next Received waits for a new run and does not reread this
        // one.
        QFile::remove(m_record);
        return arguments;
    }

    // Mails a file with an xdg-email that runs `body`, and waits until the
    // process has ended and is gone.
    void MailWith(const QByteArray &body)
    {
        const QString pidFile = m_home.filePath(QStringLiteral("mail-pid"));
        // A PID left over from the previous call would make the wait below check a process that
        // ended long ago.
        QFile::remove(pidFile);
        // The script writes its own PID ($$) before running the body, so the test can follow the
        // process whatever the body does.
        PutFirstOnPath(m_programs, QStringLiteral("xdg-email"), "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\n" + body);
        MailRequest request;
        request.SetValue(QStringLiteral("Attachment0"), QStringLiteral("/a/one.jpg"));
        // A result of 0 only means the program was handed off. A script that fails afterwards
        // shows up later as a box, not in this result.
        QCOMPARE(SendMailMapi(nullptr, request), 0ul);
        // The file can exist before echo has written to it, so the wait also asks for a non-empty
        // PID.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pidFile) && !ReadAll(pidFile).trimmed().isEmpty(), 10000);
        const QString process = QStringLiteral("/proc/") + QString::fromLatin1(ReadAll(pidFile).trimmed());
        // /proc/<pid> remains until the process has been reaped. Once it is gone, the sender has
        // handled the process's end before the next MailWith or any box check.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(process), 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_programs = m_home.filePath(QStringLiteral("bin"));
        QDir().mkpath(m_programs);
        m_record = m_home.filePath(QStringLiteral("mail-arguments"));
        qputenv("PELORIN_MAIL_RECORD", m_record.toUtf8());
        SetMessageBoxResponder([this](const MessageBoxRequest &request) {
            m_boxes << request;
            // Answering IDOK right away means no box blocks the test.
            return int(IDOK);
        });
    }

    void init()
    {
        PutFirstOnPath(m_programs, QStringLiteral("xdg-email"), kRecordingMailProgram);
        m_boxes.clear();
    }

    void cleanupTestCase()
    {
        // Later boxes must not reach a responder that captures this object.
        SetMessageBoxResponder({});
        QFile::remove(ConfigPath());
    }

    void mailToAttachesTheSelectedFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Snapshot1.jpg";
        // Blanks, quotes, $, ; and a leading dash must each reach xdg-email inside one argument,
        // exactly as written.
        QTest::newRow("blanks, quotes, dollar, semicolon, leading dash, non-ASCII") << "-Snap 'x' \"$HOME\"; ü.jpg";
    }

    void mailToAttachesTheSelectedFile()
    {
        QFETCH(QString, name);
        // The blank and "$x" in the folder check that the folder part of the path also passes
        // through unexpanded.
        const QString folder = m_home.filePath(QStringLiteral("Saved $x"));
        QDir().mkpath(folder);
        WritePicture(folder + QLatin1Char('/') + name);
        auto form = MakeMainWindow(folder);
        form->ListView1->SetSelected(RowOf(*form->ListView1, name));

        form->mailto1->trigger();

        // The attached file arrives as a single argument, the full path, right after --attach.
        QCOMPARE(Received(), QStringList({"--utf8", "--subject", kMakerWebAddress, "--attach",
                                          folder + QLatin1Char('/') + name}));
        QVERIFY(m_boxes.isEmpty());
        QFile::remove(folder + QLatin1Char('/') + name);
    }

    void requestBecomesArguments_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("arguments");

        QTest::newRow("recipient, subject, body")
            << QStringList{"To=ann@example.com", "Subject=Hello", "Body=See attached"}
            << QStringList{"--utf8", "--to", "ann@example.com", "--subject", "Hello", "--body", "See attached"};
        // Attachments are read upward from Attachment0 and stop at the first missing number, so
        // Attachment2 is ignored when Attachment1 is absent.
        QTest::newRow("a gap in the attachment numbers ends the list")
            << QStringList{"Attachment0=/a/one.jpg", "Attachment2=/a/three.jpg"}
            << QStringList{"--utf8", "--attach", "/a/one.jpg"};
        // The order comes from the numbers, not from the order the values were set.
        QTest::newRow("two attachments in number order")
            << QStringList{"Attachment1=/a/two.jpg", "Attachment0=/a/one.jpg"}
            << QStringList{"--utf8", "--attach", "/a/one.jpg", "--attach", "/a/two.jpg"};
        // An empty value counts as no value, so there is no --subject and no empty argument.
        QTest::newRow("empty subject: no subject at all") << QStringList{"Subject=", "Body=x"}
                                                         << QStringList{"--utf8", "--body", "x"};
    }

    void requestBecomesArguments()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, arguments);
        MailRequest request;
        for (const QString &line : lines)
            request.SetValue(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));

        QCOMPARE(SendMailMapi(nullptr, request), 0ul);
        QCOMPARE(Received(), arguments);
        QVERIFY(m_boxes.isEmpty());
    }

    void requestNamesAndValues()
    {
        MailRequest request;
        request.SetValue(QStringLiteral("Subject"), QStringLiteral("a=b"));
        // Names are matched without regard to case: set as "Subject", read as "subject".
        QCOMPARE(request.Value(QStringLiteral("subject")), QStringLiteral("a=b"));
        request.SetValue(QStringLiteral("Subject"), QString());
        // Setting an empty value removes the line, not just clears it.
        QVERIFY(request.Lines().isEmpty());
        QCOMPARE(request.Value(QStringLiteral("Subject")), QString());
    }

    void noMailProgramShowsNothing()
    {
        const QByteArray path = qgetenv("PATH");
        // The folder "empty" is never created, so no xdg-email can be found.
        qputenv("PATH", m_home.filePath(QStringLiteral("empty")).toUtf8());
        MailRequest request;
        request.SetValue(QStringLiteral("Attachment0"), QStringLiteral("/a/one.jpg"));
        const unsigned long result = SendMailMapi(nullptr, request);
        // PATH is restored before the checks, since a failing QCOMPARE returns from the test at
        // once.
        qputenv("PATH", path);
        // With no program found, the result is 1. There is no box, and the recorder never runs.
        QCOMPARE(result, 1ul);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!QFileInfo::exists(m_record));
    }

    // Each row's program is followed by one that fails, whose box comes after
    // any the row's program gave: the row's end has been dealt with by then.
    void mailProgramThatFailsIsToldOnce_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("boxes");
        const QString told = QStringLiteral("The mail program xdg-email could not open the message.\n\n");
        // Only the first line of the error output goes into the box.
        QTest::newRow("error status: its first error line")
            << QByteArray("echo \"xdg-email: no method available for opening 'mailto:?attach=/a/one.jpg'\" >&2\n"
                          "echo 'second line' >&2\nexit 3\n")
            << QStringList{told + "xdg-email: no method available for opening 'mailto:?attach=/a/one.jpg'"};
        // With no error output, the box gives the exit code instead.
        QTest::newRow("error status without a word") << QByteArray("exit 4\n")
                                                     << QStringList{told + "Child process exited with code 4"};
        QTest::newRow("killed") << QByteArray("kill -KILL $$\n") << QStringList{told + "Child process killed by signal 9"};
        // Output on the error stream alone is not a failure when the exit status is 0.
        QTest::newRow("success, with chatter on its error output")
            << QByteArray("echo 'Gtk-Message: Failed to load module' >&2\nexit 0\n") << QStringList{};
    }

    void mailProgramThatFailsIsToldOnce()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, boxes);
        MailWith(body);
        MailWith("echo 'then this one failed' >&2\nexit 1\n");
        // The marker program's box is last. Once it has arrived, any box from the row's program
        // has arrived before it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_boxes.isEmpty() && m_boxes.last().text.endsWith(QStringLiteral("then this one failed")),
                                 10000);
        // The marker's box is dropped, so only the row's own boxes are compared.
        m_boxes.removeLast();
        QStringList texts;
        for (const MessageBoxRequest &box : std::as_const(m_boxes)) {
            texts << box.text;
            QCOMPARE(box.caption, QStringLiteral("Warning"));
            QCOMPARE(box.flags, unsigned(MB_ICONEXCLAMATION));
        }
        QCOMPARE(texts, boxes);
    }

    void mailProgramThatCannotStartWarns()
    {
        // The interpreter cannot be run, so the program never starts.
        PutFirstOnPath(m_programs, QStringLiteral("xdg-email"), "#!/nonexistent/interpreter\n");
        MailRequest request;
        request.SetValue(QStringLiteral("Attachment0"), QStringLiteral("/a/one.jpg"));
        // Even so, the result is 0. The single warning box is already there when SendMailMapi
        // returns, with no wait.
        QCOMPARE(SendMailMapi(nullptr, request), 0ul);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].text, QStringLiteral("Has not installed OutLook,or OutLook opened the mistake!"));
        QCOMPARE(m_boxes[0].caption, QStringLiteral("Warning"));
        QCOMPARE(m_boxes[0].flags, unsigned(MB_ICONEXCLAMATION));
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestMailTo>(argc, argv);
}

#include "test_mailto.moc"
