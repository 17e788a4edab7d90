/*
 * Tests ShellOpen through a recorder that SetShellRecorder puts in place of the real opening. init
 * clears the list and installs a lambda that stores each URL it is handed and returns m_answer.
 * cleanup hands an empty function back. Local paths must reach the recorder as a single file URL
 * with the same path, links as a URL whose text is the link itself. ShellOpen's result must follow
 * the recorder's answer.
 */
#include "platform/shell/Shell.h"

#include <QGuiApplication>
#include <QTest>

class ShellTest : public QObject
{
    Q_OBJECT

private:
    QList<QUrl> m_opened;
    // What the recorder returns to ShellOpen. init does not reset it, so failureIsPassedOn sets it
    // back to true itself.
    bool m_answer = true;

private Q_SLOTS:
    void init()
    {
        m_opened.clear();
        SetShellRecorder([this](const QUrl &url) {
            m_opened.append(url);
            return m_answer;
        });
    }

    void cleanup()
    {
        SetShellRecorder({});
    }

    void localPaths_data()
    {
        QTest::addColumn<QString>("path");

        QTest::newRow("blanks and non-ASCII letters") << QStringLiteral("/home/jörg/My Vidéos/Videoclip 1.avi");
        QTest::newRow("quotes, dollar, hash, percent, question mark")
            << QStringLiteral("/tmp/it's \"$HOME\" #1 100%?.jpg");
        QTest::newRow("folder") << QStringLiteral("/home/u/Pelorin");
    }

    void localPaths()
    {
        QFETCH(QString, path);
        QVERIFY(ShellOpen(path));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened[0].isLocalFile());
        // Blanks, quotes, '#', '%' and '?' in the rows must survive as part of the path, not be
        // read as URL syntax.
        QCOMPARE(m_opened[0].toLocalFile(), path);
    }

    void links_data()
    {
        QTest::addColumn<QString>("link");

        QTest::newRow("mailto") << QStringLiteral("mailto:support@example.com");
        QTest::newRow("web page") << QStringLiteral("https://www.example.com/pelorin/order.htm");
        QTest::newRow("plain http") << QStringLiteral("http://www.example.com/");
    }

    void links()
    {
        QFETCH(QString, link);
        QVERIFY(ShellOpen(link));
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened[0].toString(), link);
    }

    void failureIsPassedOn()
    {
        m_answer = false;
        QVERIFY(!ShellOpen(QStringLiteral("/nowhere")));
        // Put back here because init leaves m_answer as it is, so any test run later would
        // otherwise see false.
        m_answer = true;
    }
};

QTEST_MAIN(ShellTest)
#include "test_shell.moc"
