// Keys reported by the hook library, matched against the hotkey table: the
// toolbar button each slot clicks, and when it clicks nothing.

#include "OwnProgramFolder.h"
#include "app/CommandSupport.h"
#include "app/Unit1.h"
#include "hotkeys/KeyOptionUnit.h"
#include "platform/hooklib/VirtualKeys.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// Bit 31 of LParam marks a release and bit 30 a repeat. A release never clicks, while a repeated
// press without bit 31 clicks again.
constexpr std::int64_t kReleased = std::int64_t{1} << 31;
constexpr std::int64_t kRepeat = std::int64_t{1} << 30;

// One table entry: a key code and its modifier mask, with 1 for Ctrl, 2 for Alt and 4 for Shift.
struct Slot
{
    int key;
    int mask;
};

} // namespace

// Registering the type lets QList<Slot> serve as a data column.
Q_DECLARE_METATYPE(QList<Slot>)

class TestHotkeyMatcher : public QObject
{
    Q_OBJECT

private:
    const OwnProgramFolder m_programFolder;
    // The modifier bits the key state source reports as held while a report is matched.
    int m_mask = 0;

    QMap<QString, QToolButton *> Buttons() const
    {
        return {{QStringLiteral("Record"), Form1->ToolButton4},
                {QStringLiteral("Stop"), Form1->ToolButton9},
                {QStringLiteral("Pause"), Form1->ToolButton13},
                {QStringLiteral("Snapshot"), Form1->ToolButton3}};
    }

    // Sends the hook's message straight to Form1, with the key in WParam and the flags in LParam,
    // so no hook library is needed. The default flags of 1, with neither bit set, make it a press.
    void Report(quint64 key, std::int64_t flags = 1)
    {
        TMessage message;
        message.Msg = WM_HOOKKEY;
        message.WParam = key;
        message.LParam = flags;
        Form1->Dispatch(message);
    }

    // Which buttons were clicked, in order, while `action` ran.
    QStringList Clicks(const std::function<void()> &action)
    {
        QStringList clicks;
        // The connections are dropped before returning because the lambdas hold `clicks` by
        // reference. Dropping them also means each call counts only the clicks made during its own
        // action.
        QList<QMetaObject::Connection> connections;
        const auto buttons = Buttons();
        for (auto it = buttons.begin(); it != buttons.end(); ++it) {
            const QString name = it.key();
            connections << connect(it.value(), &QToolButton::clicked, this, [&clicks, name] { clicks << name; });
        }
        action();
        for (const auto &connection : connections)
            disconnect(connection);
        return clicks;
    }

    void SetState(bool connected, bool recording)
    {
        // Image 7 on ToolButton1 stands for connected and image 6 for not connected. Record,
        // ToolButton4, is enabled only when no recording runs. The rows' flags set exactly these
        // two.
        SetControlImage(Form1->ToolButton1, Form1->ImageList1, connected ? 7 : 6);
        Form1->ToolButton4->setEnabled(!recording);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Form1 = new TForm1;
        KeyOptionForm = new TKeyOptionForm;
        // The test watches the clicks; the commands themselves are tested with the main window.
        for (QToolButton *button : {Form1->ToolButton4, Form1->ToolButton9, Form1->ToolButton13, Form1->ToolButton3})
            disconnect(button, nullptr, Form1, nullptr);
        // Key state now comes from m_mask instead of the keyboard. cleanupTestCase resets it to
        // empty.
        SetKeyStateSource([this](int key) {
            return (key == VK_CONTROL && (m_mask & 1)) || (key == VK_MENU && (m_mask & 2))
                   || (key == VK_SHIFT && (m_mask & 4));
        });
    }

    void cleanupTestCase()
    {
        SetKeyStateSource({});
        delete KeyOptionForm;
        delete Form1;
    }

