// The main window with the real libqHook.so under an X server: keys typed
// into another program with xdotool run the slots' actions; the keyboard
// options dialog and the program's end remove the hook.

#include "app/CommandSupport.h"
#include "app/MainWindowFixture.h"
#include "hotkeys/KeyOptionUnit.h"
#include "platform/hooklib/XKeyboard.h"
#include "platform/ui/Application.h"
#include "hotkeys/HotKeyFile.h"
#include "platform/ui/WindowClass.h"
#include "WindowTestMain.h"

#include <QFile>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

constexpr std::int64_t kKeyReleased = std::int64_t{1} << 31;

} // namespace

class TestHotkeyHook : public QObject
{
    Q_OBJECT

private:
    OtherProgram m_otherProgram;
    MainWindowFixture m_window;
    QStringList m_clicks;
    QList<TMessage> m_reports;

    void FocusOtherProgram()
    {
        QVERIFY(m_otherProgram.Focus());
    }

    // F11 stops only a running recording, so while idle it acts on nothing.
    // Once the window has taken its release, it has taken every key before it.
    bool MarkerArrived()
    {
        m_reports.clear();
        if (!Xdotool({QStringLiteral("key"), QStringLiteral("F11")}))
            return false;
        return QTest::qWaitFor([this] {
            return !m_reports.isEmpty() && m_reports.last().WParam == 122 && (m_reports.last().LParam & kKeyReleased);
        });
    }

    // The window reads the modifiers when it takes the key's report, so they
    // stay down until it has: until `done` holds.
    bool TypeWithModifiersHeld(const QString &modifiers, const QString &key, const std::function<bool()> &done)
    {
        const QStringList held = modifiers.split(u' ');
        if (!Xdotool(QStringList{QStringLiteral("keydown")} + held))
            return false;
        const bool typed = Xdotool({QStringLiteral("key"), key}) && done();
        return Xdotool(QStringList{QStringLiteral("keyup")} + held) && typed;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(WriteHotKeyFile("[HotKey]\nCount=4\nHotKey0=x\nCASKey0=0\nHotKey1=z\nCASKey1=0\nHotKey2=y\nCASKey2=0\n"
                      "HotKey3=t\nCASKey3=5\n"));
        m_window.Start();
        QVERIFY(HookLibraryHandle);
        // Connected as far as the keys can tell, with no camera behind it:
        // Record and Snapshot run to their error boxes and the window stays idle.
        Form1->VideoGrabber1->SetVideoDevice(-1);
        SetControlImage(Form1->ToolButton1, Form1->ImageList1, 7);
        Form1->ToolButton4->setEnabled(true);
        for (QToolButton *button : {Form1->ToolButton4, Form1->ToolButton9, Form1->ToolButton13, Form1->ToolButton3})
            connect(button, &QToolButton::clicked, this, [this, button] { m_clicks << button->text(); });
        auto *windowClass = Form1->findChild<WindowClassListener *>();
        QVERIFY(windowClass);
        connect(windowClass, &WindowClassListener::messageReceived, this, [this](TMessage message) {
            if (message.Msg == WM_HOOKKEY)
                m_reports << message;
        });

        QVERIFY(m_otherProgram.Start());
    }

    void cleanupTestCase()
    {
        m_window.Finish();
        QFile::remove(HotKeyFileName());
    }

    void keysTypedElsewhereRunTheActions()
    {
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F9")}));
        QTRY_COMPARE(m_clicks, QStringList{QStringLiteral("Record")});

        // A person holds the modifiers while pressing the key.
        QVERIFY(TypeWithModifiersHeld(QStringLiteral("ctrl shift"), QStringLiteral("F5"),
                                      [this] { return QTest::qWaitFor([this] { return m_clicks.size() > 1; }); }));
        QCOMPARE(m_clicks, (QStringList{QStringLiteral("Record"), QStringLiteral("Snapshot")}));
        QCOMPARE(m_window.Texts(), (QStringList{QStringLiteral("Can't Recording Video File"), QStringLiteral("Can't capture image.")}));

        // Without its modifiers, or with one it does not have, a key does nothing.
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F5")}));
        QVERIFY(TypeWithModifiersHeld(QStringLiteral("ctrl"), QStringLiteral("F9"), [this] { return MarkerArrived(); }));
        QCOMPARE(m_clicks.size(), 2);
        m_clicks.clear();
    }

    void theDialogRemovesTheHookWhileItIsOpen()
    {
        const int threadsWithHook = ThreadCount();
        int threadsInDialog = 0;
        QTimer::singleShot(0, this, [&] {
            threadsInDialog = ThreadCount();
            FocusOtherProgram();
            QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F9"), QStringLiteral("F12")}));
            KeyOptionForm->Button2Click();
        });
        Form1->ToolButton14Click();
        QCOMPARE(threadsInDialog, threadsWithHook - 1);
        QCOMPARE(ThreadCount(), threadsWithHook);
        FocusOtherProgram();
        // A report of F9 from a hook left running in the dialog would come before the marker.
        QVERIFY(MarkerArrived());
        QCOMPARE(m_clicks, QStringList());
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F9")}));
        QTRY_COMPARE(m_clicks, QStringList{QStringLiteral("Record")});
    }

    void theProgramsEndLeavesNoHookThread()
    {
        const int threadsWithHook = ThreadCount();
        ExitRequested = true;
        MinimizeToTrayOnClose = false;
        QVERIFY(Form1->close());
        QCOMPARE(HookLibraryHandle, nullptr);
        QCOMPARE(ThreadCount(), threadsWithHook - 1);
        FocusOtherProgram();
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F9")}));
        // The window still listens: a hook set again carries the marker, and a
        // report of F9 from a hook the end left running would come before it.
        Form1->InstallHotkeyHook();
        const bool marked = MarkerArrived();
        Form1->RemoveHotkeyHook();
        QVERIFY(marked);
        QCOMPARE(m_clicks, QStringList{QStringLiteral("Record")});
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestHotkeyHook>(argc, argv, RuntimeFolder::OwnFolder);
}

#include "test_hotkeyhook.moc"
