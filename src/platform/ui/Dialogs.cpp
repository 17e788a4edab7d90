#include "platform/ui/Dialogs.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QMessageBox>

namespace {

MessageBoxResponder &Responder()
{
    static MessageBoxResponder responder;
    return responder;
}

constexpr unsigned ButtonMask = 0x0F;
constexpr unsigned IconMask = 0xF0;

QMessageBox::StandardButtons ButtonsOf(unsigned flags)
{
    switch (flags & ButtonMask) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(unsigned flags)
{
    switch (flags & IconMask) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int AnswerOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDCANCEL;
    }
}

int ShowBox(const QString &text, const QString &caption, unsigned flags)
{
    // Escape and the close box press Cancel where there is one, else the one
    // button or No (Qt's choice of escape button).
    QMessageBox box(IconOf(flags), caption, text, ButtonsOf(flags), DialogOwner());
    return AnswerOf(box.exec());
}

int Ask(MessageBoxRequest::Kind kind, const QString &text, const QString &caption, unsigned flags)
{
    if (Responder())
        return Responder()(MessageBoxRequest{kind, text, caption, flags});
    // An ending signal during the start: nobody is to be waited for.
    if (Application && Application->EndingBeforeRun())
        return IDCANCEL;
    return ShowBox(text, caption, flags);
}

} // namespace

void SetMessageBoxResponder(MessageBoxResponder responder)
{
    Responder() = std::move(responder);
}

// The application's title is the main window's and changes with the
// recording clock; a box keeps the program's name instead.
void ShowMessage(const QString &text)
{
    Ask(MessageBoxRequest::Kind::Message, text, TApplication::ProgramName(), MB_OK);
}

int MessageBox(const QString &text, const QString &caption, unsigned flags)
{
    return Ask(MessageBoxRequest::Kind::Box, text, caption, flags);
}

void ShowErrorBox(const QString &text, const QString &caption)
{
    Ask(MessageBoxRequest::Kind::Error, text, caption, MB_OK | MB_ICONERROR);
}

QWidget *DialogOwner(QWidget *fallback)
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return fallback;
}
