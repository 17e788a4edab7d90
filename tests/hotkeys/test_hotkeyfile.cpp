// HotKey.ini written by hand and read back: the hotkey table's file.

#include "app/Unit1.h"
#include "hotkeys/HotKeyFile.h"
#include "hotkeys/KeyOptionUnit.h"
#include "OwnProgramFolder.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/sysutils/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

// Copies the first `count` entries into a QList<int>, so a failed QCOMPARE prints both lists;
// `count` must not exceed 99.
QList<int> Slots(const std::array<std::uint8_t, 99> &table, int count)
{
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values.append(table[i]);
    return values;
}

} // namespace

// Checks LoadHotKeys and SaveHotKeys on HotKey.ini: how keys, masks and Count are read, which
// boxes get text, what a save keeps or changes, and which errors are thrown.
class TestHotKeyFile : public QObject
{
    Q_OBJECT

private:
    const OwnProgramFolder m_programFolder;
    // One form serves every test, so each test sets the table and boxes itself before loading.
    TKeyOptionForm *m_form = nullptr;

    // Fills both tables with `fill`, sets Count to 0 and writes "before" into all four boxes. Any
    // slot or box still holding the marker afterwards was not touched by the load.
    void ResetTable(std::uint8_t fill)
    {
        HotKeyVK.fill(fill);
        HotKeyCAS.fill(fill);
        HotKeyCount = 0;
        for (QLineEdit *box : {m_form->Edit1, m_form->Edit2, m_form->Edit3, m_form->Edit4})
            box->setText(QStringLiteral("before"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A widget needs the QApplication that QTEST_MAIN makes before the slots run, so the form
        // is built here rather than as a member.
        m_form = new TKeyOptionForm;
    }

    void cleanupTestCase()
    {
        // Removes the file so that no later run starts with this test's table.
        QFile::remove(HotKeyFileName());
        delete m_form;
    }

    // Expected keys and masks cover five slots, one past the four boxes, so a load that writes
    // beyond Count shows up in slot 4 as something other than 7. A key is stored as the code of
    // the value's character: x reads as 120, and its box shows F9.
    void loadsTheFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QList<int>>("masks");
        QTest::addColumn<QStringList>("boxes");
        const QString before = QStringLiteral("before");
        QTest::newRow("the shipped defaults")
            << QByteArray("[HotKey]\nCount=4\nHotKey0=x\nCASKey0=0\nHotKey1=z\nCASKey1=0\nHotKey2=y\nCASKey2=0\n"
                          "HotKey3={\nCASKey3=0\n")
            << 4 << QList<int>{120, 122, 121, 123, 7} << QList<int>{0, 0, 0, 0, 7}
            << QStringList{QStringLiteral("F9"), QStringLiteral("F11"), QStringLiteral("F10"), QStringLiteral("F12")};
        // Section and key names match in any case. "xyz" keeps only x, 120. A mask of -1 and a
        // mask of 255 both store 255, and mask 5 shows Ctrl and Shift. Key 255 with mask 255
        // leaves the box empty, and key 200 with mask 1 shows "Ctrl + " with no key name.
        QTest::newRow("masks, a byte of 200, -1 and 255, first character only")
            << QByteArray("[hotkey]\ncount=4\nHotKey0=A\nCASKey0=5\nHotKey1=\xC3\x88\nCASKey1=1\n"
                          "HotKey2=\xC3\xBF\nCASKey2=-1\nHotKey3=xyz\nCASKey3=255\n")
            << 4 << QList<int>{65, 200, 255, 120, 7} << QList<int>{5, 1, 255, 255, 7}
            << QStringList{QStringLiteral("Ctrl + Shift + A"), QStringLiteral("Ctrl + "), QString(), QStringLiteral("F9")};
        // Only Count slots are read: HotKey2 is in the file, yet slot 2 keeps 7 and boxes 3 and 4
        // keep "before".
        QTest::newRow("Count 2 leaves slots 2 and 3 alone")
            << QByteArray("[HotKey]\nCount=2\nHotKey0=x\nCASKey0=0\nHotKey1=z\nCASKey1=0\nHotKey2=y\nCASKey2=0\n")
            << 2 << QList<int>{120, 122, 7, 7, 7} << QList<int>{0, 0, 7, 7, 7}
            << QStringList{QStringLiteral("F9"), QStringLiteral("F11"), before, before};
        // A missing HotKey0 reads as the character 0, code 48, while an empty HotKey1 reads as 0.
        // CASKey1=256 wraps to mask 0, and mask 2 shows Alt.
        QTest::newRow("a missing key reads the 0 key, 256 reads mask 0")
            << QByteArray("[HotKey]\nCount=2\nCASKey0=2\nHotKey1=\nCASKey1=256\n")
            << 2 << QList<int>{48, 0, 7, 7, 7} << QList<int>{2, 0, 7, 7, 7}
            << QStringList{QStringLiteral("Alt + 0"), QString(), before, before};
        QTest::newRow("a punctuation key of 128 or more")
            << QByteArray("[HotKey]\nCount=1\nHotKey0=\xC2\xBA\nCASKey0=4\n") << 1 << QList<int>{186, 7, 7, 7, 7}
            << QList<int>{4, 7, 7, 7, 7} << QStringList{QStringLiteral("Shift + ;"), before, before, before};
        // Single bytes that are not UTF-8 still read as their byte value: 0xBA gives 186 and 0x92
        // gives 146.
        QTest::newRow("raw bytes of an 8-bit Windows program, 0x80 to 0x9F included")
            << QByteArray("[HotKey]\nCount=2\nHotKey0=\xBA\nCASKey0=4\nHotKey1=\x92\nCASKey1=0\n") << 2
            << QList<int>{186, 146, 7, 7, 7} << QList<int>{4, 0, 7, 7, 7}
            << QStringList{QStringLiteral("Shift + ;"), QString(), before, before};
        // A negative Count is kept as it is, but no slot is read.
        QTest::newRow("a negative Count reads nothing")
            << QByteArray("[HotKey]\nCount=-2\nHotKey0=x\nCASKey0=0\n")
            << -2 << QList<int>{7, 7, 7, 7, 7} << QList<int>{7, 7, 7, 7, 7}
            << QStringList{before, before, before, before};
        // Count is taken only from the [HotKey] section, so a Count in another section counts as
        // no Count, which reads 0.
        QTest::newRow("no Count") << QByteArray("[Other]\nCount=4\n") << 0 << QList<int>{7, 7, 7, 7, 7}
                                  << QList<int>{7, 7, 7, 7, 7} << QStringList{before, before, before, before};
        QTest::newRow("no file") << QByteArray() << 0 << QList<int>{7, 7, 7, 7, 7} << QList<int>{7, 7, 7, 7, 7}
                                 << QStringList{before, before, before, before};
    }

    void loadsTheFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, count);
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, masks);
        QFETCH(QStringList, boxes);
        // Empty contents stand for no file at all, so the file is removed rather than written
        // empty.
        if (contents.isEmpty())
            QFile::remove(HotKeyFileName());
        else
            QVERIFY(WriteHotKeyFile(contents));
        ResetTable(7);
        m_form->LoadHotKeys();
        QCOMPARE(HotKeyCount, count);
        QCOMPARE(Slots(HotKeyVK, 5), keys);
        QCOMPARE(Slots(HotKeyCAS, 5), masks);
        // The extra parentheses keep the commas of the list out of the macro's arguments.
        QCOMPARE((QStringList{m_form->Edit1->text(), m_form->Edit2->text(), m_form->Edit3->text(),
                              m_form->Edit4->text()}),
                 boxes);
    }

    void savesWhatItLoadsAndLeavesTheRestOfTheFile()
    {
        QVERIFY(WriteHotKeyFile("; mine\n[HotKey]\nCount=2\nHotKey0=x\nCASKey0=0\nHotKey1=z\nCASKey1=0\n"
                        "HotKey5=q\n[Other]\nName=kept\n"));
        ResetTable(0);
        m_form->LoadHotKeys();
        // Slot 2 lies beyond Count 2, so the save must not write its 65. After the reload it reads
        // 0.
        HotKeyVK[0] = 200;
        HotKeyCAS[0] = 7;
        HotKeyVK[1] = 255;
        HotKeyCAS[1] = 255;
        HotKeyVK[2] = 65;
        m_form->SaveHotKeys();
        // Each key one byte, as the 8-bit files have it; 0xFF marks the deleted key.
        QCOMPARE(HotKeyFileContents(), QByteArray("; mine\n[HotKey]\nCount=2\nHotKey0=\xC8\nCASKey0=7\n"
                                                  "HotKey1=\xFF\nCASKey1=-1\nHotKey5=q\n[Other]\nName=kept\n"));
        // Reloading shows that the bytes written, 0xC8 and 0xFF, read back as 200 and 255. The
        // mask 255 that was saved as -1 also reads back as 255.
        ResetTable(0);
        m_form->LoadHotKeys();
        QCOMPARE(Slots(HotKeyVK, 3), (QList<int>{200, 255, 0}));
        QCOMPARE(Slots(HotKeyCAS, 3), (QList<int>{7, 255, 0}));
    }

    void aNegativeCountIsWrittenBackUnchanged()
    {
        // With Count -1 nothing is read and nothing is written, so the file comes back byte for
        // byte, HotKey0 included.
        QVERIFY(WriteHotKeyFile("[HotKey]\nCount=-1\nHotKey0=x\n"));
        m_form->LoadHotKeys();
        m_form->SaveHotKeys();
        QCOMPARE(HotKeyFileContents(), QByteArray("[HotKey]\nCount=-1\nHotKey0=x\n"));
    }

    void aCountAboveTheTableReadsAndWritesItsSlotsOnly()
    {
        // There are 150 entries, but the table has only 99 slots. The load keeps Count at 150 and
        // fills slots 0 to 98. The save rewrites HotKey98 as B and leaves HotKey99 as the file had
        // it.
        QByteArray contents = "[HotKey]\nCount=150\n";
        for (int i = 0; i < 150; ++i)
            contents += "HotKey" + QByteArray::number(i) + "=A\nCASKey" + QByteArray::number(i) + "=1\n";
        QVERIFY(WriteHotKeyFile(contents));
        ResetTable(0);
        m_form->LoadHotKeys();
        QCOMPARE(HotKeyCount, 150);
        QCOMPARE(HotKeyVK[98], 65);
        HotKeyVK[98] = 66;
        m_form->SaveHotKeys();
        const QByteArray saved = HotKeyFileContents();
        QVERIFY(saved.contains("HotKey98=B\n"));
        QVERIFY(saved.contains("HotKey99=A\n"));
        QVERIFY(saved.contains("Count=150\n"));
    }

    // Every code reads back as itself, the space bar and Enter included;
    // every code that one character carries keeps that one character.
    void everyKeyCodeReadsBackAsItself()
    {
        QVERIFY(WriteHotKeyFile("[HotKey]\nCount=99\n"));
        // `first` takes the values 0, 99 and 198. The last pass writes 198 to 255 and then clamps
        // to 255 from i = 57 on, so all 256 codes are saved and reloaded.
        for (int first = 0; first < 256; first += 99) {
            ResetTable(0);
            m_form->LoadHotKeys();
            for (int i = 0; i < 99; ++i)
                HotKeyVK[i] = static_cast<std::uint8_t>(std::min(first + i, 255));
            // A copy of the array taken before the save, compared with what the reload gives.
            const auto written = HotKeyVK;
            m_form->SaveHotKeys();
            ResetTable(0);
            m_form->LoadHotKeys();
            QCOMPARE(Slots(HotKeyVK, 99), Slots(written, 99));
        }
        // The table from the last pass is still loaded with Count 99. Only slots 0 to 3 change, to
        // show how a single code is written.
        HotKeyVK[0] = 120;
        HotKeyVK[1] = 32;
        HotKeyVK[2] = 13;
        HotKeyVK[3] = 160;
        m_form->SaveHotKeys();
        const QByteArray saved = HotKeyFileContents();
        QVERIFY(saved.contains("HotKey0=x\n"));
        QVERIFY(saved.contains("HotKey1=#32\n"));
        QVERIFY(saved.contains("HotKey2=#13\n"));
        // One byte a key, as an 8-bit program writes it.
        QVERIFY(saved.contains("HotKey3=\"\xA0\"\n"));
    }

    void aValueThatIsNotANumberStopsTheLoad()
    {
        // CASKey1 is not a number, so the load throws partway. Slot 0 is complete and slot 1 has
        // its key, 122, but keeps mask 7, which shows that a slot's key is read before its mask.
        // Slot 2 is never reached.
        QVERIFY(WriteHotKeyFile("[HotKey]\nCount=3\nHotKey0=x\nCASKey0=1\nHotKey1=z\nCASKey1=ctrl\nHotKey2=y\n"));
        ResetTable(7);
        QVERIFY_THROWS_EXCEPTION(EConvertError, m_form->LoadHotKeys());
        QCOMPARE(Slots(HotKeyVK, 3), (QList<int>{120, 122, 7}));
        QCOMPARE(Slots(HotKeyCAS, 3), (QList<int>{1, 7, 7}));
        // A Count that is not a number throws before any slot is read.
        QVERIFY(WriteHotKeyFile("[HotKey]\nCount=four\n"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, m_form->LoadHotKeys());
    }

    void aRefusedWriteIsReported()
    {
        const QString path = HotKeyFileName();
        QFile::remove(path);
        // A folder at the file's path makes the write fail. It is removed afterwards so that
        // cleanupTestCase and later runs find a plain path.
        QVERIFY(QDir().mkdir(path));
        HotKeyCount = 1;
        QVERIFY_THROWS_EXCEPTION(EIniFileException, m_form->SaveHotKeys());
        QVERIFY(QDir().rmdir(path));
    }
};

// QTEST_MAIN builds a QApplication, which the form's widgets need.
QTEST_MAIN(TestHotKeyFile)
#include "test_hotkeyfile.moc"
