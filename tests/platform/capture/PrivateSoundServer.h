#pragma once

#include "platform/capture/MediaCheck.h"

#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A sound server of the test's own (scripts/sound-server.sh) with a null
// output ("nullsink"), whose monitor is the microphone "Monitor of Null Output". Start it before the first device
// question: the device monitor reads XDG_RUNTIME_DIR and HOME once. Both are
// given back as they were when it goes.
class PrivateSoundServer
{
public:
    ~PrivateSoundServer()
    {
        Stop(m_server);
        if (m_started) {
            qputenv("XDG_RUNTIME_DIR", m_previousRuntime);
            qputenv("HOME", m_previousHome);
        }
    }

    // True once the server answers.
    bool Start()
    {
        const QString runtime = m_folder.filePath(QStringLiteral("run"));
        const QString home = m_folder.filePath(QStringLiteral("home"));
        if (!m_folder.isValid() || !QDir().mkpath(runtime) || !QDir().mkpath(home))
            return false;
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_started = true;
        m_previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        m_previousHome = qgetenv("HOME");
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        qputenv("HOME", home.toUtf8());
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral(PELORIN_SOURCE_DIR "/scripts/sound-server.sh"), {});
        if (!m_server.waitForStarted())
            return false;
        for (QDeadlineTimer answers(10000); !answers.hasExpired(); QTest::qWait(100)) {
            QString sources;
            if (MediaCheck::Run(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")}, &sources)
                && sources.contains(QLatin1String("nullsink.monitor")))
                return true;
        }
        return false;
    }

    // What a client that looks elsewhere for its runtime folder is given as PULSE_SERVER.
    QString Address() const { return QStringLiteral("unix:") + Socket(); }

    // The process that answers on the server's socket (PulseAudio, or PipeWire's
    // Pulse server); 0 when none does.
    pid_t ServingProcess() const
    {
        const QByteArray path = QFile::encodeName(Socket());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= qsizetype(sizeof address.sun_path))
            return 0;
        std::copy(path.begin(), path.end(), address.sun_path);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ucred peer{};
        socklen_t size = sizeof peer;
        const bool known = socket >= 0 && ::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
                           && ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
        if (socket >= 0)
            ::close(socket);
        return known ? peer.pid : 0;
    }

    static bool Pactl(const QStringList &arguments) { return MediaCheck::Run(QStringLiteral("pactl"), arguments); }

    // A sine of 1 kHz at half of full scale, played into the sink until the
    // process is stopped.
    static void PlayTone(QProcess &tone, const QString &sink)
    {
        tone.start(QStringLiteral("gst-launch-1.0"),
                   {QStringLiteral("-q"), QStringLiteral("audiotestsrc"), QStringLiteral("is-live=true"),
                    QStringLiteral("freq=1000"), QStringLiteral("volume=0.5"), QStringLiteral("!"),
                    QStringLiteral("pulsesink"), QStringLiteral("device=") + sink});
        QVERIFY(tone.waitForStarted());
    }

    // A null output described by its name, so that its monitor is listed as
    // "Monitor of <name>"; the module's number, empty when it did not load.
    static QString LoadNullSink(const QString &name)
    {
        QString module;
        MediaCheck::Run(QStringLiteral("pactl"),
                        {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                         QStringLiteral("sink_name=") + name, QStringLiteral("sink_properties=device.description=") + name},
                        &module);
        return module.trimmed();
    }

    // Stops the server where it stands, as a machine under heavy load does, or
    // lets it go on: every process of it, those the script started included.
    bool Suspend() const { return SignalServer(SIGSTOP); }
    bool Resume() const { return SignalServer(SIGCONT); }

    bool SignalServer(int signalNumber) const
    {
        if (m_server.state() != QProcess::Running)
            return false;
        bool signalled = true;
        for (const qint64 process : WithDescendants(m_server.processId()))
            signalled = ::kill(pid_t(process), signalNumber) == 0 && signalled;
        return signalled;
    }

    static QList<qint64> WithDescendants(qint64 process)
    {
        QList<qint64> processes{process};
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(process));
        if (children.open(QIODevice::ReadOnly)) {
            for (const QByteArray &child : children.readAll().split(' ')) {
                if (!child.trimmed().isEmpty())
                    processes += WithDescendants(child.trimmed().toLongLong());
            }
        }
        return processes;
    }

    // Ends a process the test started: politely, then for sure.
    static void Stop(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }

private:
    QString Socket() const { return m_folder.filePath(QStringLiteral("run/pulse/native")); }

    QTemporaryDir m_folder;
    QProcess m_server;
    bool m_started = false;
    QByteArray m_previousRuntime;
    QByteArray m_previousHome;
};
