// An installed program: its folder cannot be written, not even by root (a
// read-only mount). The first run changes a setting and a hotkey, the second
// run (a new process) finds both, and neither run shows a box. Each run is a
// copy of this executable in that folder, started with "--run N".

#include "app/Program.h"
#include "app/Unit1.h"
#include "hotkeys/KeyOptionUnit.h"
#include "platform/capture/CaptureTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "settings/SettingUnit.h"
#include "WindowTestMain.h"
#include "SmallDisk.h"

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The first run sets this frame rate; the second run, and the user's Config.ini as FrameRate=17,
// must keep it.
constexpr int kChosenFrameRate = 17;

// Returns an empty array when the file cannot be opened, so the contains() checks on it fail.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs inside each child process; m_run is the N from "--run N".
class ProgramRun : public QObject
{
    Q_OBJECT

public:
    explicit ProgramRun(int run) : m_run(run) {}

private:
    int m_run;
    // The text of every message box shown. Each run expects none.
    QStringList m_boxes;

    void FirstRunChanges()
    {
        // Runs while exec below shows the dialog: it flips CheckBox2, sets the frame rate and
        // closes with Button1.
        WithNextDialog(this, [](QDialog *) {
            SettingForm->CheckBox2->setChecked(!SettingForm->CheckBox2->isChecked());
            SettingForm->TrackBar3->setValue(kChosenFrameRate);
            SettingForm->Button1->click();
        });
        SettingForm->exec();
        QCOMPARE(RecordFrameRate, kChosenFrameRate);
        QVERIFY(PlaySoundAfterCapture);

        KeyOptionForm->show();
        // SpeedButton5, then Button1, leave the snapshot hotkey at 255.
        KeyOptionForm->SpeedButton5->click();
        KeyOptionForm->Button1->click();
        QCOMPARE(HotKeyVK[hsSnapshot], std::uint8_t(255));
    }

    void SecondRunFinds()
    {
        // A new process reads these back from files the first run wrote outside the read-only
        // folder.
        QCOMPARE(RecordFrameRate, kChosenFrameRate);
        QVERIFY(PlaySoundAfterCapture);
        QCOMPARE(HotKeyVK[hsSnapshot], std::uint8_t(255));
        // The record hotkey, never touched by the first run, is expected at 120.
        QCOMPARE(HotKeyVK[hsRecord], std::uint8_t(120));
        // A close with nothing changed writes again, without a word.
        WithNextDialog(this, [](QDialog *) { SettingForm->Button1->click(); });
        SettingForm->exec();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Boxes are answered with OK so none blocks a run, and their texts are kept for thisRun.
        SetMessageBoxResponder([this](const MessageBoxRequest &request) {
            m_boxes << request.text;
            return IDOK;
        });
        CreateForms();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // By the time the window is exposed, the settings load is expected to have happened.
        QVERIFY(!ConfigLoadPending);
    }

    void thisRun()
    {
        if (m_run == 1)
            FirstRunChanges();
        else
            SecondRunFinds();
        QCOMPARE(m_boxes, QStringList());
    }
};

class TestReadOnlyProgramFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingsAndHotkeysSurviveARestart()
    {
        QTemporaryDir base;
        const QString program = base.filePath(QStringLiteral("program folder"));
        QVERIFY(QDir().mkpath(program));
        const QString copy = program + QStringLiteral("/pelorin");
        // A copy of this executable, started with --run, runs ProgramRun in place of this test.
        // The library and the hotkey file are copied beside it.
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QVERIFY(QFile::copy(QStringLiteral(PELORIN_PROGRAM_FOLDER "/libqHook.so"), program + QStringLiteral("/libqHook.so")));
        QVERIFY(QFile::copy(QStringLiteral(PELORIN_SOURCE_DIR "/resources/HotKey.ini"), program + QStringLiteral("/HotKey.ini")));
        // The installer's choice that the user's copy starts from.
        QVERIFY(WriteAll(program + QStringLiteral("/config.ini"), "[Other]\nViewStyle=1\nAutoConnect=0\n"));
        // The read-only mount must succeed, and a write probe must fail, even as root.
        ReadOnlyFolder readOnly(program);
        REQUIRE_MOUNTED(readOnly);
        QVERIFY2(!QFile(program + QStringLiteral("/probe")).open(QIODevice::WriteOnly), "the folder can still be written");

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // HOME, XDG_CONFIG_HOME and the runtime folder all point into the temporary folder, so
        // both runs write only there.
        environment.insert(QStringLiteral("HOME"), base.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), base.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), base.path());
        // The runs go in order; exit code 0 means every ProgramRun check passed.
        for (int run : {1, 2}) {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.setProcessChannelMode(QProcess::ForwardedChannels);
            process.start(copy, {QStringLiteral("--run"), QString::number(run)});
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(process.exitCode(), 0);
        }
        const QString settings = base.filePath(QStringLiteral("config/Pelorin/"));
        const QByteArray config = ReadAll(settings + QStringLiteral("Config.ini"));
        // ViewStyle=1 can only come from the installer's config.ini, so the user's copy was
        // started from it.
        QVERIFY2(config.contains("ViewStyle=1") && config.contains("FrameRate=17"), config.constData());
        QVERIFY2(ReadAll(settings + QStringLiteral("HotKey.ini")).contains("CASKey3=-1"), "no hotkey file of the user's");
    }
};

} // namespace

int main(int argc, char **argv)
{
    return RunTestOrOneRun<ProgramRun, TestReadOnlyProgramFolder>(argc, argv);
}

#include "test_readonlyprogramfolder.moc"
