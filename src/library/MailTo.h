#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// A message to hand to the mail program: lines of name=value ("To",
// "Subject", "Body", "Attachment0", "Attachment1", ...). An empty value is the
// same as an absent line.
class MailRequest
{
public:
    QString Value(const QString &name) const;
    // An empty value removes the line.
    void SetValue(const QString &name, const QString &value);

    const QStringList &Lines() const { return m_lines; }

private:
    qsizetype IndexOf(const QString &name) const;

    QStringList m_lines;
};

// Sends the request through Simple MAPI with the mail program's compose window
// (window set) or without it (null). Returns MAPI's result, 0 after a failure
// of the call itself, which is shown in a warning box.
unsigned long SendMailMapi(QWidget *window, const MailRequest &request);

// The maker's web address: the subject of "Mail to...".
inline const QString kMakerWebAddress = QStringLiteral("www.quenvar.com");
