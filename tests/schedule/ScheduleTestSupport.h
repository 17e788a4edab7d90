#pragma once

#include "app/Unit1.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/sysutils/SysUtils.h"
#include "platform/ui/views/ImageList.h"
#include "schedule/ScheduleUnit.h"

#include <QDateTime>
#include <QImage>
#include <QTimer>

#include <functional>

// The day the tests' clock runs on.
inline const QDate kToday(2026, 12, 12);

inline TDateTime At(const QDate &date, const QTime &time)
{
    return ToDateTime(QDateTime(date, time));
}

inline QDateTime Whole(const TDateTimePicker *picker)
{
    return FromDateTime(picker->DateTime());
}

inline void SetPicker(TDateTimePicker *picker, TDateTime value)
{
    picker->SetDate(value);
    picker->SetTime(value);
}

// The main window and the schedule dialog, made as the program makes them.
inline void CreateScheduleWindows()
{
    new TForm1;
    ScheduleForm = new TScheduleForm;
    ScheduleForm->FormCreate();
}

// Runs `act` on the dialog once the main window's modal showing is up.
inline void WhenScheduleShown(std::function<void()> act)
{
    QTimer::singleShot(0, ScheduleForm, std::move(act));
}

inline bool HasGlyph(const TSpeedButton *button, int image)
{
    const QPixmap glyph = Form1->ImageList6->GetBitmap(image);
    return button->icon().pixmap(glyph.size()).toImage().convertToFormat(QImage::Format_ARGB32)
           == glyph.toImage().convertToFormat(QImage::Format_ARGB32);
}
