#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QWidget;

// Reads the facts of a video file, opening it once; duration in 100-nanosecond
// units. True when the facts were read. Safe on any thread.
bool GetVideoFileInfo(const QString &path, qint64 &duration, int &width, int &height);

// Writes the video's first frame as a BMP file to framePath and reads all its facts.
// True only when both the frame was written and the facts were read.
bool GrabVideoFrame(QWidget *owner, const QString &videoPath, const QString &framePath, qint64 &duration,
                    qint64 &frameCount, int &width, int &height, QString &videoCodec, QString &audioCodec,
                    double &frameRate, int &bitRate, int &audioChannels, int &audioSampleRate, int &audioBits);

// The duration, picture size and first frame (as a BMP file at framePath) from
// one opening of the video; true only when all were read. Safe on any thread.
bool ProbeVideoFile(const QString &videoPath, const QString &framePath, qint64 &duration, int &width, int &height);
// The same with the first frame handed back as a picture instead of a file.
bool ProbeVideoFrame(const QString &videoPath, QImage &firstFrame, qint64 &duration, int &width, int &height);

// Tests install a reader in place of opening the videos (empty: the videos
// again); it answers GetVideoFileInfo (firstFrame null) and ProbeVideoFrame,
// on whatever thread they are asked.
using VideoFactsReader =
    std::function<bool(const QString &path, QImage *firstFrame, qint64 &duration, int &width, int &height)>;
void SetVideoFactsReader(VideoFactsReader reader);
