// The keyboard options dialog: key capture, Delete, Default, the duplicate
// checks, OK, Cancel and Esc.

#include "OwnProgramFolder.h"
#include "app/Unit1.h"
#include "hotkeys/HotKeyFile.h"
#include "hotkeys/KeyOptionUnit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The file every test starts from, four slots with a mask of 0. The form reads it at creation and
// at each init, so an earlier test's save never reaches the next one.
const QByteArray kDefaultFile = "[HotKey]\nCount=4\nHotKey0=x\nCASKey0=0\nHotKey1=z\nCASKey1=0\nHotKey2=y\nCASKey2=0\n"
                                "HotKey3={\nCASKey3=0\n";

} // namespace

// One dialog is created once and reused by every test. Before each test, init rewrites the file,
// reloads the keys and shows the dialog again, so HotKeyVK and HotKeyCAS start from the defaults.
class TestKeyOptionForm : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase after the file exists and deleted in cleanupTestCase.
    TKeyOptionForm *m_form = nullptr;
    // The text of every message box the dialog raises, in order. The responder answers IDOK, so no
    // box ever waits. The list is cleared in init.
    QStringList m_messages;

    // Maps a slot to its edit box in slot order: Record, Stop, Pause/Resume, Snapshot. This is not
    // the on-screen order. The slot must be 0 to 3, since std::array's operator[] is unchecked.
    QLineEdit *Box(int slot) const
    {
        return std::array{m_form->Edit1, m_form->Edit2, m_form->Edit3, m_form->Edit4}[slot];
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Installed before the form exists, so a box raised during FormCreate is recorded instead
        // of shown.
        SetMessageBoxResponder([this](const MessageBoxRequest &request) {
            m_messages.append(request.text);
            return IDOK;
        });
        QVERIFY(WriteHotKeyFile(kDefaultFile));
        m_form = new TKeyOptionForm;
        // FormCreate is called after construction because the form reads the hot key file there.
        m_form->FormCreate();
    }

    void cleanupTestCase()
    {
        QFile::remove(HotKeyFileName());
        delete m_form;
    }

    void init()
    {
        QVERIFY(WriteHotKeyFile(kDefaultFile));
        // Writing the file is not enough: LoadHotKeys must read it again to reset the slots an
        // earlier test changed.
        m_form->LoadHotKeys();
        m_messages.clear();
        m_form->show();
        // Keys typed by QTest reach a box only once the window is shown and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
    }

    void cleanup()
    {
        // The form is hidden, not deleted. OK and Esc may have hidden it already, which does no
        // harm.
        m_form->hide();
    }

    void aDamagedFileAtCreationIsShownAndTheProgramGoesOn()
    {
        // CASKey1 is not an integer, while slot 0's mask is.
        QVERIFY(WriteHotKeyFile("[HotKey]\nCount=2\nHotKey0=z\nCASKey0=2\nHotKey1=x\nCASKey1=Ctrl\n"));
        // A second form on the stack, so m_form keeps its state. Its message still reaches
        // m_messages through the same responder.
        TKeyOptionForm form;
        form.FormCreate();
        QCOMPARE(m_messages, QStringList{QStringLiteral("'Ctrl' is not a valid integer value")});
        // After the bad value, creation goes on: slot 0 is shown with its modifier, and slot 1's
        // key is still read.
        QCOMPARE(form.Edit1->text(), QStringLiteral("Alt + F11"));
        QCOMPARE(HotKeyVK[hsStop], 120);
    }

    void layoutAndFocus()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Keyboard Option"));
        QCOMPARE(m_form->size(), QSize(504, 417));
        QCOMPARE(m_form->focusWidget(), m_form->Edit1);
        // Listed top to bottom, which puts Pause/Resume's group above Stop's, although Stop comes
        // first in slot order.
        const QList<QGroupBox *> groups = {m_form->GroupBox1, m_form->GroupBox3, m_form->GroupBox2, m_form->GroupBox4};
        QStringList captions;
        for (QGroupBox *group : groups)
            captions << group->title() + u'@' + QString::number(group->y());
        QCOMPARE(captions, (QStringList{QStringLiteral("Record Key@16"), QStringLiteral("Pause/Resume Key@104"),
                                        QStringLiteral("Stop Key@192"), QStringLiteral("Snapshot Key@288")}));
        // Boxes in slot order, showing the default file's keys.
        QCOMPARE((QStringList{m_form->Edit1->text(), m_form->Edit2->text(), m_form->Edit3->text(), m_form->Edit4->text()}),
                 (QStringList{QStringLiteral("F9"), QStringLiteral("F11"), QStringLiteral("F10"), QStringLiteral("F12")}));
        QVERIFY(!m_form->Button1->isDefault() && !m_form->Button1->autoDefault());
    }

    void capturesAKeyWithItsModifiers()
    {
        QLineEdit *box = m_form->Edit3;
        box->setFocus();
        QTest::keyPress(box, Qt::Key_Shift, Qt::NoModifier);
        QCOMPARE(box->text(), QStringLiteral("Shift + "));
        // Shift was pressed first, yet Ctrl leads: the modifiers are written in a fixed order, not
        // in the order they were pressed.
        QTest::keyPress(box, Qt::Key_Control, Qt::ShiftModifier);
        QCOMPARE(box->text(), QStringLiteral("Ctrl + Shift + "));
        QTest::keyPress(box, Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(box->text(), QStringLiteral("Ctrl + Shift + F5"));
        // F5 with Ctrl and Shift stores mask 5 and key 116.
        QCOMPARE(HotKeyCAS[hsPauseResume], 5);
        QCOMPARE(HotKeyVK[hsPauseResume], 116);
        QTest::keyRelease(box, Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier);
        QTest::keyRelease(box, Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier);
        QTest::keyRelease(box, Qt::Key_Shift, Qt::ShiftModifier);
        // Once a key other than a modifier completes the combination, releasing keys leaves it as
        // it is.
        QCOMPARE(box->text(), QStringLiteral("Ctrl + Shift + F5"));

        // A new keystroke replaces the whole earlier combination, mask included.
        QTest::keyClick(box, Qt::Key_Semicolon, Qt::AltModifier);
        QCOMPARE(box->text(), QStringLiteral("Alt + ;"));
        QCOMPARE(HotKeyVK[hsPauseResume], 186);
        QCOMPARE(HotKeyCAS[hsPauseResume], 2);
        // The keypad flag is not a modifier: the text has no " + " and the key becomes 99.
        QTest::keyClick(box, Qt::Key_3, Qt::KeypadModifier);
        QCOMPARE(box->text(), QStringLiteral("Num 3"));
        QCOMPARE(HotKeyVK[hsPauseResume], 99);
    }

    void aModifierAloneIsEmptiedOnRelease()
    {
        QLineEdit *box = m_form->Edit4;
        box->setFocus();
        QTest::keyPress(box, Qt::Key_Control, Qt::NoModifier);
        QCOMPARE(box->text(), QStringLiteral("Ctrl + "));
        // While only Ctrl is held, the slot keeps its old key.
        QCOMPARE(HotKeyVK[hsSnapshot], 123);
        QTest::keyRelease(box, Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(box->text(), QString());
        // The slot follows its empty box instead of keeping Ctrl with the old key.
        QCOMPARE(HotKeyCAS[hsSnapshot], kDeletedSlot);
        QCOMPARE(HotKeyVK[hsSnapshot], kDeletedSlot);
    }

    void tabMovesOnAndIsNotRecorded()
    {
        m_form->Edit1->setFocus();
        // Tab moves focus to Button1 and is not captured, so Record keeps F9 and 120.
        QTest::keyClick(m_form->Edit1, Qt::Key_Tab);
        QCOMPARE(m_form->Edit1->text(), QStringLiteral("F9"));
        QCOMPARE(HotKeyVK[hsRecord], 120);
        QCOMPARE(m_form->focusWidget(), m_form->Button1);
    }

    void deleteAndDefaultActOnTheirOwnSlot()
    {
        // Snapshot's Delete, which leaves Pause/Resume at 121.
        m_form->SpeedButton5->click();
        QCOMPARE(m_form->Edit4->text(), QString());
        QCOMPARE(HotKeyVK[hsSnapshot], kDeletedSlot);
        QCOMPARE(HotKeyCAS[hsSnapshot], kDeletedSlot);
        QCOMPARE(HotKeyVK[hsPauseResume], 121);
        m_form->Edit4->setFocus();
        QTest::keyClick(m_form->Edit4, Qt::Key_A, Qt::ControlModifier);
        // Default throws away the Ctrl+A just captured and restores the slot's key and mask 0.
        m_form->SpeedButton6->click();
        QCOMPARE(m_form->Edit4->text(), QStringLiteral("F12"));
        QCOMPARE(HotKeyVK[hsSnapshot], 123);
        QCOMPARE(HotKeyCAS[hsSnapshot], 0);

        // Delete and Default buttons for each slot, in slot order.
        const std::array<std::pair<TSpeedButton *, TSpeedButton *>, 4> buttons = {{
            {m_form->SpeedButton18, m_form->SpeedButton19},
            {m_form->SpeedButton1, m_form->SpeedButton2},
            {m_form->SpeedButton3, m_form->SpeedButton4},
            {m_form->SpeedButton5, m_form->SpeedButton6},
        }};
        // For each slot, Delete empties the box and marks the key deleted, then Default brings
        // back that slot's HotKeyDefaults entry.
        for (int slot = hsRecord; slot <= hsSnapshot; ++slot) {
            buttons[slot].first->click();
            QCOMPARE(Box(slot)->text(), QString());
            QCOMPARE(HotKeyVK[slot], kDeletedSlot);
            buttons[slot].second->click();
            QCOMPARE(HotKeyVK[slot], HotKeyDefaults[slot].key);
            QCOMPARE(HotKeyCAS[slot], HotKeyDefaults[slot].mask);
        }
    }

    // Each row gives the key pressed in the Record, Stop, Pause/Resume and
    // Snapshot boxes, 0 for the group's "Delete".
    void okChecksDuplicatesInOrder_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("message");
        // Both the "deleted" row and the "three alike" row expect this message. Two deleted slots
        // count as equal, and Record against Pause/Resume is checked before Record against Stop.
        const QString recordPause = QStringLiteral("Record Key = Pause/Resume Key!\n\nPlease use different key");
        QTest::newRow("Record and Pause/Resume deleted") << QList<int>{0, Qt::Key_F11, 0, Qt::Key_F12} << recordPause;
        QTest::newRow("three boxes alike") << QList<int>{Qt::Key_F9, Qt::Key_F9, Qt::Key_F9, Qt::Key_F12} << recordPause;
        QTest::newRow("Record = Stop") << QList<int>{Qt::Key_F9, Qt::Key_F9, Qt::Key_F10, Qt::Key_F12}
                                       << QStringLiteral("Record Key = Stop Key!\n\nPlease use different key");
        // The third check, after both Record checks.
        QTest::newRow("Stop = Pause/Resume") << QList<int>{Qt::Key_F9, Qt::Key_F5, Qt::Key_F5, Qt::Key_F12}
                                             << QStringLiteral("Pause/Resume Key = Stop Key!\n\nPlease use different key");
        // The rows that are accepted show that Snapshot is compared with no other slot, so it may
        // equal Record or share a deleted mark with Stop.
        QTest::newRow("Stop and Snapshot deleted") << QList<int>{Qt::Key_F9, 0, Qt::Key_F10, 0} << QString();
        QTest::newRow("Pause/Resume deleted") << QList<int>{Qt::Key_F9, Qt::Key_F11, 0, Qt::Key_F12} << QString();
        QTest::newRow("Snapshot = Record") << QList<int>{Qt::Key_F9, Qt::Key_F11, Qt::Key_F10, Qt::Key_F9} << QString();
    }

    void okChecksDuplicatesInOrder()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, message);
        const std::array deleteButtons = {m_form->SpeedButton18, m_form->SpeedButton1, m_form->SpeedButton3,
                                          m_form->SpeedButton5};
        for (int slot = hsRecord; slot <= hsSnapshot; ++slot) {
            // A 0 in the row clicks that slot's Delete instead of typing a key.
            if (keys[slot] == 0) {
                deleteButtons[slot]->click();
                continue;
            }
            Box(slot)->setFocus();
            // Typed without modifiers, so each typed slot's mask is 0.
            QTest::keyClick(Box(slot), Qt::Key(keys[slot]));
        }
        // The file is reduced to a bare header before OK. A refused OK must leave exactly these
        // bytes, while an accepted one rewrites the file.
        QVERIFY(WriteHotKeyFile("[HotKey]\nCount=4\n"));
        m_form->Button1->click();
        if (message.isEmpty()) {
            QCOMPARE(m_messages, QStringList());
            QVERIFY(!m_form->isVisible());
            QCOMPARE(m_form->result(), int(QDialog::Accepted));
            // Record is F9 in every accepted row and is written back as the default file has it.
            QVERIFY(HotKeyFileContents().contains("HotKey0=x\n"));
            // A deleted key's mark is the one byte 0xFF, as 8-bit files have it.
            for (int slot = hsRecord; slot <= hsSnapshot; ++slot) {
                if (keys[slot] == 0)
                    QVERIFY(HotKeyFileContents().contains("HotKey" + QByteArray::number(slot) + "=\xFF\n"));
            }
            QVERIFY(!HotKeyFileContents().contains("\xC3\xBF"));
        } else {
            QCOMPARE(m_messages, QStringList{message});
            QVERIFY(m_form->isVisible());
            // A refused OK writes nothing and keeps the dialog open.
            QCOMPARE(HotKeyFileContents(), QByteArray("[HotKey]\nCount=4\n"));
        }
    }

    void okSavesCancelReloadsEscKeepsTheEdits()
    {
        m_form->Edit1->setFocus();
        QTest::keyClick(m_form->Edit1, Qt::Key_F5, Qt::ControlModifier);
        m_form->Button1->click();
        // OK saves Ctrl+F5 as slot 0 with mask 1.
        QVERIFY(HotKeyFileContents().contains("HotKey0=t\nCASKey0=1\n"));

        // OK hid the dialog, so it is shown again before typing.
        m_form->show();
        m_form->Edit1->setFocus();
        QTest::keyClick(m_form->Edit1, Qt::Key_F6);
        // Cancel drops the F6 and reloads from the file, so the box and slot return to Ctrl + F5
        // and 116.
        m_form->Button2->click();
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->Edit1->text(), QStringLiteral("Ctrl + F5"));
        QCOMPARE(HotKeyVK[hsRecord], 116);

        m_form->show();
        m_form->Edit1->setFocus();
        QTest::keyClick(m_form->Edit1, Qt::Key_F7);
        // Esc hides the dialog without saving and without reloading. The file keeps Ctrl+F5, while
        // the slot and the box keep F7 (118).
        QTest::keyClick(m_form->Edit1, Qt::Key_Escape);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(HotKeyVK[hsRecord], 118);
        QVERIFY(HotKeyFileContents().contains("HotKey0=t\nCASKey0=1\n"));
        m_form->show();
        QCOMPARE(m_form->Edit1->text(), QStringLiteral("F7"));
    }
};

int main(int argc, char **argv)
{
    // Built before the application and the test, and destroyed after both.
    const OwnProgramFolder programFolder;
    TApplication application(argc, argv);
    TestKeyOptionForm test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_keyoptionform.moc"
