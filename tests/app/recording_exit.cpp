// The program itself, with one addition for the test: once its main window is
// up, the main window's capture component records the test camera and
// microphone into the file named by PELORIN_TEST_RECORDING and writes
// "recording" to standard output; PELORIN_TEST_MICROPHONE, when set, names
// the microphone it records from instead. Each message box writes "box: " and its text
// there as it opens, and waits like the program's own. PELORIN_TEST_PROGRAM_FOLDER,
// when set, is its program folder (the hook library and the settings files are
// looked for there).

#include "app/Program.h"
#include "app/Unit1.h"
#include "platform/capture/CaptureTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace {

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
        grabber.SetRecordingFileName(qEnvironmentVariable("PELORIN_TEST_RECORDING"));
        const bool started = grabber.StartPreview() && grabber.StartRecording();
        std::puts(started ? "recording" : "failed");
        std::fflush(stdout);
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
    return WinMain(argc, argv);
}
