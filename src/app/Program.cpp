#include "app/Program.h"

#include "app/BuyUnit.h"
#include "app/Unit1.h"
#include "hotkeys/KeyOptionUnit.h"
#include "library/AuxiliaryUnits.h"
#include "library/FileManagerUnit.h"
#include "platform/capture/TVideoGrabber.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/WindowClass.h"
#include "schedule/ScheduleUnit.h"
#include "settings/SettingUnit.h"

#include <utility>

namespace {

// The window pointer is set before the window's creation handler runs, so
// that handler can already reach the window through it. The first window
// made is the application's main window.
template <class Form>
void CreateForm(Form *&reference)
{
    reference = new Form();
    if (!Application->MainForm())
        Application->SetMainForm(reference);
    if constexpr (requires { reference->FormCreate(); })
        reference->FormCreate();
}

// The pointer is cleared first, so that the destructors of the windows
// deleted after it no longer reach it.
template <class Form>
void DestroyForm(Form *&reference)
{
    delete std::exchange(reference, nullptr);
}

// How long the start waits for its window to be drawn before it goes on: a
// window manager maps and exposes a new window in a few tens of milliseconds,
// but may never expose one it puts out of sight.
constexpr int kFirstDrawBudgetMs = 500;

void CreateHiddenForms()
{
    CreateForm(SettingForm);
    CreateForm(BuyForm);
    CreateForm(OutputForm);
    CreateForm(ScheduleForm);
    CreateForm(OpenForm);
    CreateForm(RenameForm);
    CreateForm(FileManagerForm);
    CreateForm(KeyOptionForm);
}

} // namespace

void StartForms()
{
    // The main window is up and drawn first. The capture devices, which the
    // hidden windows and the window's show work wait for, are listed only
    // then: GStreamer loading its plugins beside the window's creation held
    // the window up (both take the dynamic loader's lock).
    CreateForm(Form1);
    Form1->PlaceOnFirstShow();
    Form1->ShowBeforeOtherForms();
    Application->WaitUntilDrawn(Form1, kFirstDrawBudgetMs);
    TVideoGrabber::StartDeviceListing();
    CreateHiddenForms();
    Form1->OtherFormsMade();
}

void CreateForms()
{
    CreateForm(Form1);
    CreateHiddenForms();
}

void DestroyForms()
{
    DestroyForm(KeyOptionForm);
    DestroyForm(FileManagerForm);
    DestroyForm(RenameForm);
    DestroyForm(OpenForm);
    DestroyForm(ScheduleForm);
    DestroyForm(OutputForm);
    DestroyForm(BuyForm);
    DestroyForm(SettingForm);
    DestroyForm(Form1);
}

int WinMain(int argc, char **argv)
{
    const QString className = QString::fromLatin1(kMainWindowClassName);
    if (FindWindowClass(className)) {
        PostWindowMessage(className, WM_SHOWINSTANCE, 0, 0);
        return 0;
    }

    TApplication application(argc, argv);
    // Shells find the menu entry of our windows by this name (the app id on Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pelorin.Pelorin"));
    // A thread each, the font first: the first toolbar waits for it.
    application.RunAhead(ReadProgramFont);
    application.RunAhead(DecodePictures);
    application.setQuitOnLastWindowClosed(false);
    // Where the toolkit ends the process for a lost display before the loop
    // has ended, the main window still finishes its recording.
    application.SetLastWorkBeforeToolkitEnd([] {
        if (Form1)
            Form1->FinishBeforeAbruptEnd();
    });
    try {
        StartForms();
        application.Run();
    } catch (const Exception &exception) {
        application.ShowException(exception);
    } catch (...) {
        application.ShowException(QString());
    }
    application.SetLastWorkBeforeToolkitEnd(nullptr);
    // A running recording is finished before any window goes, so the file plays
    // to its last second after a logout too: the windows that go before the main
    // window stop sound sources of their own, and a sound server that no longer
    // answers holds each of those stops up to its budget.
    if (Form1)
        Form1->VideoGrabber1->StopRecording();
    DestroyForms();
    return 0;
}
