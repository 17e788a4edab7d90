/*
 * Reads a video's duration, picture size and, when asked, its first frame. GetVideoFileInfo and
 * ProbeVideoFrame both go through Probe, which asks an installed VideoFactsReader first and
 * otherwise the capture probe. ProbeVideoFile writes Probe's frame out as a BMP file.
 * GrabVideoFrame instead drives a TVideoGrabber widget parented to the caller's owner.
 * SetVideoFactsReader stores the reader in the StandIn slot keyed by VideoFactsStandIn.
 */
#include "library/videofileinfo/VideoFileInfo.h"
#include "platform/capture/TVideoGrabber.h"
#include "platform/capture/VideoProbe.h"
#include "platform/image/PictureFile.h"
#include "platform/shell/StandIn.h"

#include <QFile>

namespace {

struct VideoFactsStandIn { using Function = VideoFactsReader; };

// Short-lived capture components are widgets and cannot live on the folder
// scan's worker threads; the facts and the first frame come from the capture
// layer's probe instead, which opens the file once for both.
bool Probe(const QString &path, QImage *firstFrame, qint64 &duration, int &width, int &height)
{
    // A non-empty reader answers in place of the probe; an empty one falls through to the real
    // video.
    if (const VideoFactsReader &standIn = StandIn<VideoFactsStandIn>())
        return standIn(path, firstFrame, duration, width, height);
    // The frame is decoded only when the caller passed somewhere to put it.
    const std::optional<capture::VideoProbe> probe = capture::ProbeVideo(path, firstFrame != nullptr);
    // On failure, the outputs are set to zero rather than left holding the caller's old values.
    duration = probe ? probe->duration : 0;
    width = probe ? probe->width : 0;
    height = probe ? probe->height : 0;
    if (probe && firstFrame)
        *firstFrame = probe->firstFrame;
    return probe.has_value();
}

} // namespace

bool GetVideoFileInfo(const QString &path, qint64 &duration, int &width, int &height)
{
    return Probe(path, nullptr, duration, width, height);
}

bool GrabVideoFrame(QWidget *owner, const QString &videoPath, const QString &framePath, qint64 &duration,
                    qint64 &frameCount, int &width, int &height, QString &videoCodec, QString &audioCodec,
                    double &frameRate, int &bitRate, int &audioChannels, int &audioSampleRate, int &audioBits)
{
    TVideoGrabber grabber(owner);
    grabber.SetPlayerFileName(videoPath);
    grabber.SetAutoStartPlayer(false);
    grabber.OpenPlayer();
    // The frame is captured before the facts are read, and both are tried even when the first
    // fails; the player is closed only after both.
    const bool frameWritten = grabber.CaptureFrameSyncTo(fc_BmpFile, framePath);
    const bool factsRead = grabber.AVIInfo(videoPath, duration, frameCount, width, height, frameRate, bitRate,
                                           audioChannels, audioSampleRate, audioBits, videoCodec, audioCodec);
    grabber.ClosePlayer();
    return frameWritten && factsRead;
}

bool ProbeVideoFile(const QString &videoPath, const QString &framePath, qint64 &duration, int &width, int &height)
{
    QImage frame;
    if (!ProbeVideoFrame(videoPath, frame, duration, width, height))
        return false;
    const QByteArray bytes = WriteBmp(frame);
    QFile file(framePath);
    // A short write counts as failure, since the written length must equal the BMP's size.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool ProbeVideoFrame(const QString &videoPath, QImage &firstFrame, qint64 &duration, int &width, int &height)
{
    return Probe(videoPath, &firstFrame, duration, width, height);
}

void SetVideoFactsReader(VideoFactsReader reader)
{
    StandIn<VideoFactsStandIn>() = std::move(reader);
}
