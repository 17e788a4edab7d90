#include "platform/ui/WindowClass.h"

#include "platform/ui/WindowClassPath.h"
#include "platform/ui/WindowMessageRecord.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int ConnectTimeoutMs = 500;
constexpr int WriteTimeoutMs = 1000;
constexpr int SilentConnectionLimitMs = 5000;

bool ConnectTo(QLocalSocket &socket, const QString &socketPath)
{
    socket.connectToServer(socketPath);
    return socket.waitForConnected(ConnectTimeoutMs);
}

bool ServerAnswersAt(const QString &socketPath)
{
    QLocalSocket socket;
    const bool answered = ConnectTo(socket, socketPath);
    socket.abort();
    return answered;
}

void Drop(QLocalSocket *connection)
{
    connection->abort();
    connection->deleteLater();
}

} // namespace

QString WindowClassSocketPath(const QString &className)
{
    const std::string path = WindowClassPath::SocketPath(QFile::encodeName(className).toStdString());
    return QFile::decodeName(QByteArray::fromStdString(path));
}

bool FindWindowClass(const QString &className)
{
    return ServerAnswersAt(WindowClassSocketPath(className));
}

bool PostWindowMessage(const QString &className, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam)
{
    QLocalSocket socket;
    if (!ConnectTo(socket, WindowClassSocketPath(className)))
        return false;
    unsigned char record[WindowMessageRecord::Size];
    WindowMessageRecord::Encode({msg, wParam, lParam}, record);
    const qint64 size = WindowMessageRecord::Size;
    bool written = socket.write(reinterpret_cast<const char *>(record), size) == size;
    socket.flush();
    written = written && (socket.bytesToWrite() == 0 || socket.waitForBytesWritten(WriteTimeoutMs));
    socket.disconnectFromServer();
    return written;
}

WindowClassListener::WindowClassListener(const QString &className, QObject *parent)
    : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &WindowClassListener::acceptConnections);
    listenAt(WindowClassSocketPath(className));
}

WindowClassListener::~WindowClassListener() = default;

bool WindowClassListener::isListening() const
{
    return m_server->isListening();
}

void WindowClassListener::listenAt(const QString &socketPath)
{
    // Listening replaces whatever lies at the path, so a live copy must be
    // asked first; anything that does not answer was left by a copy that died.
    if (ServerAnswersAt(socketPath))
        return;
    QLocalServer::removeServer(socketPath);
    m_server->listen(socketPath);
}

void WindowClassListener::acceptConnections()
{
    while (QLocalSocket *connection = m_server->nextPendingConnection())
        watchConnection(connection);
}

void WindowClassListener::watchConnection(QLocalSocket *connection)
{
    auto *silence = new QTimer(connection);
    silence->setSingleShot(true);
    silence->setInterval(SilentConnectionLimitMs);
    connect(silence, &QTimer::timeout, connection, [connection] { Drop(connection); });
    connect(connection, &QLocalSocket::readyRead, this, [this, connection, silence] {
        silence->start();
        readRecords(connection);
    });
    connect(connection, &QLocalSocket::disconnected, this, [this, connection] {
        readRecords(connection);
        connection->deleteLater();
    });
    silence->start();
    readRecords(connection);
}

void WindowClassListener::readRecords(QLocalSocket *connection)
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
