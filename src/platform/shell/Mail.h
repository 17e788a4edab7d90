#pragma once

#include <QList>
#include <QString>

class QWidget;

// Simple MAPI's message as the mail sender fills it. A null text is a field
// left out (no subject, no text), an empty one is not.
struct MapiRecipDesc
{
    unsigned long ulRecipClass = 0;
    QString lpszName;
    QString lpszAddress;
};

struct MapiFileDesc
{
    unsigned long ulReserved = 0;
    unsigned long flFlags = 0;
    long nPosition = -1;
    QString lpszPathName;
    QString lpszFileName;
};

struct MapiMessage
{
    QString lpszSubject;
    QString lpszNoteText;
    QList<MapiRecipDesc> lpRecips;
    QList<MapiFileDesc> lpFiles;
};

inline constexpr unsigned long MAPI_TO = 1;
inline constexpr unsigned long MAPI_LOGON_UI = 0x1;
inline constexpr unsigned long MAPI_NEW_SESSION = 0x2;
inline constexpr unsigned long MAPI_DIALOG = 0x8;
inline constexpr unsigned long SUCCESS_SUCCESS = 0;
// What the call gives when the system has no mail library.
inline constexpr unsigned long MAPI_E_USER_ABORT = 1;

// Hands the message to the desktop's mail program (xdg-email), which shows it
// for the user to address and send; the compose window is always shown, so the
// flags change nothing. Without xdg-email: MAPI_E_USER_ABORT and nothing else.
// xdg-email there but impossible to start raises Exception; one that ends with
// an error afterwards is told in a warning box with the first line of its errors.
unsigned long MAPISendMail(QWidget *window, const MapiMessage &message, unsigned long flags);

// The arguments MAPISendMail gives xdg-email for the message.
QStringList MailArguments(const MapiMessage &message);
