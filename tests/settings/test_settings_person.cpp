// The settings as a person uses them on a real X display, across a restart:
// the first run chooses WMV, 15 frames a second and no sound after a
// snapshot in the dialog and closes it; the second run (a new process) shows
// the same choices and records a WMV file at about 15 frames a second.
// Each run is this executable started again with "--run N <program folder>".

#include "OwnProgramFolder.h"
#include "app/Program.h"
#include "app/Unit1.h"
#include "platform/capture/CaptureTestSupport.h"
#include "platform/ui/Application.h"
#include "settings/SettingUnit.h"
#include "WindowTestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString ConfigPath()
{
    return TApplication::ProgramFolder() + QStringLiteral("/Config.ini");
}

QString ScreenshotPath(int run)
{
    return TApplication::ProgramFolder() + QStringLiteral("/settings-run%1.png").arg(run);
}

void Xdotool(const QStringList &arguments)
{
    QVERIFY2(MediaCheck::Run(QStringLiteral("xdotool"), arguments), qPrintable(arguments.join(u' ')));
    QTest::qWait(150);
}

// A click at the middle of the control (or at a point of it) through the X server.
void ClickOn(QWidget *control, QPoint point = QPoint(-1, -1))
{
    if (point.x() < 0)
        point = control->rect().center();
    // Real pointer events through XTEST: events sent to a window are marked
    // as sent and ignored.
    const QPoint onScreen = control->mapToGlobal(point);
    Xdotool({QStringLiteral("mousemove"), QString::number(onScreen.x()), QString::number(onScreen.y())});
    Xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

void Keys(const QStringList &keys)
{
    Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + keys);
}

// The share of the window's pixels, as it draws itself, that the screen shows
// at its place: under 1 while the server has not drawn it or another window
// covers it.
double ShareOnScreen(QWidget *window, const QImage &screen)
{
    const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = screen.copy(QRect(window->mapToGlobal(QPoint(0, 0)), drawn.size()))
                             .convertToFormat(QImage::Format_RGB32);
    if (shown.size() != drawn.size())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            same += drawn.pixel(x, y) == shown.pixel(x, y);
    return double(same) / (qint64(drawn.width()) * drawn.height());
}

// The screen the person sees, kept beside the test, once it shows the dialog
// (a caret may blink, so not every pixel has to agree).
void SaveScreenshot(int run)
{
    QImage screen;
    QTRY_VERIFY_WITH_TIMEOUT(
        ShareOnScreen(SettingForm, screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage()) > 0.98, 5000);
    QVERIFY(screen.save(ScreenshotPath(run)));
}

class PersonRun : public QObject
{
    Q_OBJECT

public:
    explicit PersonRun(int run) : m_run(run) {}

private:
    int m_run;

    void OpenSettings(const std::function<void()> &act)
    {
        WithNextDialog(this, [act](QDialog *dialog) {
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            dialog->raise();
            dialog->activateWindow();
            QTest::qWait(300);
            act();
        });
        QCOMPARE(SettingForm->exec(), 1);
    }

    void FirstRunChoosesAndCloses();
    void SecondRunShowsTheChoicesAndRecordsWmv();

private Q_SLOTS:
    void initTestCase()
    {
        CreateForms();
        Form1->PlaceOnFirstShow();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QVERIFY(!ConfigLoadPending);
    }

    void thisRun()
    {
        if (m_run == 1)
            FirstRunChoosesAndCloses();
        else
            SecondRunShowsTheChoicesAndRecordsWmv();
    }
};

void PersonRun::FirstRunChoosesAndCloses()
{
    QVERIFY(PlaySoundAfterCapture);
    OpenSettings([] {
        QVERIFY(SettingForm->CheckBox2->isChecked());
        ClickOn(SettingForm->ComboBox3);
        Keys({QStringLiteral("Down"), QStringLiteral("Return")});
        ClickOn(SettingForm->TrackBar3);
        Keys({QStringLiteral("Home"), QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"),
              QStringLiteral("Right"), QStringLiteral("Right")});
        ClickOn(SettingForm->CheckBox2, QPoint(6, SettingForm->CheckBox2->height() / 2));
        SaveScreenshot(1);
        ClickOn(SettingForm->Button1);
    });
    QCOMPARE(OutputFormatIndex, 1);
    QCOMPARE(RecordFrameRate, 15);
    QVERIFY(!PlaySoundAfterCapture);
}

void PersonRun::SecondRunShowsTheChoicesAndRecordsWmv()
{
    QCOMPARE(OutputFormatIndex, 1);
    QCOMPARE(RecordFrameRate, 15);
    QVERIFY(!PlaySoundAfterCapture);
    OpenSettings([] {
        QCOMPARE(SettingForm->ComboBox3->currentText(), QStringLiteral("WMV File"));
        QCOMPARE(SettingForm->TrackBar3->value(), 15);
        QCOMPARE(SettingForm->Edit2->text(), QStringLiteral("15"));
        QVERIFY(!SettingForm->CheckBox2->isChecked());
        QVERIFY(!SettingForm->cboVideoCompressors->isEnabled());
        SaveScreenshot(2);
        Keys({QStringLiteral("Return")});
    });

    // What Record does with these settings: a ".wmv" name at the chosen rate.
    TVideoGrabber *grabber = Form1->VideoGrabber1;
    UseTestDevices(*grabber);
    grabber->SetFrameRate(RecordFrameRate);
    QTemporaryDir folder;
    const QString path = folder.filePath(OutputFormatIndex == 0 ? QStringLiteral("clip.avi") : QStringLiteral("clip.wmv"));
    QVERIFY(RecordFor(*grabber, path, 2000));
    const MediaCheck::Report header = MediaCheck::Discover(path);
    QVERIFY2(header.readable && header.videoCodec.contains(QLatin1String("Windows Media")), qPrintable(header.log));
    const MediaCheck::Report frames = MediaCheck::ProbeEveryFrame(path);
    QVERIFY2(frames.readable && frames.duration > 1.5, qPrintable(frames.log));
    const double rate = frames.videoFrames / frames.duration;
    qInfo("WMV: %d frames in %.2f s = %.2f frames a second", frames.videoFrames, frames.duration, rate);
    QVERIFY2(qAbs(rate - 15) <= 1.5, qPrintable(QString::number(rate)));
}

// The two runs as two processes, as a person would start Pelorin twice.
class TestSettingsPerson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restartKeepsTheChoices()
    {
        // Someone who had the shutter sound on.
        QFile config(ConfigPath());
        QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write("[Other]\nPlaySound=1\nAutoConnect=0\n[audio]\ncapture=1\n");
        config.close();
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
        for (int run : {1, 2}) {
            QProcess program;
            program.setProcessEnvironment(environment);
            program.setProcessChannelMode(QProcess::ForwardedChannels);
            program.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--run"), QString::number(run), TApplication::ProgramFolder()});
            QVERIFY(program.waitForFinished(60000));
            QCOMPARE(program.exitCode(), 0);
            QVERIFY(QFile::exists(ScreenshotPath(run)));
        }
        QFile::remove(ConfigPath());
    }
};

} // namespace

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    const QStringList arguments = application.arguments();
    const qsizetype run = arguments.indexOf(QStringLiteral("--run"));
    if (run > 0 && run + 2 < arguments.size()) {
        // The runs share the starting test's program folder, and with it Config.ini.
        TApplication::SetProgramFolder(arguments.at(run + 2));
        PersonRun test(arguments.at(run + 1).toInt());
        return QTest::qExec(&test, QStringList{arguments.first()});
    }
    const OwnProgramFolder programFolder;
    TestSettingsPerson test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_settings_person.moc"
