#include "platform/ui/WindowClass.h"

#include "platform/ui/WindowClassPath.h"
#include "platform/ui/WindowClassPeer.h"
#include "platform/ui/WindowMessageRecord.h"

#include <QByteArray>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <utility>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int kSilentConnectionLimitMs = 5000;
constexpr int kReadChunk = 4096;

std::string ClassNameBytes(const QString &className)
{
    return QFile::encodeName(className).toStdString();
}

// Only a listener of our own user counts as an answer.
bool ServerAnswersAt(const std::string &socketPath)
{
    const int socket = WindowClassPeer::ConnectToSocket(socketPath);
    if (socket < 0)
        return false;
    ::close(socket);
    return true;
}

// A bound, listening, non-blocking socket at the path, or -1.
int ListeningSocket(const std::string &path)
{
    sockaddr_un address;
    if (!WindowClassPeer::SocketAddress(path, address))
        return -1;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return -1;
    if (::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(socket, SOMAXCONN) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

} // namespace

// One accepted connection: its bytes not yet making a whole record, and the
// timer that closes it when it stays silent.
class WindowClassListener::Connection : public QObject
{
public:
    Connection(int accepted, QObject *parent)
        : QObject(parent), socket(accepted), readable(new QSocketNotifier(accepted, QSocketNotifier::Read, this)),
          silence(new QTimer(this))
    {
        silence->setSingleShot(true);
        silence->setInterval(kSilentConnectionLimitMs);
        connect(silence, &QTimer::timeout, this, &Connection::Drop);
        silence->start();
    }

    ~Connection() override { ::close(socket); }

    // Closes at once, so the sender sees the end; the object goes once
    // control is back in the event loop.
    void Drop()
    {
        readable->setEnabled(false);
        silence->stop();
        ::shutdown(socket, SHUT_RDWR);
        deleteLater();
    }

    // Reads a chunk of what has arrived (the notifier tells again while more
    // waits); false once the sender has gone or failed.
    bool Receive()
    {
        char chunk[kReadChunk];
        const ssize_t count = ::recv(socket, chunk, sizeof chunk, 0);
        if (count > 0)
            pending.append(chunk, count);
        return count > 0 || (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK));
    }

    const int socket;
    QSocketNotifier *const readable;
    QTimer *const silence;
    QByteArray pending;
};

QString WindowClassSocketPath(const QString &className)
{
    const std::string path = WindowClassPath::SocketPath(ClassNameBytes(className));
    return QFile::decodeName(QByteArray::fromStdString(path));
}

bool FindWindowClass(const QString &className)
{
    return ServerAnswersAt(WindowClassPath::SocketPath(ClassNameBytes(className)));
}

bool PostWindowMessage(const QString &className, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam)
{
    return WindowClassPeer::Post(ClassNameBytes(className), {msg, wParam, lParam});
}

WindowClassListener::WindowClassListener(const QString &className, QObject *parent)
    : QObject(parent), m_connections(new QObject(this))
{
    ListenAt(WindowClassSocketPath(className));
}

WindowClassListener::~WindowClassListener()
{
    StopListening();
}

bool WindowClassListener::isListening() const
{
    return m_socket >= 0;
}

int WindowClassListener::openConnections() const
{
    return int(m_connections->children().size());
}

void WindowClassListener::ListenAt(const QString &socketPath)
{
    const std::string path = QFile::encodeName(socketPath).toStdString();
    // Listening replaces whatever lies at the path, so a live copy must be
    // asked first; anything that does not answer was left by a copy that died
    // or was planted by another user.
    if (path.empty() || ServerAnswersAt(path))
        return;
    ::unlink(path.c_str());
    m_socket = ListeningSocket(path);
    struct stat file;
    if (m_socket < 0 || ::lstat(path.c_str(), &file) != 0) {
        StopListening();
        return;
    }
    m_socketPath = path;
    m_socketDevice = file.st_dev;
    m_socketInode = file.st_ino;
    m_incoming = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_incoming, &QSocketNotifier::activated, this, &WindowClassListener::AcceptConnections);
}

void WindowClassListener::StopListening()
{
    delete std::exchange(m_incoming, nullptr);
    if (m_socket >= 0)
        ::close(std::exchange(m_socket, -1));
    // A later copy may have put its own socket there when this one stopped
    // answering; that one stays.
    struct stat file;
    if (!m_socketPath.empty() && ::lstat(m_socketPath.c_str(), &file) == 0 && file.st_dev == m_socketDevice
        && file.st_ino == m_socketInode)
        ::unlink(m_socketPath.c_str());
    m_socketPath.clear();
}

void WindowClassListener::AcceptConnections()
{
    for (;;) {
        const int socket = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (!WindowClassPeer::PeerIsUser(socket, ::getuid())) {
            ::close(socket);
            continue;
        }
        auto *connection = new Connection(socket, m_connections);
        connect(connection->readable, &QSocketNotifier::activated, this,
                [this, connection] { ReadRecords(connection); });
    }
}

void WindowClassListener::ReadRecords(Connection *connection)
{
    connection->silence->start();
    const bool open = connection->Receive();
    // A handler may run a nested event loop in which the connection goes away.
    const QPointer<Connection> guard(connection);
    while (guard && connection->pending.size() >= qsizetype(WindowMessageRecord::Size)) {
        WindowMessageRecord::Fields fields;
        if (!WindowMessageRecord::Decode(reinterpret_cast<const unsigned char *>(connection->pending.constData()),
                                         fields)) {
            connection->Drop();
            return;
        }
        connection->pending.remove(0, WindowMessageRecord::Size);
        TMessage message;
        message.Msg = fields.msg;
        message.WParam = fields.wParam;
        message.LParam = fields.lParam;
        Q_EMIT messageReceived(message);
    }
    if (guard && !open)
        connection->Drop();
}
