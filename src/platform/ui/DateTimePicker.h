#pragma once

#include "platform/ui/sysutils/SysUtils.h"

#include <QDateTimeEdit>

enum class TDateTimeKind { dtkDate, dtkTime };

// A date-time picker: it holds one whole date-time value and shows and edits
// only its own part of it, the date (short date format, drop-down calendar) or
// the time (hours, minutes and seconds with up-down arrows).
class TDateTimePicker : public QDateTimeEdit
{
    Q_OBJECT

public:
    TDateTimePicker(TDateTimeKind kind, QWidget *parent);

    TDateTimeKind Kind() const { return m_kind; }
    // The whole value, whichever part is shown.
    TDateTime DateTime() const { return m_value; }
    // Takes the date part of value and keeps the time part.
    void SetDate(TDateTime value);
    // Takes the time part of value and keeps the date part.
    void SetTime(TDateTime value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void fixup(QString &input) const override;

private:
    void SelectClickedSection();
    QDateTimeEdit::Sections EmptiedSections() const;
    void ShowValue();
    void TakeShownPart(const QDateTime &shown);

    TDateTimeKind m_kind;
    TDateTime m_value;
    bool m_showing = false;
};
