/*
 * Turns a name=value request into a Simple MAPI message and sends it, and attaches the selected
 * file for the list's mail command. MailRequest holds the lines, MessageOf reads To, Subject, Body
 * and the numbered attachments from them, and SendMailMapi hands the result to MAPISendMail.
 */
#include "library/MailTo.h"

#include "app/Unit1.h"
#include "library/FileSelection.h"
#include "platform/shell/Mail.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ListView.h"

#include <QFileInfo>

qsizetype MailRequest::IndexOf(const QString &name) const
{
    // A name matches with its "=" and in any case, so "to=x" is found for "To" but "Tone=x" is
    // not; the first match wins.
    const QString prefix = name + QLatin1Char('=');
    for (qsizetype line = 0; line < m_lines.size(); ++line) {
        if (m_lines.at(line).startsWith(prefix, Qt::CaseInsensitive))
            return line;
    }
    return -1;
}

QString MailRequest::Value(const QString &name) const
{
    const qsizetype line = IndexOf(name);
    return line < 0 ? QString() : m_lines.at(line).mid(name.size() + 1);
}

void MailRequest::SetValue(const QString &name, const QString &value)
{
    const qsizetype line = IndexOf(name);
    if (value.isEmpty()) {
        if (line >= 0)
            m_lines.removeAt(line);
    } else if (line >= 0) {
        m_lines[line] = name + QLatin1Char('=') + value;
    } else {
        m_lines << name + QLatin1Char('=') + value;
    }
}

namespace {

QString ValueOrNull(const MailRequest &request, const QString &name)
{
    const QString value = request.Value(name);
    return value.isEmpty() ? QString() : value;
}

MapiMessage MessageOf(const MailRequest &request)
{
    MapiMessage message;
    const QString to = request.Value(QStringLiteral("To"));
    if (!to.isEmpty())
        message.lpRecips << MapiRecipDesc{MAPI_TO, to, QStringLiteral("SMTP:") + to};
    // Attachments are read from Attachment0 upward and stop at the first absent index, so a gap
    // drops every later one.
    for (int index = 0;; ++index) {
        const QString path = request.Value(QStringLiteral("Attachment%1").arg(index));
        if (path.isEmpty())
            break;
        MapiFileDesc file;
        file.lpszPathName = path;
        file.lpszFileName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        message.lpFiles << file;
    }
    message.lpszSubject = ValueOrNull(request, QStringLiteral("Subject"));
    message.lpszNoteText = ValueOrNull(request, QStringLiteral("Body"));
    return message;
}

} // namespace

unsigned long SendMailMapi(QWidget *window, const MailRequest &request)
{
    // MAPI_DIALOG is added only when a window is given, so MAPI shows its compose window only
    // then.
    const unsigned long flags = window ? MAPI_LOGON_UI | MAPI_NEW_SESSION | MAPI_DIALOG : MAPI_LOGON_UI | MAPI_NEW_SESSION;
    try {
        return MAPISendMail(window, MessageOf(request), flags);
    } catch (const Exception &) {
        MessageBox(QStringLiteral("Has not installed OutLook,or OutLook opened the mistake!"), QStringLiteral("Warning"),
                   MB_ICONEXCLAMATION);
        return 0;
    }
}

void TForm1::SpeedButton5Click()
{
    const std::optional<QString> name = SelectedFileName(*ListView1);
    if (!name || RefuseRecordingFile(*name))
        return;
    MailRequest request;
    // An empty value removes its line, so the message goes with no recipient and no body, only the
    // subject and the one attachment.
    request.SetValue(QStringLiteral("To"), QString());
    request.SetValue(QStringLiteral("Subject"), kMakerWebAddress);
    request.SetValue(QStringLiteral("Body"), QString());
    request.SetValue(QStringLiteral("Attachment0"), SaveFolderPath(*name));
    // The main window is passed, so the compose window is shown.
    SendMailMapi(Application->MainForm(), request);
}
