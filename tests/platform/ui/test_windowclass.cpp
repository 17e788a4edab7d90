/*
 * Exercises window-class messaging over unix sockets. A WindowClassListener listens on a socket
 * named after the class inside XDG_RUNTIME_DIR, or inside a private per-user folder under TMPDIR
 * when that is missing. FindWindowClass and PostWindowMessage reach it by that path, sending
 * fixed-size WindowMessageRecord bytes that arrive as messageReceived signals. init gives every
 * test a fresh runtime folder through the environment, so each test starts with no socket file.
 * Tests that need a second user fork an OtherUserProcess that drops to kOtherUser and reports back
 * through pipes; they are skipped unless this process can become that user. Other tests feed raw
 * bytes or leftover files to see what the listener refuses, drops or replaces.
 */
#include "platform/ui/WindowClass.h"
#include "platform/ui/WindowClassPeer.h"
#include "platform/ui/WindowMessageRecord.h"
#include "TestSlowdown.h"

#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kClassName = QStringLiteral("Quenvar Webcam Recorder");
// User and group id the forked child switches to; CanBecomeOtherUser checks that it lies inside a
// uid_map range before any test relies on it.
constexpr uid_t kOtherUser = 65534;

// Builds the exact bytes of one record, WindowMessageRecord::Size long, so tests can write records
// by hand, split them or spoil them.
QByteArray Record(std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam)
{
    unsigned char bytes[WindowMessageRecord::Size];
    WindowMessageRecord::Encode({msg, wParam, lParam}, bytes);
    return QByteArray(reinterpret_cast<const char *>(bytes), WindowMessageRecord::Size);
}

// What a copy that died leaves behind: a bound unix socket nobody listens on.
bool LeaveDeadSocket(const QString &path)
{
    // Binding creates the socket file on disk; closing the descriptor without ever calling listen
    // leaves that file behind with nothing accepting on it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    // qstrncpy copies at most sizeof sun_path - 1 bytes and always terminates, so an over-long
    // path is cut instead of overrunning the buffer.
    qstrncpy(address.sun_path, encoded.constData(), sizeof address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Each spy entry holds one emission's arguments; the first is the TMessage, read back out of its
// QVariant.
TMessage MessageAt(const QSignalSpy &spy, int index)
{
    return spy.at(index).at(0).value<TMessage>();
}

// Same address LeaveDeadSocket builds, returned by value so a forked child can bind or connect
// with plain system calls.
sockaddr_un AddressOf(const QString &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
    return address;
}

// Whether this process can become kOtherUser: root, with that user known in
// its user namespace (a normal user's namespace knows it only through the
// user's subordinate ids, see tests/run-as-root.sh).
bool CanBecomeOtherUser()
{
    // Only root can switch to an arbitrary user id, so any other user is refused at once.
    if (::geteuid() != 0)
        return false;
    QFile map(QStringLiteral("/proc/self/uid_map"));
    if (!map.open(QIODevice::ReadOnly))
        return false;
    // Each uid_map line reads "inside-start outside-start count"; the id is known when
    // inside-start <= kOtherUser < inside-start + count. For example "0 100000 65536" gives 0 <=
    // 65534 < 65536, which is true.
    for (const QByteArray &line : map.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 3 && fields[0].toULongLong() <= kOtherUser
            && kOtherUser < fields[0].toULongLong() + fields[2].toULongLong())
            return true;
    }
    return false;
}

// Skips the calling test instead of failing it; do/while(false) makes it one statement, so it can
// follow a bare if, as it does in unsafeFallbackFolderIsRefused.
#define REQUIRE_OTHER_USER()                                                                                 \
    do {                                                                                                     \
        if (!CanBecomeOtherUser())                                                                           \
            QSKIP("no other user to become: run as root, or as a user with subordinate ids (/etc/subuid, " \
                  "/etc/subgid) and newuidmap (package uidmap)");                                           \
    } while (false)

// A process of another user, forked from this one (which must be root). The
// body runs in the child, so it may only make plain system calls; its result
// comes back through Finish.
class OtherUserProcess
{
public:
    // `beforeBecomingOther` runs as root, `body` as the other user after it.
    OtherUserProcess(std::function<void()> beforeBecomingOther, std::function<int(int stop)> body)
    {
        // If a pipe fails, m_pid stays -1, so Started is false and no child exists.
        if (::pipe(m_stop) != 0 || ::pipe(m_report) != 0)
            return;
        // The parent returns at once with the child's pid; everything below runs only in the
        // child.
        m_pid = ::fork();
        if (m_pid != 0)
            return;
        ::close(m_stop[1]);
        // Runs while still root, so anything it creates, such as a bound socket file, belongs to
        // root.
        beforeBecomingOther();
        int result = -1;
        // setgroups comes first, while still root, to drop root's extra groups; setgid must come
        // before setuid, because after setuid the process may no longer change its group. If any
        // step fails, the body never runs and -1 is reported.
        if (::setgroups(0, nullptr) == 0 && ::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0)
            result = body(m_stop[0]);
        // The result travels through the report pipe; _exit ends the child without running atexit
        // handlers or the destructors of state copied from the parent.
        [[maybe_unused]] const ssize_t written = ::write(m_report[1], &result, sizeof result);
        ::_exit(0);
    }

    // False when a pipe or the fork failed.
    bool Started() const { return m_pid > 0; }

    // Tells the child to end and gives the body's result.
    int Finish()
    {
        ::close(m_stop[1]);
        ::close(m_report[1]);
        // -2 means the child ended without reporting a whole int. Because the parent closed its
        // own write end above, read then returns end of file instead of blocking.
        int result = -2;
        if (::read(m_report[0], &result, sizeof result) != sizeof result)
            result = -2;
        ::close(m_report[0]);
        ::close(m_stop[0]);
        ::waitpid(m_pid, nullptr, 0);
        return result;
    }

private:
    // Pipe whose write end the parent closes to tell the child to stop; the child polls its read
    // end.
    int m_stop[2] = {-1, -1};
    // Pipe carrying the body's int result from child to parent.
    int m_report[2] = {-1, -1};
    pid_t m_pid = -1;
};

// Accepts every connection on the listening socket until told to stop; gives
// the number of bytes received.
int CountReceivedBytes(int listening, int stop)
{
    int received = 0;
    for (;;) {
        pollfd watched[2] = {{listening, POLLIN, 0}, {stop, POLLIN, 0}};
        // poll waits without a timeout on both; any event on the stop pipe, including end of file
        // once the parent closes its end, ends the loop, even with a connection pending.
        if (::poll(watched, 2, -1) < 0 || watched[1].revents != 0)
            return received;
        // Each accepted connection is read to end of file before polling again. A listener that no
        // sender reaches returns 0, which the tests expect from Finish.
        const int connection = ::accept(listening, nullptr, nullptr);
        char bytes[64];
        ssize_t size;
        while ((size = ::read(connection, bytes, sizeof bytes)) > 0)
            received += int(size);
        ::close(connection);
    }
}

void OpenToEveryone(const QString &path)
{
    // The forked child runs as another user, so it needs search and write rights on the runtime
    // folder to bind or connect inside it, and write rights on the socket file to connect.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0777) == 0);
}

} // namespace

