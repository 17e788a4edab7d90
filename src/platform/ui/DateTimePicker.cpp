#include "platform/ui/DateTimePicker.h"

#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>

namespace {

TDateTime DatePart(TDateTime value)
{
    return std::floor(value);
}

TDateTime TimePart(TDateTime value)
{
    return value - std::floor(value);
}

// A two-digit year would be read back in the wrong century.
QString WithFullYear(QString format)
{
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return format;
}

// The filled-in time with each emptied section back at its last value.
QTime KeepEmptied(QTime filled, QTime last, QDateTimeEdit::Sections emptied)
{
    const auto pick = [emptied](QDateTimeEdit::Section section, int filledPart, int lastPart) {
        return emptied & section ? lastPart : filledPart;
    };
    return QTime(pick(QDateTimeEdit::HourSection, filled.hour(), last.hour()),
                 pick(QDateTimeEdit::MinuteSection, filled.minute(), last.minute()),
                 pick(QDateTimeEdit::SecondSection, filled.second(), last.second()),
                 pick(QDateTimeEdit::MSecSection, filled.msec(), last.msec()));
}

} // namespace

TDateTimePicker::TDateTimePicker(TDateTimeKind kind, QWidget *parent)
    : QDateTimeEdit(parent), m_kind(kind), m_value(Now())
{
    // Shown as wall-clock time, so that a time inside a daylight-saving gap
    // still reads as set.
    setTimeSpec(Qt::UTC);
    if (kind == TDateTimeKind::dtkDate) {
        setDisplayFormat(WithFullYear(ShortDateFormat()));
        setCalendarPopup(true);
    } else {
        setDisplayFormat(LongTimeFormat());
        // An up-down time picker turns each section round (59 to 00 and back)
        // and leaves the others as they are.
        setWrapping(true);
    }
    ShowValue();
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &TDateTimePicker::TakeShownPart);
    lineEdit()->installEventFilter(this);
}

bool TDateTimePicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        SelectClickedSection();
    return QDateTimeEdit::eventFilter(watched, event);
}

// A click only puts the cursor into a section, where a typed digit would make
// the section too long and be refused: the whole section is selected instead,
// so that typing replaces it. A selection dragged by the user stays.
void TDateTimePicker::SelectClickedSection()
{
    if (!lineEdit()->hasSelectedText())
        setSelectedSection(currentSection());
}

// A section left empty would be read as nought, which puts a time set ahead
// into the past: it keeps the value it had before it was emptied.
void TDateTimePicker::fixup(QString &input) const
{
    const QDateTimeEdit::Sections emptied = EmptiedSections();
    QDateTimeEdit::fixup(input);
    int position = 0;
    if (!emptied || validate(input, position) != QValidator::Acceptable)
        return;
    const QDateTime filled = dateTimeFromText(input);
    const QTime kept = KeepEmptied(filled.time(), FromDateTime(m_value).time(), emptied);
    input = textFromDateTime(QDateTime(filled.date(), kept, Qt::UTC));
}

QDateTimeEdit::Sections TDateTimePicker::EmptiedSections() const
{
    QDateTimeEdit::Sections emptied;
    for (int index = 0; index < sectionCount(); ++index) {
        const QDateTimeEdit::Section section = sectionAt(index);
        if (sectionText(section).isEmpty())
            emptied |= section;
    }
    return emptied;
}

void TDateTimePicker::SetDate(TDateTime value)
{
    m_value = DatePart(value) + TimePart(m_value);
    ShowValue();
}

void TDateTimePicker::SetTime(TDateTime value)
{
    m_value = DatePart(m_value) + TimePart(value);
    ShowValue();
}

void TDateTimePicker::ShowValue()
{
    const QDateTime local = FromDateTime(m_value);
    m_showing = true;
    setDateTime(QDateTime(local.date(), local.time(), Qt::UTC));
    m_showing = false;
}

void TDateTimePicker::TakeShownPart(const QDateTime &shown)
{
    if (m_showing)
        return;
    const TDateTime shownValue = QDate(1899, 12, 30).daysTo(shown.date())
                                 + shown.time().msecsSinceStartOfDay() / 86400000.0;
    if (m_kind == TDateTimeKind::dtkDate)
        m_value = DatePart(shownValue) + TimePart(m_value);
    else
        m_value = DatePart(m_value) + TimePart(shownValue);
}
