#pragma once

#include "platform/capture/MediaCheck.h"
#include "platform/capture/TVideoGrabber.h"
#include "SmallDisk.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <functional>

#include <time.h>


// Files this process holds open.
inline int OpenFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// The mean difference of two pictures of one size, per colour channel (0 to 255).
inline double MeanDifference(const QImage &a, const QImage &b)
{
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb one = a.pixel(x, y);
            const QRgb other = b.pixel(x, y);
            sum += qAbs(qRed(one) - qRed(other)) + qAbs(qGreen(one) - qGreen(other)) + qAbs(qBlue(one) - qBlue(other));
        }
    }
    return double(sum) / (3.0 * a.width() * a.height());
}

// The window's pixels as its screen has them.
inline QImage WindowOnScreen(QWidget &window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the window's pixels `shown` hold the snapshot file `frame` at
// `pictureInWindow`, apart from `covered`, where a widget lies over it: exactly
// at the snapshot's own size, and nearly when scaled.
inline bool ShowsSnapshot(const QImage &shown, const QString &frame, const QRect &pictureInWindow,
                          const QRect &covered)
{
    const QImage snapshot(frame);
    const QImage expected = snapshot.scaled(pictureInWindow.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    QImage uncovered = shown.copy(pictureInWindow);
    const QRect coveredInPicture = covered.translated(-pictureInWindow.topLeft());
    QPainter(&uncovered).drawImage(coveredInPicture.topLeft(), expected.copy(coveredInPicture));
    if (snapshot.size() == pictureInWindow.size())
        return uncovered == expected;
    const double difference = MeanDifference(uncovered, expected);
    if (difference >= 6)
        qWarning("the picture differs from the snapshot by %.1f on average", difference);
    return difference < 6;
}

// The test camera and microphone, MPEG-4 V2 with MP3, as the main window would set them.
inline void UseTestDevices(TVideoGrabber &grabber, bool withSound = true)
{
    grabber.SetVideoSource(vs_VideoCaptureDevice);
    grabber.SetVideoDevice(MediaCheck::IndexOfLine(grabber.VideoDevices(), QStringLiteral("Test Camera")));
    grabber.SetAudioDevice(MediaCheck::IndexOfLine(grabber.AudioDevices(), QStringLiteral("Test Microphone")));
    grabber.SetAudioInput(0);
    grabber.SetAudioRecording(withSound);
    grabber.SetVideoCompressor(MediaCheck::IndexOfLine(grabber.VideoCompressors(), QStringLiteral("Microsoft MPEG-4 V2")));
    grabber.SetAudioCompressor(MediaCheck::IndexOfLine(grabber.AudioCompressors(), QStringLiteral("MPEG Layer-3")));
    grabber.SetRecordingCanPause(true);
    grabber.SetCompressionMode(cm_CompressOnTheFly);
    grabber.SetCompressionType(ct_AudioVideo);
    grabber.SetHoldRecording(false);
    grabber.SetFrameRate(30);
}

// Lets the event loop run for the given time (recordings need real time to pass).
inline void RunFor(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(timer.hasExpired(milliseconds), milliseconds + 5000);
}

// The processor time this process takes while its event loop runs for a second.
inline double ProcessorSecondsOverASecond()
{
    const auto processorSeconds = [] {
        timespec used{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
        return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
    };
    const double before = processorSeconds();
    RunFor(1000);
    return processorSeconds() - before;
}

// The same once the work of a start just made is done: the less of two seconds.
inline double SettledProcessorSecondsOverASecond()
{
    const double first = ProcessorSecondsOverASecond();
    return std::min(first, ProcessorSecondsOverASecond());
}

// Records the file for the given time with the grabber as it is set.
inline bool RecordFor(TVideoGrabber &grabber, const QString &fileName, int milliseconds)
{
    grabber.SetRecordingFileName(fileName);
    if (!grabber.StartRecording())
        return false;
    RunFor(milliseconds);
    return grabber.StopRecording();
}

// Acts on the next modal dialog once it is up (from inside its own event loop).
inline void WithNextDialog(QObject *context, std::function<void(QDialog *)> act)
{
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start(10);
}

// The mean grey level (0..255) of a picture, or of a picture file.
inline double MeanGreyOf(const QImage &image)
{
    const QImage picture = image.convertToFormat(QImage::Format_Grayscale8);
    if (picture.isNull())
        return -1;
    double sum = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar *line = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x)
            sum += line[x];
    }
    return sum / (double(picture.width()) * picture.height());
}

inline double MeanGrey(const QString &path)
{
    return MeanGreyOf(QImage(path));
}