class WindowClassTest : public QObject
{
    Q_OBJECT

private:
    // Replaced by init before each test, which deletes the previous folder, so socket files never
    // carry over between tests.
    std::unique_ptr<QTemporaryDir> m_runtimeFolder;

private Q_SLOTS:
    void init()
    {
        m_runtimeFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_runtimeFolder->isValid());
        // WindowClassSocketPath builds its path from this variable, as socketPath asserts, so
        // every listener and sender in a test share this folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtimeFolder->path()));
    }

    void socketPath()
    {
        QCOMPARE(WindowClassSocketPath(kClassName), m_runtimeFolder->path() + u'/' + kClassName);

        // Without a runtime folder: a private folder of our own in the temporary folder.
        QTemporaryDir temp;
        // With XDG_RUNTIME_DIR naming a folder that does not exist, the path falls back to the
        // prefixed per-uid folder under TMPDIR; the guard unsets TMPDIR so later tests do not
        // inherit it.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        auto restoreTemp = qScopeGuard([] { qunsetenv("TMPDIR"); });
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtimeFolder->filePath(QStringLiteral("missing"))));
        const QString folder = temp.filePath(QStringLiteral("pelorin-") + QString::number(::getuid()));
        QCOMPARE(WindowClassSocketPath(kClassName), folder + u'/' + kClassName);
        struct stat info;
        // lstat, not stat, so a symbolic link would be seen as itself; the folder must have been
        // created with mode 0700 exactly.
        QVERIFY(::lstat(QFile::encodeName(folder).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0700));

        // The fallback folder must work end to end, not just be named.
        WindowClassListener listener(kClassName);
        QVERIFY(listener.isListening());
        QVERIFY(PostWindowMessage(kClassName, WM_SHOWINSTANCE, 0, 0));
    }

    void unsafeFallbackFolderIsRefused_data()
    {
        QTest::addColumn<QString>("kind");

        // Each row spoils the fallback folder in one way: too open, a symbolic link even to a
        // private folder, or owned by someone else.
        QTest::newRow("open to others") << "mode 0755";
        QTest::newRow("a link to a private folder") << "link";
        QTest::newRow("another user's folder") << "owner";
    }

    void unsafeFallbackFolderIsRefused()
    {
        QFETCH(QString, kind);
        QTemporaryDir temp;
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        auto restoreTemp = qScopeGuard([] { qunsetenv("TMPDIR"); });
        qunsetenv("XDG_RUNTIME_DIR");
        const QByteArray folder = QFile::encodeName(temp.filePath(QStringLiteral("pelorin-") + QString::number(::getuid())));
        if (kind == QStringLiteral("link")) {
            const QByteArray target = QFile::encodeName(temp.filePath(QStringLiteral("private")));
            QVERIFY(::mkdir(target.constData(), 0700) == 0);
            QVERIFY(::symlink(target.constData(), folder.constData()) == 0);
        } else {
            QVERIFY(::mkdir(folder.constData(), 0700) == 0);
            if (kind == QStringLiteral("owner"))
                REQUIRE_OTHER_USER();
            QVERIFY(kind == QStringLiteral("owner") ? ::chown(folder.constData(), kOtherUser, kOtherUser) == 0
                                                    : ::chmod(folder.constData(), 0755) == 0);
        }
        // An empty path means the folder is refused; listening, finding and posting must all fail
        // then, rather than use the folder.
        QCOMPARE(WindowClassSocketPath(kClassName), QString());
        WindowClassListener listener(kClassName);
        QVERIFY(!listener.isListening());
        QVERIFY(!FindWindowClass(kClassName));
        QVERIFY(!PostWindowMessage(kClassName, WM_SHOWINSTANCE, 0, 0));
    }

    // The check itself, fed our own id and another one.
    void peerCredentialCheck()
    {
        int ends[2];
        QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0);
        // A socketpair's peer is this very process, so its credentials carry our uid, and uid + 1
        // must fail.
        QVERIFY(WindowClassPeer::PeerIsUser(ends[0], ::getuid()));
        QVERIFY(!WindowClassPeer::PeerIsUser(ends[0], ::getuid() + 1));
        ::close(ends[0]);
        ::close(ends[1]);
        int pipeEnds[2];
        QVERIFY(::pipe(pipeEnds) == 0);
        // A pipe has no peer credentials, so the check must answer false.
        QVERIFY(!WindowClassPeer::PeerIsUser(pipeEnds[0], ::getuid()));
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
    }

    void listenerOfAnotherUserIsNotSpokenTo_data()
    {
        QTest::addColumn<bool>("socketFileOurs");

        QTest::newRow("socket file of another user") << false;
        // Bound by us, listened on by the other user: only the peer's
        // credentials tell.
        QTest::newRow("our socket file, another user listening") << true;
    }

    void listenerOfAnotherUserIsNotSpokenTo()
    {
        QFETCH(bool, socketFileOurs);
        REQUIRE_OTHER_USER();
        // The child runs as another user and must bind its socket inside our runtime folder.
        OpenToEveryone(m_runtimeFolder->path());
        const sockaddr_un address = AddressOf(WindowClassSocketPath(kClassName));
        // Created before the fork so both processes share it; only the child listens, and the
        // parent closes its copy once the child has started.
        const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const auto bind = [listening, &address] {
            return ::bind(listening, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
        };
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        // With socketFileOurs, the bind happens as root before the switch, so the file is ours
        // while the listener is the other user.
        OtherUserProcess other([&] { if (socketFileOurs) bind(); },
                               [&](int stop) {
                                   if (!socketFileOurs)
                                       bind();
                                   ::listen(listening, 8);
                                   // Tells the parent the socket is listening, so the checks below
                                   // do not race the child's setup.
                                   [[maybe_unused]] const ssize_t written = ::write(ready[1], "r", 1);
                                   return CountReceivedBytes(listening, stop);
                               });
        QVERIFY(other.Started());
        ::close(listening);
        char byte;
        QCOMPARE(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);

        // Neither finding nor posting may treat the other user's listener as the class; any byte
        // that got through would make Finish return more than 0.
        QVERIFY(!FindWindowClass(kClassName));
        QVERIFY(!PostWindowMessage(kClassName, WM_HOOKKEY, 0x78, 0));
        // Our own copy takes the name over.
        WindowClassListener listener(kClassName);
        QVERIFY(listener.isListening());
        QSignalSpy received(&listener, &WindowClassListener::messageReceived);
        QVERIFY(PostWindowMessage(kClassName, WM_SHOWINSTANCE, 0, 0));
        QTRY_COMPARE(received.size(), 1);
        // 0 shows the other user's listener never received a byte of the WM_HOOKKEY record.
        QCOMPARE(other.Finish(), 0);
    }

    void connectionOfAnotherUserIsDropped()
    {
        REQUIRE_OTHER_USER();
        WindowClassListener listener(kClassName);
        QSignalSpy received(&listener, &WindowClassListener::messageReceived);
        OpenToEveryone(m_runtimeFolder->path());
        // The socket file must be open to the other user as well, so its connect succeeds and only
        // the credential check can turn it away.
        OpenToEveryone(WindowClassSocketPath(kClassName));
        const sockaddr_un address = AddressOf(WindowClassSocketPath(kClassName));
        unsigned char record[WindowMessageRecord::Size];
        WindowMessageRecord::Encode({WM_HOOKKEY, 0x78, 0}, record);
        int closed[2];
        // Non-blocking, so the parent's repeated read below fails at once while the child has not
        // written yet, instead of hanging.
        QVERIFY(::pipe2(closed, O_NONBLOCK) == 0);
        // Connects, sends a record and tells when the listener hangs up.
        OtherUserProcess other([] {}, [&](int) {
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            // A failed connect reports its errno through Finish, which then fails the comparison
            // with 0.
            if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
                return errno;
            [[maybe_unused]] ssize_t written = ::write(socket, record, sizeof record);
            char byte;
            // Reads until the listener closes the connection; only then does the child write 'c'.
            while (::read(socket, &byte, 1) > 0) {
            }
            written = ::write(closed[1], "c", 1);
            return 0;
        });
        QVERIFY(other.Started());
        ::close(closed[1]);
        char byte = 0;
        // QTRY checks its condition again once it holds, and a read takes the
        // byte away: the first answer is kept.
        bool told = false;
        // Waits for the child's 'c', which only comes after the listener has hung up on it.
        QTRY_VERIFY_WITH_TIMEOUT(told = told || ::read(closed[0], &byte, 1) >= 0, Slowed(10000));
        ::close(closed[0]);
        QCOMPARE(other.Finish(), 0);
        QCOMPARE(byte, 'c');
        // The other user's record was dropped without being delivered.
        QCOMPARE(received.size(), 0);

        // After dropping the other user's connection, the listener still serves our own user.
        QVERIFY(PostWindowMessage(kClassName, WM_SHOWINSTANCE, 0, 0));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(MessageAt(received, 0).Msg, WM_SHOWINSTANCE);
    }

    void postedMessagesArrive()
    {
        WindowClassListener listener(kClassName);
        QVERIFY(listener.isListening());
        QSignalSpy received(&listener, &WindowClassListener::messageReceived);

        QVERIFY(PostWindowMessage(kClassName, WM_SHOWINSTANCE, 0, 0));
        // Bit 31 is set, so the value lies outside the signed 32-bit range; the comparison below
        // shows it arrives unchanged.
        const std::int64_t keyUp = std::int64_t(1) << 31 | 0x00430001;
        QVERIFY(PostWindowMessage(kClassName, WM_HOOKKEY, 0x78, keyUp));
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
        WindowClassListener listener(kClassName);
        QSignalSpy received(&listener, &WindowClassListener::messageReceived);
        QLocalSocket sender;
        sender.connectToServer(WindowClassSocketPath(kClassName));
        QVERIFY(sender.waitForConnected());

        const QByteArray third = Record(WM_HOOKKEY, 3, -3);
        // Two whole records plus the first 5 bytes of a third in one write: exactly two messages
        // must arrive, and the partial record must wait for its remaining bytes.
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
        // Changing the first byte spoils the record's magic.
        wrongMagic[0] = 'X';
        QTest::newRow("wrong magic") << wrongMagic;
        // 10 bytes, short of a whole record, then a disconnect: the fragment must be dropped, not
        // kept.
        QTest::newRow("short record, then the sender goes") << Record(WM_SHOWINSTANCE, 9, 9).left(10);
        QTest::newRow("garbage") << QByteArray("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n").repeated(3);
        // The good record after the bad magic must not be delivered either.
        QTest::newRow("wrong magic before a good record") << wrongMagic + Record(WM_SHOWINSTANCE, 9, 9);
    }

    void malformedBytesDeliverNothing()
    {
        QFETCH(QByteArray, bytes);
        WindowClassListener listener(kClassName);
        QSignalSpy received(&listener, &WindowClassListener::messageReceived);
        {
            QLocalSocket sender;
            sender.connectToServer(WindowClassSocketPath(kClassName));
            QVERIFY(sender.waitForConnected());
            // Waiting until the listener has counted the connection means the later count of 0
            // shows it was closed, not that it never opened.
            QTRY_COMPARE(listener.openConnections(), 1);
            sender.write(bytes);
            sender.flush();
            sender.disconnectFromServer();
        }
        QTRY_COMPARE(listener.openConnections(), 0);

        // A fresh message still arrives, and it is the only one received, with WParam 0, so none
        // of the bad bytes became a message.
        QVERIFY(PostWindowMessage(kClassName, WM_SHOWINSTANCE, 0, 0));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(MessageAt(received, 0).WParam, 0u);
    }

    void senderWithBadMagicIsCut()
    {
        WindowClassListener listener(kClassName);
        QLocalSocket sender;
        sender.connectToServer(WindowClassSocketPath(kClassName));
        QVERIFY(sender.waitForConnected());
        // A whole record's length of 'x' bytes: the listener closes the connection instead of
        // waiting for more.
        sender.write(QByteArray(WindowMessageRecord::Size, 'x'));
        QTRY_COMPARE(sender.state(), QLocalSocket::UnconnectedState);
    }

    void silentConnectionIsDropped()
    {
        WindowClassListener listener(kClassName);
        QLocalSocket sender;
        sender.connectToServer(WindowClassSocketPath(kClassName));
        QVERIFY(sender.waitForConnected());
        // A connection that sends nothing must be closed by the listener within 15 seconds.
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
        const QString path = WindowClassSocketPath(kClassName);
        if (deadSocket) {
            // If bind fails, no file exists and the test would prove nothing, hence the check.
            QVERIFY(LeaveDeadSocket(path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::exists(path));
        // Neither kind of leftover counts as a running class.
        QVERIFY(!FindWindowClass(kClassName));

        // The listener replaces the leftover file instead of failing because the path is taken.
        WindowClassListener listener(kClassName);
        QVERIFY(listener.isListening());
        QSignalSpy received(&listener, &WindowClassListener::messageReceived);
        QVERIFY(PostWindowMessage(kClassName, WM_SHOWINSTANCE, 0, 0));
        QTRY_COMPARE(received.size(), 1);
    }

    void liveCopyKeepsItsName()
    {
        WindowClassListener first(kClassName);
        WindowClassListener second(kClassName);
        QVERIFY(first.isListening());
        // The second listener must not take the path from a first one that still answers.
        QVERIFY(!second.isListening());
        QSignalSpy received(&first, &WindowClassListener::messageReceived);
        QVERIFY(PostWindowMessage(kClassName, WM_SHOWINSTANCE, 0, 0));
        QTRY_COMPARE(received.size(), 1);
    }

    // A copy that stopped answering was replaced; at its end it removes only
    // its own socket file, not the one of the copy that took over.
    void endingCopyLeavesItsSuccessorsSocket()
    {
        const QString path = WindowClassSocketPath(kClassName);
        auto replaced = std::make_unique<WindowClassListener>(kClassName);
        // Removing the file leaves the first listener running without a socket file, so a
        // successor can bind the same path.
        QVERIFY(QFile::remove(path));
        WindowClassListener successor(kClassName);
        QVERIFY(successor.isListening());
        // Destroying the first listener must leave the successor's file in place.
        replaced.reset();
        QVERIFY(QFile::exists(path));
        QSignalSpy received(&successor, &WindowClassListener::messageReceived);
        QVERIFY(PostWindowMessage(kClassName, WM_SHOWINSTANCE, 0, 0));
        QTRY_COMPARE(received.size(), 1);
        {
            // For contrast, a listener's own file is removed when it ends.
            WindowClassListener ending(QStringLiteral("Another Class"));
            QVERIFY(QFile::exists(WindowClassSocketPath(QStringLiteral("Another Class"))));
        }
        QVERIFY(!QFile::exists(WindowClassSocketPath(QStringLiteral("Another Class"))));
    }

    void findWindowClass()
    {
        // Without a listener, finding and posting both fail.
        QVERIFY(!FindWindowClass(kClassName));
        QVERIFY(!PostWindowMessage(kClassName, WM_SHOWINSTANCE, 0, 0));
        {
            WindowClassListener listener(kClassName);
            QVERIFY(FindWindowClass(kClassName));
            QVERIFY(!FindWindowClass(QStringLiteral("Another Class")));
        }
        QVERIFY(!FindWindowClass(kClassName));
    }
};

QTEST_GUILESS_MAIN(WindowClassTest)
#include "test_windowclass.moc"
