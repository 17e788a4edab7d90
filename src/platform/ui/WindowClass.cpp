#include "platform/ui/WindowClass.h"

#include "platform/ui/WindowClassPath.h"
#include "platform/ui/WindowClassPeer.h"
#include "platform/ui/WindowMessageRecord.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr int kSilentConnectionLimitMs = 5000;

std::string ClassNameBytes(const QString &className)
{
    return QFile::encodeName(className).toStdString();
}

// Only a listener of our own user counts as an answer.
bool ServerAnswersAt(const QString &socketPath)
{
    const int socket = WindowClassPeer::ConnectToSocket(QFile::encodeName(socketPath).toStdString());
    if (socket < 0)
        return false;
    ::close(socket);
    return true;
}

void Drop(QLocalSocket *connection)
{
    connection->abort();
    connection->deleteLater();
}

} // namespace

QString WindowClassSocketPath(const QString &className)
{
    const std::string path = WindowClassPath::SocketPath(ClassNameBytes(className));
    return QFile::decodeName(QByteArray::fromStdString(path));
}

bool FindWindowClass(const QString &className)
{
    return ServerAnswersAt(WindowClassSocketPath(className));
}

bool PostWindowMessage(const QString &className, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam)
{
    return WindowClassPeer::Post(ClassNameBytes(className), {msg, wParam, lParam});
}

WindowClassListener::WindowClassListener(const QString &className, QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &WindowClassListener::AcceptConnections);
    ListenAt(WindowClassSocketPath(className));
}

WindowClassListener::~WindowClassListener() = default;

bool WindowClassListener::isListening() const
{
    return m_server->isListening();
}

void WindowClassListener::ListenAt(const QString &socketPath)
{
    // Listening replaces whatever lies at the path, so a live copy must be
    // asked first; anything that does not answer was left by a copy that died
    // or was planted by another user.
    if (socketPath.isEmpty() || ServerAnswersAt(socketPath))
        return;
    QLocalServer::removeServer(socketPath);
    m_server->listen(socketPath);
}

void WindowClassListener::AcceptConnections()
{
    while (QLocalSocket *connection = m_server->nextPendingConnection()) {
        if (WindowClassPeer::PeerIsUser(int(connection->socketDescriptor()), ::getuid()))
            WatchConnection(connection);
        else
            Drop(connection);
    }
}

void WindowClassListener::WatchConnection(QLocalSocket *connection)
{
    auto *silence = new QTimer(connection);
    silence->setSingleShot(true);
    silence->setInterval(kSilentConnectionLimitMs);
    connect(silence, &QTimer::timeout, connection, [connection] { Drop(connection); });
    connect(connection, &QLocalSocket::readyRead, this, [this, connection, silence] {
        silence->start();
        ReadRecords(connection);
    });
    connect(connection, &QLocalSocket::disconnected, this, [this, connection] {
        ReadRecords(connection);
        connection->deleteLater();
    });
    silence->start();
    ReadRecords(connection);
}

void WindowClassListener::ReadRecords(QLocalSocket *connection)
{
    // A handler may run a nested event loop in which the connection goes away.
    const QPointer<QLocalSocket> guard(connection);
    while (guard && connection->bytesAvailable() >= WindowMessageRecord::Size) {
        unsigned char record[WindowMessageRecord::Size];
        connection->read(reinterpret_cast<char *>(record), WindowMessageRecord::Size);
        WindowMessageRecord::Fields fields;
        if (!WindowMessageRecord::Decode(record, fields)) {
            Drop(connection);
            return;
        }
        TMessage message;
        message.Msg = fields.msg;
        message.WParam = fields.wParam;
        message.LParam = fields.lParam;
        Q_EMIT messageReceived(message);
    }
}
