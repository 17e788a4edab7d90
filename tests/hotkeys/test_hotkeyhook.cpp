// The main window with the real libqHook.so under an X server: keys typed
// into another program with xdotool run the slots' actions; the keyboard
// options dialog and the program's end remove the hook.

#include "app/CommandSupport.h"
#include "app/Unit1.h"
#include "hotkeys/KeyOptionUnit.h"
#include "platform/hooklib/XKeyboard.h"
#include "platform/ui/Application.h"
#include "hotkeys/HotKeyFile.h"
#include "WindowTestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>


class TestHotkeyHook : public QObject
{
    Q_OBJECT

private:
    OtherProgram m_otherProgram;
    QStringList m_clicks;

    void FocusOtherProgram()
    {
        QVERIFY(m_otherProgram.Focus());
    }

    // Reports arrive within milliseconds; long enough for any that would come.
    void Settle()
    {
        QTest::qWait(400);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(WriteHotKeyFile("[HotKey]\nCount=4\nHotKey0=x\nCASKey0=0\nHotKey1=z\nCASKey1=0\nHotKey2=y\nCASKey2=0\n"
                      "HotKey3=t\nCASKey3=5\n"));

        Form1 = new TForm1;
        KeyOptionForm = new TKeyOptionForm;
        // The test watches the clicks; the commands themselves are tested with the main window.
        for (QToolButton *button : {Form1->ToolButton4, Form1->ToolButton9, Form1->ToolButton13, Form1->ToolButton3})
            disconnect(button, nullptr, Form1, nullptr);
        KeyOptionForm->FormCreate();
        SetControlImage(Form1->ToolButton1, Form1->ImageList1, 7);
        Form1->ToolButton4->setEnabled(true);
        for (QToolButton *button : {Form1->ToolButton4, Form1->ToolButton9, Form1->ToolButton13, Form1->ToolButton3})
            connect(button, &QToolButton::clicked, this, [this, button] { m_clicks << button->text(); });

        QVERIFY(m_otherProgram.Start());
    }

    void cleanupTestCase()
    {
        QFile::remove(HotKeyFileName());
    }

    void keysTypedElsewhereRunTheActions()
    {
        Form1->InstallHotkeyHook();
        QVERIFY(HookLibraryHandle);
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F9")}));
        QTRY_COMPARE(m_clicks, QStringList{QStringLiteral("Record")});

        // A person holds the modifiers while pressing the key.
        QVERIFY(Xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl"), QStringLiteral("shift")}));
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F5")}));
        Settle();
        QVERIFY(Xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl"), QStringLiteral("shift")}));
        QTRY_COMPARE(m_clicks, (QStringList{QStringLiteral("Record"), QStringLiteral("Snapshot")}));

        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F5")}));
        QVERIFY(Xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")}));
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("F9")}));
        Settle();
        QVERIFY(Xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")}));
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
            Settle();
            KeyOptionForm->Button2Click();
        });
        Form1->ToolButton14Click();
        QCOMPARE(threadsInDialog, threadsWithHook - 1);
        QCOMPARE(m_clicks, QStringList());
        QCOMPARE(ThreadCount(), threadsWithHook);
        FocusOtherProgram();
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
        Settle();
        QCOMPARE(m_clicks, QStringList{QStringLiteral("Record")});
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestHotkeyHook>(argc, argv, RuntimeFolder::OwnFolder);
}

#include "test_hotkeyhook.moc"