    void matches_data()
    {
        QTest::addColumn<QList<Slot>>("table");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<quint64>("key");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("clicked");
        // Slot order decides the button: slot 0 is Record, 1 Stop, 2 Pause and 3 Snapshot. The
        // rows below show that a fifth slot clicks nothing.
        const QList<Slot> defaults = {{120, 0}, {122, 0}, {121, 0}, {123, 0}};
        const QString none;
        auto row = [&](const char *name, const QList<Slot> &table, int count, bool connected, bool recording,
                       quint64 key, int mask, const char *clicked) {
            QTest::newRow(name) << table << count << connected << recording << key << mask
                                << QString::fromLatin1(clicked);
        };
        row("idle: Record", defaults, 4, true, false, 120, 0, "Record");
        row("idle: Snapshot", defaults, 4, true, false, 123, 0, "Snapshot");
        row("idle: no Stop", defaults, 4, true, false, 122, 0, "");
        row("idle: no Pause/Resume", defaults, 4, true, false, 121, 0, "");
        row("recording: Stop", defaults, 4, true, true, 122, 0, "Stop");
        row("recording: Pause/Resume", defaults, 4, true, true, 121, 0, "Pause");
        row("recording: Snapshot", defaults, 4, true, true, 123, 0, "Snapshot");
        row("recording: no Record", defaults, 4, true, true, 120, 0, "");
        row("not connected: no Record", defaults, 4, false, false, 120, 0, "");
        row("not connected: no Snapshot", defaults, 4, false, false, 123, 0, "");
        // The mask must equal the slot's mask exactly: an extra Ctrl held with F9 matches no slot.
        row("F9 with Ctrl down", defaults, 4, true, false, 120, 1, "");
        row("Ctrl + F9 slot, F9 alone", {{120, 1}, {122, 0}, {121, 0}, {123, 0}}, 4, true, false, 120, 0, "");
        row("Ctrl + F9 slot, Ctrl + F9", {{120, 1}, {122, 0}, {121, 0}, {123, 0}}, 4, true, false, 120, 1, "Record");
        row("Ctrl + Alt + Shift", {{120, 7}, {122, 0}, {121, 0}, {123, 0}}, 4, true, false, 120, 7, "Record");
        // Key 123 sits in slots 0 and 3, and slot 0's button, Record, is clicked. In the next row
        // Record is disabled while recording, and slot 3's Snapshot is still not tried.
        row("first slot wins", {{123, 0}, {122, 0}, {121, 0}, {123, 0}}, 4, true, false, 123, 0, "Record");
        row("first slot wins even when it may not act", {{123, 0}, {122, 0}, {121, 0}, {123, 0}}, 4, true, true,
            123, 0, "");
        // 255 with mask 255 marks a deleted slot. Key 255 with no modifiers does not match it.
        row("deleted slot", {{255, 255}, {122, 0}, {121, 0}, {123, 0}}, 4, true, false, 255, 0, "");
        row("key of 128 or more", {{120, 0}, {122, 0}, {121, 0}, {186, 4}}, 4, true, false, 186, 4, "Snapshot");
        // Code 376 does not match slot 120, so codes are compared in full and not cut to a byte.
        row("code above 255", {{120, 0}, {122, 0}, {121, 0}, {123, 0}}, 4, true, false, 120 + 256, 0, "");
        row("slot beyond Count", defaults, 2, true, false, 123, 0, "");
        row("Count 0", defaults, 0, true, false, 120, 0, "");
        row("negative Count", defaults, -1, true, false, 120, 0, "");
        // A Count past the 99-slot table still matches within the table.
        row("Count above the table", defaults, 1000, true, false, 120, 0, "Record");
        row("a slot without an action", {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {120, 0}}, 5, true, false, 120, 0, "");
    }

    void matches()
    {
        QFETCH(QList<Slot>, table);
        QFETCH(int, count);
        QFETCH(bool, connected);
        QFETCH(bool, recording);
        QFETCH(quint64, key);
        QFETCH(int, mask);
        QFETCH(QString, clicked);
        // The table is cleared first, so slots past the row's list hold key 0 and mask 0.
        HotKeyVK.fill(0);
        HotKeyCAS.fill(0);
        for (int i = 0; i < table.size(); ++i) {
            HotKeyVK[i] = static_cast<std::uint8_t>(table[i].key);
            HotKeyCAS[i] = static_cast<std::uint8_t>(table[i].mask);
        }
        HotKeyCount = count;
        SetState(connected, recording);
        m_mask = mask;
        // A press and then its release: only the press may click, so each row expects one click at
        // most.
        const QStringList clicks = Clicks([&] {
            Report(key);
            Report(key, 1 | kRepeat | kReleased);
        });
        QCOMPARE(clicks, clicked.isEmpty() ? QStringList() : QStringList{clicked});
    }

    void everyPressRunsAgainAutoRepeatIncluded()
    {
        const QList<Slot> defaults = {{120, 0}, {122, 0}, {121, 0}, {123, 0}};
        for (int i = 0; i < 4; ++i) {
            HotKeyVK[i] = static_cast<std::uint8_t>(defaults[i].key);
            HotKeyCAS[i] = 0;
        }
        HotKeyCount = 4;
        m_mask = 0;
        SetState(true, true);
        // A repeated press, with bit 30 but not bit 31, clicks again, both for the slot just
        // pressed and for another slot.
        QCOMPARE(Clicks([&] {
                     Report(121);
                     Report(121, 1 | kRepeat);
                     Report(123, 1 | kRepeat);
                 }),
                 (QStringList{QStringLiteral("Pause"), QStringLiteral("Pause"), QStringLiteral("Snapshot")}));
    }

    // The test's folder holds no libqHook.so: the program goes on without hotkeys.
    void withoutTheLibraryNothingHappens()
    {
        // Installing twice and then removing, with no library present, throws nothing and leaves
        // the handle null.
        Form1->InstallHotkeyHook();
        QCOMPARE(HookLibraryHandle, nullptr);
        Form1->InstallHotkeyHook();
        Form1->RemoveHotkeyHook();
        QCOMPARE(HookLibraryHandle, nullptr);
    }
};

// The forms are widgets, so QTEST_MAIN's QApplication is needed.
QTEST_MAIN(TestHotkeyMatcher)
#include "test_hotkeymatcher.moc"
