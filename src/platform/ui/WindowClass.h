#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>
#include <string>

#include <sys/types.h>

class QSocketNotifier;

// A window message as the main window's message map sees it.
struct TMessage
{
    std::uint32_t Msg = 0;
    std::uint64_t WParam = 0;
    std::int64_t LParam = 0;
    std::int64_t Result = 0;
};
Q_DECLARE_METATYPE(TMessage)

// Window messages of this program.
constexpr std::uint32_t WM_USER = 0x0400;
constexpr std::uint32_t WM_EXITSIZEMOVE = 562;
constexpr std::uint32_t WM_HOOKKEY = WM_USER + 100;
constexpr std::uint32_t WM_SHOWINSTANCE = WM_USER + 102;

// A top-level window class is a per-user local socket of the running copy,
// named after the class. Posting a message writes one fixed-size record to it.
QString WindowClassSocketPath(const QString &className);

// True while a running copy of our own user listens under the class name.
bool FindWindowClass(const QString &className);

// Posts (msg, wParam, lParam) to the running copy of our own user; false when
// none listens or the write fails. Never waits for the message to be handled.
bool PostWindowMessage(const QString &className, std::uint32_t msg, std::uint64_t wParam, std::int64_t lParam);

// The running copy's end: listens under the class name and delivers every
// well-formed record as messageReceived on the GUI thread; anything malformed,
// and every connection from a process of another user, is dropped. A socket
// left behind by a copy that died, or one of another user, is replaced; while
// another copy of our own user answers under the name, nothing listens. A connection may carry
// several records; one that stays silent for a few seconds is closed, so a
// sender that keeps its connection must be ready to reconnect.
class WindowClassListener : public QObject
{
    Q_OBJECT

public:
    explicit WindowClassListener(const QString &className, QObject *parent = nullptr);
    ~WindowClassListener() override;

    bool isListening() const;
    // Connections accepted and not yet closed.
    int openConnections() const;

Q_SIGNALS:
    void messageReceived(TMessage message);

private:
    class Connection;

    void ListenAt(const QString &socketPath);
    void StopListening();
    void AcceptConnections();
    void ReadRecords(Connection *connection);

    int m_socket = -1;
    std::string m_socketPath;
    // The socket file's identity, so that only our own is removed at the end.
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;
    QSocketNotifier *m_incoming = nullptr;
    // The parent of every open connection.
    QObject *m_connections;
};
