#pragma once

// Where a window class's socket lives, in plain POSIX so that the hook library
// (which has no Qt) finds the same socket as the program:
// $XDG_RUNTIME_DIR/<class> when that is a folder, else
// <temp>/pelorin-<uid>/<class>, <temp> being $TMPDIR or /tmp. That folder is
// made private (0700) and used only while it is a real folder of our own that
// nobody else may enter; otherwise there is no path (""), since another user
// could plant a listener of their own there.

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace WindowClassPath {

inline bool IsFolder(const char *path)
{
    struct stat info;
    return path && *path && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

inline std::string WithoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

inline std::string TempFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    return WithoutTrailingSlashes(tmp && *tmp ? tmp : "/tmp");
}

inline std::string FallbackFolder()
{
    return TempFolder() + "/pelorin-" + std::to_string(::getuid());
}

// A folder itself (not a link to one), owned by this user, closed to others.
inline bool IsPrivateFolder(const std::string &path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
           && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

inline bool MakePrivateFolder(const std::string &path)
{
    ::mkdir(path.c_str(), S_IRWXU);
    return IsPrivateFolder(path);
}

inline std::string SocketPath(const std::string &className)
{
    const char *runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (IsFolder(runtimeFolder))
        return WithoutTrailingSlashes(runtimeFolder) + "/" + className;
    const std::string folder = FallbackFolder();
    return MakePrivateFolder(folder) ? folder + "/" + className : std::string();
}

} // namespace WindowClassPath
