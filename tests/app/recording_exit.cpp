// The program itself, with one addition for the test: once its main window is
// up, the main window's capture component records the test camera and
// microphone into the file named by PELORIN_TEST_RECORDING and writes
// "recording" to standard output; PELORIN_TEST_MICROPHONE, when set, names
// the microphone it records from instead. Each message box writes "box: " and its text
// there as it opens, and waits like the program's own. PELORIN_TEST_PROGRAM_FOLDER,
// when set, is its program folder (the hook library and the settings files are
// looked for there). PELORIN_TEST_OPEN=about opens the About box once the
// recording runs, PELORIN_TEST_OPEN=exit chooses Exit, which asks whether to
// stop the recording; "open: " and the modal window's title are written once
// it is on the screen. PELORIN_TEST_DISPLAY_WATCH_DELAY_MS delays the
// program's own reaction to the loss of its display.

#include "app/Program.h"
#include "app/Unit1.h"
#include "platform/capture/CaptureTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void Say(const QByteArray &line)
{
    std::puts(line.constData());
    std::fflush(stdout);
}

void TellTheModalWindowOnceShown()
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        const QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->windowHandle() || !modal->windowHandle()->isExposed())
            return;
        Say("open: " + modal->windowTitle().toUtf8());
        poll->stop();
    });
    poll->start(20);
}

void OpenTheAskedWindow()
{
    const QString open = qEnvironmentVariable("PELORIN_TEST_OPEN");
    QAction *item = open == QLatin1String("about") ? Form1->About1
                    : open == QLatin1String("exit") ? Form1->Exit1
                                                    : nullptr;
    if (!item)
        return;
    TellTheModalWindowOnceShown();
    QTimer::singleShot(0, item, &QAction::trigger);
}

void StartRecordingOnceTheWindowIsUp()
{
    QTimer::singleShot(0, [] {
        if (!Form1 || !Form1->isVisible()) {
            StartRecordingOnceTheWindowIsUp();
            return;
        }
        TVideoGrabber &grabber = *Form1->VideoGrabber1;
        UseTestDevices(grabber);
        const QString microphone = qEnvironmentVariable("PELORIN_TEST_MICROPHONE");
        if (!microphone.isEmpty())
            grabber.SetAudioDevice(MediaCheck::IndexOfLine(grabber.AudioDevices(), microphone));
        const QString path = qEnvironmentVariable("PELORIN_TEST_RECORDING");
        grabber.SetRecordingFileName(path);
        const bool started = grabber.StartPreview() && grabber.StartRecording();
        Say(started ? "recording" : "failed");
        if (!started)
            return;
        // As Record leaves it: the main window knows the file it records.
        CurrentRecordingFile = path;
        OpenTheAskedWindow();
    });
}

void TellBoxes()
{
    SetMessageBoxResponder([](const MessageBoxRequest &request) {
        std::printf("box: %s\n", qPrintable(request.text));
        std::fflush(stdout);
        QMessageBox box(QMessageBox::NoIcon, request.caption, request.text, QMessageBox::Ok);
        return box.exec() == QMessageBox::Ok ? int(IDOK) : int(IDCANCEL);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartRecordingOnceTheWindowIsUp)
Q_COREAPP_STARTUP_FUNCTION(TellBoxes)

int main(int argc, char **argv)
{
    TApplication::SetProgramFolder(qEnvironmentVariable("PELORIN_TEST_PROGRAM_FOLDER"));
    TApplication::DelayDisplayWatch(qEnvironmentVariableIntValue("PELORIN_TEST_DISPLAY_WATCH_DELAY_MS"));
    return WinMain(argc, argv);
}
