#pragma once

// Where a window class's socket lives, in plain POSIX so that the hook library
// (which has no Qt) finds the same socket as the program:
// $XDG_RUNTIME_DIR/<class> when that is a folder, else <temp>/<class>-<uid>,
// <temp> being $TMPDIR or /tmp.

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

inline std::string SocketPath(const std::string &className)
{
    const char *runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    if (IsFolder(runtimeFolder))
        return WithoutTrailingSlashes(runtimeFolder) + "/" + className;
    return TempFolder() + "/" + className + "-" + std::to_string(::getuid());
}

} // namespace WindowClassPath
