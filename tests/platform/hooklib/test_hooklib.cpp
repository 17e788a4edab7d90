// libqHook.so as the program loads it: keys typed into another X program
// reach the main window's socket as WM_HOOKKEY, injected with xdotool so they
// pass through the X server's RECORD extension.

#include "platform/hooklib/DynamicLibrary.h"
#include "platform/hooklib/VirtualKeys.h"
#include "platform/ui/WindowClass.h"
#include "platform/hooklib/XKeyboard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstdint>

namespace {

const QString kClassName = QStringLiteral("Quenvar Webcam Recorder");
constexpr std::int64_t kReleased = std::int64_t{1} << 31;
constexpr std::int64_t kPreviouslyDown = std::int64_t{1} << 30;

} // namespace

class TestHookLibrary : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_runtimeFolder;
    void *m_library = nullptr;
    void (*m_setHook)() = nullptr;
    void (*m_setList)(std::uint8_t *, std::uint8_t *, std::int32_t) = nullptr;
    void (*m_removeHook)() = nullptr;
    WindowClassListener *m_listener = nullptr;
    QList<TMessage> m_messages;
    OtherProgram m_otherProgram;
    std::array<std::uint8_t, 99> m_keys = {};
    std::array<std::uint8_t, 99> m_masks = {};

    void List(std::initializer_list<std::uint8_t> keys)
    {
        int count = 0;
        for (std::uint8_t key : keys)
            m_keys[count++] = key;
        m_setList(m_keys.data(), m_masks.data(), count);
    }

    // A marker key after the keys under test: once it arrives, everything
    // before it has arrived too.
    void WaitForMarker()
    {
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F1")}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_messages.isEmpty() && m_messages.last().WParam == 112
                                     && (m_messages.last().LParam & kReleased),
                                 5000);
        m_messages.removeIf([](const TMessage &message) { return message.WParam == 112; });
    }

    QList<std::pair<quint64, bool>> Reports() const
    {
        QList<std::pair<quint64, bool>> reports;
        for (const TMessage &message : m_messages) {
            if (message.Msg == WM_HOOKKEY)
                reports.append({message.WParam, (message.LParam & kReleased) != 0});
        }
        return reports;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtimeFolder.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtimeFolder.path()));
        m_library = LoadLibraryFile(PELORIN_PROGRAM_FOLDER "/libqHook.so");
        QVERIFY(m_library);
        m_setHook = reinterpret_cast<void (*)()>(LibraryProcedure(m_library, "SetHook"));
        m_setList = reinterpret_cast<decltype(m_setList)>(LibraryProcedure(m_library, "SetList"));
        m_removeHook = reinterpret_cast<void (*)()>(LibraryProcedure(m_library, "RemoveHook"));
        QVERIFY(m_setHook && m_setList && m_removeHook);
        m_listener = new WindowClassListener(kClassName, this);
        QVERIFY(m_listener->isListening());
        connect(m_listener, &WindowClassListener::messageReceived, this,
                [this](TMessage message) { m_messages.append(message); });

        // Another program has the focus; the keys are typed into it.
        QVERIFY(m_otherProgram.Start());
    }

    void cleanupTestCase()
    {
        if (m_removeHook)
            m_removeHook();
    }

    void init()
    {
        m_setHook();
        List({120, 121, 112, 65, 186});
        m_messages.clear();
    }

    void listedKeysArePressedAndReleased()
    {
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F9"), QStringLiteral("F8"), QStringLiteral("a"),
                 QStringLiteral("b"), QStringLiteral("semicolon"), QStringLiteral("F10")}));
        WaitForMarker();
        const QList<std::pair<quint64, bool>> expected = {{120, false}, {120, true}, {65, false}, {65, true},
                                                          {186, false}, {186, true}, {121, false}, {121, true}};
        QCOMPARE(Reports(), expected);
    }

    // Nothing else happens on the display to push the recorded key along. The
    // time counts from the moment xdotool has typed the key, whatever its start took.
    void aKeyArrivesPromptlyOnAnIdleDisplay()
    {
        QTest::qWait(1000);
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F9")}));
        QElapsedTimer clock;
        clock.start();
        QTRY_COMPARE_WITH_TIMEOUT(Reports().size(), 2, 5000);
        qInfo("F9 reported %lld ms after xdotool typed it", static_cast<long long>(clock.elapsed()));
        QVERIFY(clock.elapsed() < 500);
    }

    // The server repeats a key held past its repeat delay as further presses
    // of a key already down. A hotkey acts once per press: the hold is
    // reported as one press and one release, and the next press again.
    void aHeldKeyIsReportedOnce()
    {
        QVERIFY(Xdotool({QStringLiteral("keydown"), QStringLiteral("F9")}));
        QTest::qWait(1500);
        QVERIFY(Xdotool({QStringLiteral("keyup"), QStringLiteral("F9")}));
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F9")}));
        WaitForMarker();
        const QList<std::pair<quint64, bool>> expected = {{120, false}, {120, true}, {120, false}, {120, true}};
        QCOMPARE(Reports(), expected);
        QCOMPARE(m_messages[0].LParam & (kReleased | kPreviouslyDown), 0);
        QCOMPARE(m_messages[1].LParam & (kReleased | kPreviouslyDown), kReleased | kPreviouslyDown);
    }

    void aBurstLosesNoListedPress()
    {
        // 1,000 keys, one in ten of them listed.
        QStringList keys = {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0")};
        for (int i = 0; i < 1000; ++i)
            keys << (i % 10 == 0 ? QStringLiteral("F9") : QStringLiteral("b"));
        QElapsedTimer clock;
        clock.start();
        Xdotool(keys);
        WaitForMarker();
        int presses = 0;
        for (const auto &[key, released] : Reports())
            presses += key == 120 && !released;
        qInfo("1000 keys typed and reported in %lld ms", static_cast<long long>(clock.elapsed()));
        QCOMPARE(presses, 100);
    }

    void removedHookReportsNothingAndEndsItsThread()
    {
        const int threadsWithHook = ThreadCount();
        m_removeHook();
        m_removeHook();
        QCOMPARE(ThreadCount(), threadsWithHook - 1);
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F9")}));
        m_setHook();
        m_setHook();
        QCOMPARE(ThreadCount(), threadsWithHook);
        // A report of F9 from a hook still running would come before the marker.
        WaitForMarker();
        QCOMPARE(Reports().size(), 0);
    }

    void anEmptyOrOversizedListIsSafe()
    {
        m_setList(m_keys.data(), m_masks.data(), -3);
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F9")}));
        List({112});
        WaitForMarker();
        QCOMPARE(Reports().size(), 0);
        m_keys.fill(120);
        m_setList(m_keys.data(), m_masks.data(), 99);
        m_setList(nullptr, nullptr, 1000);
        m_setList(m_keys.data(), m_masks.data(), 99);
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F9")}));
        QTRY_COMPARE(Reports().size(), 2);
    }

    void modifierStateComesFromTheServer()
    {
        QVERIFY(!IsVirtualKeyDown(VK_CONTROL));
        QVERIFY(Xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("shift")}));
        const bool controlDown = IsVirtualKeyDown(VK_CONTROL);
        const bool shiftDown = IsVirtualKeyDown(VK_SHIFT);
        const bool altDown = IsVirtualKeyDown(VK_MENU);
        QVERIFY(Xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl"), QStringLiteral("shift")}));
        QVERIFY(controlDown);
        QVERIFY(shiftDown);
        QVERIFY(!altDown);
        QVERIFY(!IsVirtualKeyDown(VK_SHIFT));
    }

    void withoutADisplayNothingStarts()
    {
        m_removeHook();
        const int threads = ThreadCount();
        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        m_setHook();
        const int threadsAfter = ThreadCount();
        m_removeHook();
        qputenv("DISPLAY", display);
        QCOMPARE(threadsAfter, threads);
    }
};

QTEST_GUILESS_MAIN(TestHookLibrary)
#include "test_hooklib.moc"
