#pragma once

#include <QString>

class QWidget;

#include <functional>

// Message boxes of the program. Every box goes through here so that a test can
// install a responder that records the box and answers it.

// Buttons and icons, with the values the program passes.
enum MessageBoxFlags : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};

// Answers.
enum MessageBoxResult : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDYES = 6,
    IDNO = 7,
};

struct MessageBoxRequest
{
    enum class Kind { Message, Box, Error };
    Kind kind;
    QString text;
    QString caption;
    unsigned flags;
};

using MessageBoxResponder = std::function<int(const MessageBoxRequest &)>;

// Installs a responder in place of real boxes (empty: real boxes again).
void SetMessageBoxResponder(MessageBoxResponder responder);

// A plain box with the text and an OK button, titled with the application's title.
void ShowMessage(const QString &text);

// The application's MessageBox: text, caption, buttons and icon; returns the
// button pressed (IDCANCEL for Escape or the close box).
int MessageBox(const QString &text, const QString &caption, unsigned flags);

// The error box of the application object.
void ShowErrorBox(const QString &text, const QString &caption);

// The window a dialog opened now is opened from: the modal dialog in front,
// else the active window, else `fallback`. A dialog made its child opens
// above it, also above a dialog that stays on top, and takes the focus.
QWidget *DialogOwner(QWidget *fallback = nullptr);
