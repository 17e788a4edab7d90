#pragma once

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>

// Clicks between the first two characters of the picker's section, where the
// user's pointer lands on it; false when the section is not on screen.
inline bool ClickIntoSection(QDateTimeEdit *picker, QDateTimeEdit::Section section)
{
    QLineEdit *text = picker->findChild<QLineEdit *>();
    if (!text)
        return false;
    const qsizetype start = text->text().indexOf(picker->sectionText(section));
    if (start < 0)
        return false;
    QPoint middle(0, text->height() / 2);
    while (middle.x() < text->width() && text->cursorPositionAt(middle) != start + 1)
        middle.rx()++;
    if (middle.x() == text->width())
        return false;
    QTest::mouseClick(text, Qt::LeftButton, {}, middle);
    return true;
}

// Empties the section with BackSpace, then types into another section when
// one is given; false when a section could not be reached or did not empty.
inline bool EmptySection(QDateTimeEdit *picker, QDateTimeEdit::Section emptied,
                         QDateTimeEdit::Section retyped = QDateTimeEdit::NoSection, const QString &typed = {})
{
    if (!ClickIntoSection(picker, emptied))
        return false;
    QTest::keyClick(picker, Qt::Key_Backspace);
    if (!picker->sectionText(emptied).isEmpty())
        return false;
    if (retyped == QDateTimeEdit::NoSection)
        return true;
    if (!ClickIntoSection(picker, retyped))
        return false;
    QTest::keyClicks(picker, typed);
    return true;
}
