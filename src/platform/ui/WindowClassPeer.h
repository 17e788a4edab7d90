#pragma once

// The connecting side of a window class's socket, in plain POSIX so that the
// hook library (which has no Qt) uses it too. Only a listener of our own user
// is spoken to: the socket file must be ours, and so must the credentials of
// the process that listens on it (SO_PEERCRED), since the file's owner says
// nothing about who listens behind it. Nothing here waits.

#include "platform/ui/WindowClassPath.h"
#include "platform/ui/WindowMessageRecord.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace WindowClassPeer {

// True when the process at the other end of the connected unix socket runs
// as `user`.
inline bool PeerIsUser(int socket, uid_t user)
{
    struct ucred credentials = {};
    socklen_t size = sizeof credentials;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
           && size == sizeof credentials && credentials.uid == user;
}

inline bool IsSocketOfUser(const std::string &path, uid_t user)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == user;
}

// The address of a unix socket at the path; false when the path does not fit.
inline bool SocketAddress(const std::string &path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A connected socket to the listener at the path, or -1 when there is none
// of our user there.
inline int ConnectToSocket(const std::string &path)
{
    sockaddr_un address;
    if (!SocketAddress(path, address) || !IsSocketOfUser(path, ::getuid()))
        return -1;
    // Non-blocking: a listener whose queue is full is a listener that does
    // not answer.
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return -1;
    if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || !PeerIsUser(socket, ::getuid())) {
        ::close(socket);
        return -1;
    }
    return socket;
}

inline int Connect(const std::string &className)
{
    return ConnectToSocket(WindowClassPath::SocketPath(className));
}

// Writes one record to a connected socket; false when it does not go whole.
inline bool Send(int socket, const WindowMessageRecord::Fields &fields)
{
    unsigned char record[WindowMessageRecord::Size];
    WindowMessageRecord::Encode(fields, record);
    ssize_t written;
    do {
        written = ::send(socket, record, sizeof record, MSG_NOSIGNAL);
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(sizeof record);
}

// Posts one message to the running copy of the class; never waits for it to
// be handled.
inline bool Post(const std::string &className, const WindowMessageRecord::Fields &fields)
{
    const int socket = Connect(className);
    if (socket < 0)
        return false;
    const bool sent = Send(socket, fields);
    ::close(socket);
    return sent;
}

} // namespace WindowClassPeer
