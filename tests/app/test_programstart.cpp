// The start of the program with a Config.ini value that is not a whole number:
// the error is shown, the window stays up with the keys before the bad one
// loaded, and the next show of the window loads the file again.

#include "app/Program.h"
#include "app/Unit1.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "settings/SettingUnit.h"
#include "WindowTestMain.h"

#include <QCheckBox>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Replaces Config.ini in the program folder with exactly these bytes, truncating any older file. A
// failed QVERIFY or QCOMPARE here returns only from this helper, not from the calling test.
void WriteConfig(const QByteArray &contents)
{
    QFile file(TApplication::ProgramFolder() + QStringLiteral("/Config.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
}

} // namespace

class TestProgramStart : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_saveFolder;
    QStringList m_boxes;

    // Points the [Other] section at the temporary save folder, so every config written by this
    // test ends with valid values for the keys before the one under test.
    QByteArray FileDirLine() const { return "FileDir=" + m_saveFolder.path().toUtf8() + '\n'; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_saveFolder.isValid());
        SetMessageBoxResponder([this](const MessageBoxRequest &request) {
            m_boxes << request.text;
            return int(IDOK);
        });
    }

    void badValueIsShownAndTheNextShowLoadsAgain_data()
    {
        QTest::addColumn<QByteArray>("audio");
        QTest::addColumn<QByteArray>("other");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("balanceLoaded");
        QTest::addColumn<bool>("playSoundLoaded");

        // Loaded in this order: capture, Device, ..., balance, volume, ...,
        // PlaySound, MinitoTray, AutoConnect, FrameRate, OutputFormat.
        QTest::newRow("Device") << QByteArray("balance=-1200\n") << QByteArray("Device=abc\nPlaySound=1\n")
                                << "'abc' is not a valid integer value" << false << false;
        // volume is read after balance but before PlaySound, so balance is already set and
        // PlaySound is not.
        QTest::newRow("volume") << QByteArray("balance=-1200\nvolume=loud\n") << QByteArray("PlaySound=1\n")
                                << "'loud' is not a valid integer value" << true << false;
        // FrameRate comes after PlaySound, so both earlier keys are in place. A fractional value
        // such as 2.5 is rejected as not whole.
        QTest::newRow("FrameRate") << QByteArray("balance=-1200\n") << QByteArray("PlaySound=1\nFrameRate=2.5\n")
                                   << "'2.5' is not a valid integer value" << true << true;
        // An empty value is rejected too, and its message shows the empty text between the quotes.
        QTest::newRow("OutputFormat empty") << QByteArray("balance=-1200\n") << QByteArray("PlaySound=1\nOutputFormat=\n")
                                            << "'' is not a valid integer value" << true << true;
    }

    void badValueIsShownAndTheNextShowLoadsAgain()
    {
        QFETCH(QByteArray, audio);
        QFETCH(QByteArray, other);
        QFETCH(QString, message);
        QFETCH(bool, balanceLoaded);
        QFETCH(bool, playSoundLoaded);
        // capture=1 always comes first in [audio], so CheckBox1 is expected checked in every row
        // whatever key fails later.
        WriteConfig("[audio]\ncapture=1\n" + audio + "[Other]\n" + FileDirLine() + other);
        m_boxes.clear();
        // These globals are reset so StartForms takes the first-show path with a load still due,
        // and PlaySoundAfterCapture is true afterwards only if the load set it.
        MainFormShown = false;
        ConfigLoadPending = true;
        PlaySoundAfterCapture = false;
        // The show's sort flips this direction. Keeping it shows whether that later work ran: it
        // stays the same after the failed load and is flipped after the good one.
        const bool sortAscending = SortAscending[1];

        StartForms();
        QCOMPARE(m_boxes, QStringList{message});
        QVERIFY(Form1->isVisible());
        // The failed load leaves the flag set, so a later show tries the file again.
        QVERIFY(ConfigLoadPending);
        QVERIFY(SettingForm->CheckBox1->isChecked());
        QCOMPARE(SettingForm->tbrAudioInputBalance->value() == -1200, balanceLoaded);
        QCOMPARE(PlaySoundAfterCapture, playSoundLoaded);
        // The rest of that show's work was skipped: the list was not sorted.
        QCOMPARE(SortAscending[1], sortAscending);

        // A valid file, then hiding and showing the window: the pending load runs on this show,
        // adds no box, clears the flag and sets PlaySound.
        WriteConfig("[audio]\ncapture=1\n[Other]\n" + FileDirLine() + "PlaySound=1\n");
        Form1->hide();
        Form1->show();
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(!ConfigLoadPending);
        QVERIFY(PlaySoundAfterCapture);
        QCOMPARE(SortAscending[1], !sortAscending);

        DestroyForms();
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestProgramStart>(argc, argv, RuntimeFolder::OwnFolder);
}

#include "test_programstart.moc"
