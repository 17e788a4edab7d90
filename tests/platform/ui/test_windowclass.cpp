#include "platform/ui/WindowClass.h"
#include "platform/ui/WindowMessageRecord.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString ClassName = QStringLiteral("Quenvar Webcam Recorder");

QByteArray Record(std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam)
{
    unsigned char bytes[WindowMessageRecord::Size];
    WindowMessageRecord::Encode({msg, wParam, lParam}, bytes);
    return QByteArray(reinterpret_cast<const char *>(bytes), WindowMessageRecord::Size);
}

// What a copy that died leaves behind: a bound unix socket nobody listens on.
bool LeaveDeadSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    qstrncpy(address.sun_path, encoded.constData(), sizeof address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

TMessage MessageAt(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(0).value<TMessage>();
}

} // namespace

class WindowClassTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_runtimeFolder;

    static int OpenConnections(const WindowClassListener &listener)
    {
        return listener.findChildren<QLocalSocket *>().size();
    }

private Q_SLOTS:
    void init()
    {
        m_runtimeFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtimeFolder->isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtimeFolder->path()));
    }

    void socketPath()
    {
        QCOMPARE(WindowClassSocketPath(ClassName), m_runtimeFolder->path() + u'/' + ClassName);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtimeFolder->filePath(QStringLiteral("missing"))));
        QCOMPARE(WindowClassSocketPath(ClassName),
                 QDir::tempPath() + u'/' + ClassName + u'-' + QString::number(::getuid()));
    }

    void postedMessagesArrive()
    {
        WindowClassListener listener(ClassName);
        QVERIFY(listener.isListening());
        QSignalSpy received(&listener, &WindowClassListener::messageReceived);

        QVERIFY(PostWindowMessage(ClassName, WM_SHOWINSTANCE, 0, 0));
        const std::int64_t keyUp = std::int64_t(1) << 31 | 0x00430001;
        QVERIFY(PostWindowMessage(ClassName, WM_HOOKKEY, 0x78, keyUp));
        QTRY_COMPARE(received.size(), 2);

        const TMessage first = MessageAt(received, 0);
        const TMessage second = MessageAt(received, 1);
        QCOMPARE(first.Msg, WM_SHOWINSTANCE);
        QCOMPARE(first.WParam, 0u);
        QCOMPARE(first.LParam, 0);
        QCOMPARE(second.Msg, WM_HOOKKEY);
        QCOMPARE(second.WParam, 0x78u);
        QCOMPARE(second.LParam, keyUp);
    }

    void severalRecordsOnOneConnection()
    {
        WindowClassListener listener(ClassName);
        QSignalSpy received(&listener, &WindowClassListener::messageReceived);
        QLocalSocket sender;
        sender.connectToServer(WindowClassSocketPath(ClassName));
        QVERIFY(sender.waitForConnected());

        const QByteArray third = Record(WM_HOOKKEY, 3, -3);
        sender.write(Record(WM_HOOKKEY, 1, 1) + Record(WM_HOOKKEY, 2, 2) + third.left(5));
        sender.flush();
        QTRY_COMPARE(received.size(), 2);
        sender.write(third.mid(5));
        sender.flush();
        QTRY_COMPARE(received.size(), 3);
        QCOMPARE(MessageAt(received, 2).WParam, 3u);
        QCOMPARE(MessageAt(received, 2).LParam, -3);
    }

    void malformedBytesDeliverNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        QByteArray wrongMagic = Record(WM_SHOWINSTANCE, 9, 9);
        wrongMagic[0] = 'X';
        QTest::newRow("wrong magic") << wrongMagic;
        QTest::newRow("short record, then the sender goes") << Record(WM_SHOWINSTANCE, 9, 9).left(10);
        QTest::newRow("garbage") << QByteArray("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n").repeated(3);
        QTest::newRow("wrong magic before a good record") << wrongMagic + Record(WM_SHOWINSTANCE, 9, 9);
    }

    void malformedBytesDeliverNothing()
    {
        QFETCH(QByteArray, bytes);
        WindowClassListener listener(ClassName);
        QSignalSpy received(&listener, &WindowClassListener::messageReceived);
        {
            QLocalSocket sender;
            sender.connectToServer(WindowClassSocketPath(ClassName));
            QVERIFY(sender.waitForConnected());
            QTRY_COMPARE(OpenConnections(listener), 1);
            sender.write(bytes);
            sender.flush();
            sender.disconnectFromServer();
        }
        QTRY_COMPARE(OpenConnections(listener), 0);

        QVERIFY(PostWindowMessage(ClassName, WM_SHOWINSTANCE, 0, 0));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(MessageAt(received, 0).WParam, 0u);
    }

    void senderWithBadMagicIsCut()
    {
        WindowClassListener listener(ClassName);
        QLocalSocket sender;
        sender.connectToServer(WindowClassSocketPath(ClassName));
        QVERIFY(sender.waitForConnected());
        sender.write(QByteArray(WindowMessageRecord::Size, 'x'));
        QTRY_COMPARE(sender.state(), QLocalSocket::UnconnectedState);
    }

    void silentConnectionIsDropped()
    {
        WindowClassListener listener(ClassName);
        QLocalSocket sender;
        sender.connectToServer(WindowClassSocketPath(ClassName));
        QVERIFY(sender.waitForConnected());
        QTRY_COMPARE_WITH_TIMEOUT(sender.state(), QLocalSocket::UnconnectedState, 15000);
    }

    void leftoverOfADeadCopyIsReplaced_data()
    {
        QTest::addColumn<bool>("deadSocket");

        QTest::newRow("plain file") << false;
        QTest::newRow("bound socket nobody listens on") << true;
    }

    void leftoverOfADeadCopyIsReplaced()
    {
        QFETCH(bool, deadSocket);
        const QString path = WindowClassSocketPath(ClassName);
        if (deadSocket) {
            QVERIFY(LeaveDeadSocket(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::exists(path));
        QVERIFY(!FindWindowClass(ClassName));

        WindowClassListener listener(ClassName);
        QVERIFY(listener.isListening());
        QSignalSpy received(&listener, &WindowClassListener::messageReceived);
        QVERIFY(PostWindowMessage(ClassName, WM_SHOWINSTANCE, 0, 0));
        QTRY_COMPARE(received.size(), 1);
    }

    void liveCopyKeepsItsName()
    {
        WindowClassListener first(ClassName);
        WindowClassListener second(ClassName);
        QVERIFY(first.isListening());
        QVERIFY(!second.isListening());
        QSignalSpy received(&first, &WindowClassListener::messageReceived);
        QVERIFY(PostWindowMessage(ClassName, WM_SHOWINSTANCE, 0, 0));
        QTRY_COMPARE(received.size(), 1);
    }

    void findWindowClass()
    {
        QVERIFY(!FindWindowClass(ClassName));
        QVERIFY(!PostWindowMessage(ClassName, WM_SHOWINSTANCE, 0, 0));
        {
            WindowClassListener listener(ClassName);
            QVERIFY(FindWindowClass(ClassName));
            QVERIFY(!FindWindowClass(QStringLiteral("Another Class")));
        }
        QVERIFY(!FindWindowClass(ClassName));
    }
};

QTEST_GUILESS_MAIN(WindowClassTest)
#include "test_windowclass.moc"
