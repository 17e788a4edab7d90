#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <vector>

class DisplayWatch;
class EndingSignals;
class Exception;

// The application object. Exceptions of the framework's class raised by any
// handler are caught on their way out of event delivery and shown in an error
// box (any other exception with an empty text); the event loop then goes on.
// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl-C) end the event loop
// as Terminate does, so that the program can close what it has open; so does
// the loss of the X display.
class TApplication : public QApplication
{
    Q_OBJECT
    Q_PROPERTY(QString Title READ Title WRITE SetTitle)

public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;
    // Runs `handler` as event delivery runs one: what it throws is shown the
    // same way, and the caller goes on.
    void RunHandler(const std::function<void()> &handler);

    // The taskbar button's text. A Linux taskbar shows the window's own
    // title, so this is the main window's title; Qt's application display name
    // stays unset, since Qt would append it to every window's caption.
    QString Title() const;
    // The caption of a box that has none of its own.
    static QString ProgramName();
    void SetTitle(const QString &title);

    // Shows the exception's text in an error box titled with ProgramName().
    void ShowException(const Exception &exception);
    void ShowException(const QString &message);

    // The main window: the one set here, else the first top-level
    // QMainWindow, else the active window.
    void SetMainForm(QWidget *form);
    QWidget *MainForm() const;

    // Brings a minimized main window back (does nothing otherwise).
    void Restore();
    // Hands the last active window to the window manager as the new active
    // window, when it is visible and enabled.
    void BringToFront();
    bool IsIconic() const;

    // The folder of the running executable, without a trailing "/".
    static QString ProgramFolder();
    // Where the settings files live: the program folder while this user may
    // write there, else $XDG_CONFIG_HOME/Pelorin (~/.config/Pelorin), made
    // when missing; the program folder when that cannot be made either.
    static QString SettingsFolder();
    // The settings file of that name in SettingsFolder(), matched without
    // regard to case. Outside the program folder it starts as a copy of the
    // program folder's file, when the program folder has one.
    static QString SettingsFile(const QString &name);
    // Tests give the program folder a folder of their own, so that tests
    // running side by side keep their settings files apart; an empty folder
    // gives back the executable's.
    static void SetProgramFolder(const QString &folder);

    // The toolkit ends the process itself, exit code 1, where its event
    // handling finds its X connection failed before the program's watch has
    // ended the loop; it warns first. A warning on the GUI thread with that
    // connection failed runs `work` there instead and ends the process with
    // exit code 0. The windows cannot be taken down from inside the toolkit's
    // event handling, so `work` finishes only what would outlive the process.
    // Empty: the toolkit's end goes ahead.
    void SetLastWorkBeforeToolkitEnd(std::function<void()> work);

    // Tests: the program's own watch acts on the loss of the X display only
    // `delayMs` after it saw it (0, as it starts: at once), so that whatever
    // else notices the loss comes first.
    static void DelayDisplayWatch(int delayMs);

    // Runs `work` on a thread of its own, so that the first windows are made
    // meanwhile; the application waits for it before it ends.
    void RunAhead(std::function<void()> work);

    // Handles events until `window` has been drawn on the screen once, or
    // `budgetMs` has gone by; the user's input waits for the event loop. False
    // when the window was not drawn in time.
    bool WaitUntilDrawn(QWidget *window, int budgetMs);
    // The same wait for any sign of a window being drawn.
    bool WaitUntil(const std::function<bool()> &drawn, int budgetMs);

    // Runs the event loop until Terminate; returns at once when Terminate came
    // before it (an ending signal during the start).
    int Run();
    // Ends the loop of Run (and any loop of a modal dialog running in it) once
    // control returns to it, without asking the windows to close. Outside Run
    // it raises Terminating, ends a box's loop that runs and leaves the next
    // Run to end at once.
    void Terminate();
    // True from a Terminate before Run until that Run: the program is on its
    // way out, and no box waits for an answer.
    bool EndingBeforeRun() const;

Q_SIGNALS:
    void Terminating();

private:
    static void OnMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);
    // Ends the process with the last work done, when the toolkit is about to
    // end it for a failed X connection.
    void EndBeforeTheToolkit();
    QWidget *TitledWindow() const;
    // Shows the exception being handled; only inside a catch.
    void ShowCaughtException();

    QPointer<QWidget> m_mainForm;
    // The title while there is no main window to carry it.
    QString m_title;
    QPointer<QWidget> m_lastActiveWindow;
    std::unique_ptr<EndingSignals> m_endingSignals;
    std::unique_ptr<DisplayWatch> m_displayWatch;
    bool m_running = false;
    bool m_terminatedBeforeRun = false;
    std::function<void()> m_lastWorkBeforeToolkitEnd;
    // Last, so that they are waited for before anything else goes.
    std::vector<std::future<void>> m_workAhead;
};

// The one application object, like the framework's global: set while a
// TApplication exists, null otherwise.
extern TApplication *Application;
