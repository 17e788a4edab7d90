#include "platform/shell/Programs.h"
#include "platform/shell/StandIn.h"
#include "platform/GstHandles.h"
#include "platform/ui/sysutils/SysUtils.h"

#include <QStandardPaths>

#include <glib.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct ProgramStandIn { using Function = ProgramRecorder; };

// The program and its arguments as the bytes they name, ended by a null.
class ArgumentVector
{
public:
    ArgumentVector(const QString &program, const QStringList &arguments)
    {
        m_bytes.push_back(FileNameBytes(program));
        for (const QString &argument : arguments)
            m_bytes.push_back(FileNameBytes(argument));
        for (QByteArray &argument : m_bytes)
            m_pointers.push_back(argument.data());
        m_pointers.push_back(nullptr);
    }

    gchar **Data() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<gchar *> m_pointers;
};

// A program being watched until it ends, with the file its errors go to.
struct WatchedProgram
{
    int errors = -1;
    ProgramEndHandler ended;

    ~WatchedProgram()
    {
        if (errors >= 0)
            ::close(errors);
    }

    QString FirstErrorLine() const
    {
        constexpr int kLongestLine = 1024;
        QByteArray text(kLongestLine, Qt::Uninitialized);
        const ssize_t length = ::pread(errors, text.data(), text.size(), 0);
        text.truncate(std::max<ssize_t>(length, 0));
        return QString::fromLocal8Bit(text.left(text.indexOf('\n'))).trimmed();
    }
};

void OnWatchedProgramEnded(GPid pid, gint waitStatus, gpointer data)
{
    const auto *watched = static_cast<const WatchedProgram *>(data);
    g_spawn_close_pid(pid);
    GError *rawError = nullptr;
    ProgramEnd end;
    end.failed = !g_spawn_check_wait_status(waitStatus, &rawError);
    const GErrorPtr error(rawError);
    if (error)
        end.reason = QString::fromUtf8(error->message);
    end.firstErrorLine = watched->FirstErrorLine();
    watched->ended(end);
}

void ForgetWatchedProgram(gpointer data)
{
    delete static_cast<WatchedProgram *>(data);
}

} // namespace

QString FindProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

// Each argument goes over as the bytes it names, so a file name that is no
// UTF-8 reaches the program as it stands on the disk.
bool StartProgram(const QString &program, const QStringList &arguments)
{
    if (StandIn<ProgramStandIn>())
        return StandIn<ProgramStandIn>()(program, arguments);
    ArgumentVector argv(program, arguments);
    GError *rawError = nullptr;
    // Without a process id to keep, GLib leaves the program to run on its own.
    const bool started =
        g_spawn_async(nullptr, argv.Data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &rawError);
    const GErrorPtr error(rawError);
    return started;
}

// The errors go to a file, not a pipe: a program that the watched one leaves
// running may go on writing to it long after this end has stopped reading.
bool StartWatchedProgram(const QString &program, const QStringList &arguments, ProgramEndHandler ended)
{
    if (StandIn<ProgramStandIn>())
        return StandIn<ProgramStandIn>()(program, arguments);
    auto watched = std::make_unique<WatchedProgram>();
    watched->errors = ::memfd_create("program-errors", MFD_CLOEXEC);
    watched->ended = std::move(ended);
    ArgumentVector argv(program, arguments);
    GPid pid = 0;
    GError *rawError = nullptr;
    const bool started =
        g_spawn_async_with_fds(nullptr, argv.Data(), nullptr,
                               GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &pid,
                               -1, -1, watched->errors, &rawError);
    const GErrorPtr error(rawError);
    if (!started)
        return false;
    g_child_watch_add_full(G_PRIORITY_DEFAULT, pid, OnWatchedProgramEnded, watched.release(), ForgetWatchedProgram);
    return true;
}

void SetProgramRecorder(ProgramRecorder recorder)
{
    StandIn<ProgramStandIn>() = std::move(recorder);
}
