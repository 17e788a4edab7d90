// The table of virtual-key codes: names, X key symbols and Qt keys.

#include "platform/hooklib/KeyEvents.h"
#include "platform/hooklib/VirtualKeys.h"

#include <QKeyEvent>
#include <QTest>

#include <X11/keysym.h>

class TestVirtualKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row ties a virtual-key code to an X key symbol, a Qt key with its keypad flag, and the
    // code's printed name; several rows reach the same code from different symbols.
    void keysAgreeAcrossTheTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<qulonglong>("keySym");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<bool>("keypad");
        QTest::addColumn<QString>("name");
        // The key symbol is widened to qulonglong to match its column, and QFETCH must read it
        // back with that same type.
        auto row = [](const char *tag, int code, unsigned long keySym, int qtKey, bool keypad, const char *name) {
            QTest::newRow(tag) << code << qulonglong(keySym) << qtKey << keypad << QString::fromLatin1(name);
        };
        row("F9", 120, XK_F9, Qt::Key_F9, false, "F9");
        row("F24", 135, XK_F24, Qt::Key_F24, false, "F24");
        row("letter a", 65, XK_a, Qt::Key_A, false, "A");
        row("letter Z", 90, XK_Z, Qt::Key_Z, false, "Z");
        row("digit 0", 48, XK_0, Qt::Key_0, false, "0");
        row("Page Up", 33, XK_Prior, Qt::Key_PageUp, false, "Page Up");
        // Qt reports keypad 0 as Key_0, so only the keypad flag tells code 96 apart from the digit
        // row's 48.
        row("Num 0", 96, XK_KP_0, Qt::Key_0, true, "Num 0");
        row("keypad minus", 109, XK_KP_Subtract, Qt::Key_Minus, true, "Num -");
        row("minus", 189, XK_minus, Qt::Key_Minus, false, "-");
        // A shifted symbol maps back to the code and name of the key that types it, so the
        // underscore gives the minus key's 189 and "-".
        row("shifted minus", 189, XK_underscore, Qt::Key_Underscore, false, "-");
        row("shifted 1", 49, XK_exclam, Qt::Key_Exclam, false, "1");
        row("semicolon", 186, XK_semicolon, Qt::Key_Semicolon, false, ";");
        row("quote", 222, XK_apostrophe, Qt::Key_Apostrophe, false, "'");
        row("space", 32, XK_space, Qt::Key_Space, false, "Space");
        row("Enter", 13, XK_Return, Qt::Key_Return, false, "Enter");
        row("Esc", 27, XK_Escape, Qt::Key_Escape, false, "Esc");
        row("left arrow", 37, XK_Left, Qt::Key_Left, false, "Left");
        row("keypad home without Num Lock", 36, XK_KP_Home, Qt::Key_Home, true, "Home");
        // Right Shift, left Ctrl and left Alt map to the generic modifier codes 16, 17 and 18.
        row("Shift", 16, XK_Shift_R, Qt::Key_Shift, false, "Shift");
        row("Ctrl", 17, XK_Control_L, Qt::Key_Control, false, "Ctrl");
        row("Alt", 18, XK_Alt_L, Qt::Key_Alt, false, "Alt");
    }

    void keysAgreeAcrossTheTable()
    {
        QFETCH(int, code);
        QFETCH(qulonglong, keySym);
        QFETCH(int, qtKey);
        QFETCH(bool, keypad);
        QFETCH(QString, name);
        QCOMPARE(VirtualKeyOfKeySym(keySym), code);
        QCOMPARE(VirtualKeyOfQtKey(qtKey, keypad), code);
        QCOMPARE(QString::fromLatin1(VirtualKeyName(code)), name);
        // The event carries the keypad flag as Qt::KeypadModifier, so VirtualKeyOfKeyEvent must
        // read that modifier to agree with VirtualKeyOfQtKey.
        const QKeyEvent event(QEvent::KeyPress, qtKey, keypad ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(VirtualKeyOfKeyEvent(event), code);
    }

    void unknownKeysHaveNoCode()
    {
        QCOMPARE(VirtualKeyOfKeySym(XK_adiaeresis), 0);
        QCOMPARE(VirtualKeyOfKeySym(0), 0);
        QCOMPARE(VirtualKeyOfQtKey(Qt::Key_unknown, false), 0);
        QCOMPARE(VirtualKeyOfQtKey(Qt::Key_Adiaeresis, false), 0);
        // Codes with no entry, including those beyond 255, must give a name that compares equal to
        // an empty QString, whether the pointer is null or points to an empty string.
        for (int code : {0, 1, 7, 255, 256, 0xFFFF})
            QCOMPARE(QString::fromLatin1(VirtualKeyName(code)), QString());
    }
};

QTEST_MAIN(TestVirtualKeys)
#include "test_virtualkeys.moc"
