#pragma once

#include <QString>

class QWidget;

// Reads the facts of a video file through a capture component made for the question
// alone; duration in 100-nanosecond units. True when the facts were read.
bool GetVideoFileInfo(const QString &path, qint64 &duration, int &width, int &height);

// Writes the video's first frame as a BMP file to framePath and reads all its facts.
// True only when both the frame was written and the facts were read.
bool GrabVideoFrame(QWidget *owner, const QString &videoPath, const QString &framePath, qint64 &duration,
                    qint64 &frameCount, int &width, int &height, QString &videoCodec, QString &audioCodec,
                    double &frameRate, int &bitRate, int &audioChannels, int &audioSampleRate, int &audioBits);

// GrabVideoFrame keeping only the duration and picture size.
bool ProbeVideoFile(const QString &videoPath, const QString &framePath, qint64 &duration, int &width, int &height);
