#pragma once

#include <QString>

// Checks of media files with readers nobody here wrote: gst-discoverer-1.0, ffprobe
// decoding every frame, and a GStreamer pipeline decoding every frame and sample.
namespace MediaCheck {

struct Report
{
    bool readable = false;
    double duration = 0; // seconds
    int width = 0;
    int height = 0;
    double frameRate = 0;
    QString videoCodec;
    QString audioCodec; // empty: no sound track
    int audioRate = 0;     // samples a second (ffprobe)
    int audioChannels = 0; // (ffprobe)
    int videoFrames = 0;     // decoded (ffprobe, GStreamer)
    double audioSeconds = 0; // decoded sound (GStreamer)
    QString log;
};

Report Discover(const QString &path);
Report ProbeEveryFrame(const QString &path);
Report DecodeEveryFrame(const QString &path);

// Whether an AVI file ends with its whole index (a file cut short has none).
bool HasAviIndex(const QString &path);

// Runs a program with an argument list; true when it ended with status 0.
bool Run(const QString &program, const QStringList &arguments, QString *output = nullptr, int timeoutMs = 60000);

// Everything a program writes, standard error included.
QString AllOutput(const QString &program, const QStringList &arguments, int timeoutMs = 60000);

enum class Channels { Both, Left, Right };

// The loudest sample of the sound track (or of one of its channels) in dB by
// ffmpeg; −1000 for silence, 1000 when there is no sound to measure.
double LoudestSound(const QString &path, Channels channels = Channels::Both);

// Index of a line in a newline-separated list, −1 when absent.
int IndexOfLine(const QString &lines, const QString &line);

} // namespace MediaCheck
