#pragma once

// What the X server and the window manager say about the program's windows,
// read with xprop and xwininfo, and a window manager (openbox) of the test's
// own for the tests where stacking, focus or frames matter.

#include <QList>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace xfacts {

inline QString Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline QString RootProperty(const char *name)
{
    return Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(name)});
}

inline QList<WId> WindowIds(const QString &propertyLine)
{
    QList<WId> ids;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch &match : id.globalMatch(propertyLine))
        ids << match.captured().toULongLong(nullptr, 16);
    return ids;
}

// The managed windows from the bottom to the top.
inline QList<WId> StackingOrder()
{
    return WindowIds(RootProperty("_NET_CLIENT_LIST_STACKING"));
}

// The window the window manager has made active, 0 for none.
inline WId ActiveWindow()
{
    return WindowIds(RootProperty("_NET_ACTIVE_WINDOW")).value(0);
}

// The window that the window is transient for (WM_TRANSIENT_FOR), 0 for none.
inline WId TransientFor(WId window)
{
    return WindowIds(Run(QStringLiteral("xprop"),
                         {QStringLiteral("-id"), QString::number(window), QStringLiteral("WM_TRANSIENT_FOR")}))
        .value(0);
}

// The window's title as a taskbar reads it.
inline QString WindowName(WId window)
{
    const QString line =
        Run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_NAME")});
    const qsizetype first = line.indexOf(QLatin1Char('"'));
    const qsizetype last = line.lastIndexOf(QLatin1Char('"'));
    return first >= 0 && last > first ? line.mid(first + 1, last - first - 1) : QString();
}

// The window's map state as the X server has it: "IsViewable" once it is
// mapped inside a mapped frame, "IsUnMapped" before.
inline QString MapState(WId window)
{
    static const QRegularExpression state(QStringLiteral("Map State: (\\w+)"));
    return state.match(Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)})).captured(1);
}

inline QList<int> Cardinals(WId window, const char *name)
{
    const QString line = Run(QStringLiteral("xprop"),
                             {QStringLiteral("-id"), QString::number(window), QString::fromLatin1(name)});
    QList<int> values;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return values;
    for (const QString &value : line.mid(equals + 1).split(QLatin1Char(',')))
        values << value.trimmed().toInt();
    return values;
}

// The window with the frame the window manager gave it, in screen
// coordinates; empty while the window has no frame yet.
inline QRect FrameOnScreen(WId window)
{
    const QList<int> extents = Cardinals(window, "_NET_FRAME_EXTENTS"); // left, right, top, bottom
    if (extents.size() != 4)
        return {};
    QMap<QString, int> facts;
    const QString info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            facts.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed().toInt());
    }
    const QRect client(facts.value(QStringLiteral("Absolute upper-left X")),
                       facts.value(QStringLiteral("Absolute upper-left Y")), facts.value(QStringLiteral("Width")),
                       facts.value(QStringLiteral("Height")));
    return client.adjusted(-extents[0], -extents[2], extents[1], extents[3]);
}

// openbox for the length of the test; it has taken the screen when Start returns.
class WindowManager
{
public:
    bool Start()
    {
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(10000))
            return false;
        return QTest::qWaitFor([] { return !WindowIds(RootProperty("_NET_SUPPORTING_WM_CHECK")).isEmpty(); },
                               10000);
    }

    ~WindowManager()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

} // namespace xfacts
