#include "platform/shell/Mail.h"

#include "platform/shell/Programs.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/sysutils/SysUtils.h"

#include <QStringList>

namespace {

const QString kMailProgram = QStringLiteral("xdg-email");
const QString kSmtpPrefix = QStringLiteral("SMTP:");

QString PlainAddress(const QString &address)
{
    return address.startsWith(kSmtpPrefix, Qt::CaseInsensitive) ? address.mid(kSmtpPrefix.size()) : address;
}

// The mail program runs on after the call; a message it could not make is
// told when it has ended, as a mail client tells of it itself.
void TellOfFailedMail(const ProgramEnd &end)
{
    if (!end.failed)
        return;
    const QString detail = end.firstErrorLine.isEmpty() ? end.reason : end.firstErrorLine;
    MessageBox(QStringLiteral("The mail program %1 could not open the message.\n\n%2").arg(kMailProgram, detail),
               QStringLiteral("Warning"), MB_ICONEXCLAMATION);
}

} // namespace

QStringList MailArguments(const MapiMessage &message)
{
    QStringList arguments{QStringLiteral("--utf8")};
    // Every value follows its option, so none is ever read as an option itself.
    for (const MapiRecipDesc &recipient : message.lpRecips)
        arguments << QStringLiteral("--to") << PlainAddress(recipient.lpszAddress);
    if (!message.lpszSubject.isNull())
        arguments << QStringLiteral("--subject") << message.lpszSubject;
    if (!message.lpszNoteText.isNull())
        arguments << QStringLiteral("--body") << message.lpszNoteText;
    for (const MapiFileDesc &file : message.lpFiles)
        arguments << QStringLiteral("--attach") << file.lpszPathName;
    return arguments;
}

unsigned long MAPISendMail(QWidget *, const MapiMessage &message, unsigned long)
{
    const QString program = FindProgram(kMailProgram);
    if (program.isEmpty())
        return MAPI_E_USER_ABORT;
    if (!StartWatchedProgram(program, MailArguments(message), TellOfFailedMail))
        throw Exception(QStringLiteral("Could not start %1").arg(program));
    return SUCCESS_SUCCESS;
}
