/*
 * Answers questions about a video file through a TVideoGrabber made for each call and gone when it
 * returns. GetVideoFileInfo reads the facts alone; GrabVideoFrame opens the file in the player,
 * writes its first frame and reads the facts. ProbeVideoFile is GrabVideoFrame with a grabber that
 * has no owner, keeping only the duration and picture size.
 */
#include "library/VideoFileInfo.h"
#include "platform/capture/TVideoGrabber.h"

bool GetVideoFileInfo(const QString &path, qint64 &duration, int &width, int &height)
{
    TVideoGrabber grabber;
    qint64 frameCount = 0;
    double frameRate = 0;
    int bitRate = 0, audioChannels = 0, audioSampleRate = 0, audioBits = 0;
    QString videoCodec, audioCodec;
    return grabber.AVIInfo(path, duration, frameCount, width, height, frameRate, bitRate, audioChannels,
                           audioSampleRate, audioBits, videoCodec, audioCodec);
}

bool GrabVideoFrame(QWidget *owner, const QString &videoPath, const QString &framePath, qint64 &duration,
                    qint64 &frameCount, int &width, int &height, QString &videoCodec, QString &audioCodec,
                    double &frameRate, int &bitRate, int &audioChannels, int &audioSampleRate, int &audioBits)
{
    TVideoGrabber grabber(owner);
    grabber.SetPlayerFileName(videoPath);
    grabber.SetAutoStartPlayer(false);
    grabber.OpenPlayer();
    // Both steps run whatever the other gives, so the out-parameters can hold facts even when
    // false is returned because no frame was written.
    const bool frameWritten = grabber.CaptureFrameSyncTo(fc_BmpFile, framePath);
    const bool factsRead = grabber.AVIInfo(videoPath, duration, frameCount, width, height, frameRate, bitRate,
                                           audioChannels, audioSampleRate, audioBits, videoCodec, audioCodec);
    grabber.ClosePlayer();
    return frameWritten && factsRead;
}

bool ProbeVideoFile(const QString &videoPath, const QString &framePath, qint64 &duration, int &width, int &height)
{
    qint64 frameCount = 0;
    double frameRate = 0;
    int bitRate = 0, audioChannels = 0, audioSampleRate = 0, audioBits = 0;
    QString videoCodec, audioCodec;
    // The component is freed before this returns, so it needs no owner to outlive it.
    return GrabVideoFrame(nullptr, videoPath, framePath, duration, frameCount, width, height, videoCodec, audioCodec,
                          frameRate, bitRate, audioChannels, audioSampleRate, audioBits);
}
