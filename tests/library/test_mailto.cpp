// "Mail to..." and the mail sender over a stand-in xdg-email that records the
// arguments it was given: one argument per value, whatever the file's name.

#include "FileCommandsSupport.h"
#include "WindowTestMain.h"

#include "library/MailTo.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

class TestMailTo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_programs;
    QString m_record;
    QList<MessageBoxRequest> m_boxes;

    // The arguments the stand-in received, once it has run.
    QStringList Received()
    {
        if (!QTest::qWaitFor([this] { return QFileInfo::exists(m_record); }, 10000))
            return {QStringLiteral("(xdg-email never ran)")};
        QStringList arguments;
        for (const QByteArray &argument : ReadAll(m_record).split('\0'))
            arguments << QString::fromUtf8(argument);
        arguments.removeLast();
        QFile::remove(m_record);
        return arguments;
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
        SetMessageBoxResponder({});
        QFile::remove(ConfigPath());
    }

    void mailToAttachesTheSelectedFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Snapshot1.jpg";
        QTest::newRow("blanks, quotes, dollar, semicolon, leading dash, non-ASCII") << "-Snap 'x' \"$HOME\"; ü.jpg";
    }

    void mailToAttachesTheSelectedFile()
    {
        QFETCH(QString, name);
        const QString folder = m_home.filePath(QStringLiteral("Saved $x"));
        QDir().mkpath(folder);
        WritePicture(folder + QLatin1Char('/') + name);
        auto form = MakeMainWindow(folder);
        form->ListView1->SetSelected(RowOf(*form->ListView1, name));

        form->mailto1->trigger();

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
        QTest::newRow("a gap in the attachment numbers ends the list")
            << QStringList{"Attachment0=/a/one.jpg", "Attachment2=/a/three.jpg"}
            << QStringList{"--utf8", "--attach", "/a/one.jpg"};
        QTest::newRow("two attachments in number order")
            << QStringList{"Attachment1=/a/two.jpg", "Attachment0=/a/one.jpg"}
            << QStringList{"--utf8", "--attach", "/a/one.jpg", "--attach", "/a/two.jpg"};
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
        QCOMPARE(request.Value(QStringLiteral("subject")), QStringLiteral("a=b"));
        request.SetValue(QStringLiteral("Subject"), QString());
        QVERIFY(request.Lines().isEmpty());
        QCOMPARE(request.Value(QStringLiteral("Subject")), QString());
    }

    void noMailProgramShowsNothing()
    {
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", m_home.filePath(QStringLiteral("empty")).toUtf8());
        MailRequest request;
        request.SetValue(QStringLiteral("Attachment0"), QStringLiteral("/a/one.jpg"));
        const unsigned long result = SendMailMapi(nullptr, request);
        qputenv("PATH", path);
        QCOMPARE(result, 1ul);
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(!QFileInfo::exists(m_record));
    }

    void mailProgramThatCannotStartWarns()
    {
        PutFirstOnPath(m_programs, QStringLiteral("xdg-email"), "#!/nonexistent/interpreter\n");
        MailRequest request;
        request.SetValue(QStringLiteral("Attachment0"), QStringLiteral("/a/one.jpg"));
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
