/*
 * Checks media files through outside readers and tells what each one found in a Report. Discover
 * parses the text that gst-discoverer-1.0 prints, using line-anchored regular expressions.
 * ProbeEveryFrame reads the JSON from ffprobe, which it has decode every frame. DecodeEveryFrame
 * builds a GStreamer pipeline: LinkDecodedPad hangs a converter and a fakesink on each stream the
 * decoder finds, and CountBuffer adds each decoded buffer to one DecodeCounts shared by all
 * branches. HasAviIndex walks the RIFF chunks itself, and LoudestSound parses the volume report of
 * ffmpeg.
 */
#include "platform/capture/MediaCheck.h"

#include <gst/gst.h>
#include <gst/audio/audio.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QtEndian>

#include <atomic>
#include <mutex>

namespace MediaCheck {
namespace {

// Turns "num/den" into a number, e.g. "30000/1001" gives about 29.97; anything without exactly two
// parts, or whose denominator reads as 0 (zero or not a number), gives 0.
double Fraction(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 2 || parts[1].toDouble() == 0)
        return 0;
    return parts[0].toDouble() / parts[1].toDouble();
}

QString Captured(const QString &text, const QString &pattern)
{
    const QRegularExpressionMatch match =
        QRegularExpression(pattern, QRegularExpression::MultilineOption).match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// One per pipeline, written by the handoff callbacks of every sink, which can run on different
// streaming threads: the frame count is atomic, and the double of seconds is only changed under
// the mutex.
struct DecodeCounts
{
    std::atomic<int> videoFrames{0};
    std::mutex mutex;
    double audioSeconds = 0;
};

// Any buffer whose pad has no caps, or caps not named audio/..., counts as one video frame. Sound
// is measured instead: bytes divided by bytes per frame gives whole sample frames, and dividing by
// the rate gives seconds. For example, 19200 bytes of 48 kHz 16-bit stereo (4 bytes a frame) is
// 4800 frames, or 0.1 s.
void CountBuffer(GstElement *, GstBuffer *buffer, GstPad *pad, gpointer data)
{
    auto *counts = static_cast<DecodeCounts *>(data);
    GstCaps *caps = gst_pad_get_current_caps(pad);
    const bool audio = caps && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
    if (!audio) {
        ++counts->videoFrames;
    } else {
        GstAudioInfo info;
        // The BPF check keeps caps that describe no raw layout from dividing by zero.
        if (gst_audio_info_from_caps(&info, caps) && GST_AUDIO_INFO_BPF(&info) > 0) {
            std::lock_guard lock(counts->mutex);
            counts->audioSeconds +=
                double(gst_buffer_get_size(buffer) / GST_AUDIO_INFO_BPF(&info)) / GST_AUDIO_INFO_RATE(&info);
        }
    }
    if (caps)
        gst_caps_unref(caps);
}

// Runs for each pad the decoder adds. It builds a converter-to-fakesink branch in the decoder's
// parent pipeline, and sync off lets the sinks take buffers as fast as they decode rather than in
// real time. The new elements must be synced to the parent's state, which is already PLAYING; left
// in NULL, they would refuse the data.
void LinkDecodedPad(GstElement *decoder, GstPad *pad, gpointer data)
{
    // gst_element_get_parent returns a new reference, which is dropped at the end.
    GstElement *pipeline = GST_ELEMENT(gst_element_get_parent(decoder));
    GstCaps *caps = gst_pad_get_current_caps(pad);
    const bool audio = caps && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/");
    if (caps)
        gst_caps_unref(caps);
    GstElement *convert = gst_element_factory_make(audio ? "audioconvert" : "videoconvert", nullptr);
    GstElement *sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "signal-handoffs", TRUE, "sync", FALSE, nullptr);
    g_signal_connect(sink, "handoff", G_CALLBACK(CountBuffer), data);
    gst_bin_add_many(GST_BIN(pipeline), convert, sink, nullptr);
    gst_element_link(convert, sink);
    gst_element_sync_state_with_parent(convert);
    gst_element_sync_state_with_parent(sink);
    GstPad *input = gst_element_get_static_pad(convert, "sink");
    gst_pad_link(pad, input);
    gst_object_unref(input);
    gst_object_unref(pipeline);
}

} // namespace

// The 12-byte RIFF header must carry "AVI " at offset 8; after it, chunks are skipped until idx1
// is found or the file runs out.
bool HasAviIndex(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(12).mid(8) != "AVI ")
        return false;
    // The top-level chunks after the RIFF header: a four-letter name, a
    // little-endian size, the data and a pad byte to an even length.
    while (!file.atEnd()) {
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return false;
        const quint32 size = qFromLittleEndian<quint32>(header.constData() + 4);
        // An idx1 counts only if it is non-empty and its whole declared size lies inside the file,
        // so a file cut off mid-index reads false.
        if (header.startsWith("idx1"))
            return size > 0 && file.pos() + size <= file.size();
        // An odd size adds its pad byte, e.g. a chunk of size 5 is passed over with 6 bytes.
        if (!file.seek(file.pos() + size + (size & 1)))
            return false;
    }
    return false;
}

// Standard output is read after the wait, so it is filled in even when the program timed out or
// failed. The result is true only when it finished within the timeout, exited normally and
// returned 0.
bool Run(const QString &program, const QStringList &arguments, QString *output, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(timeoutMs);
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The channels are merged so that standard error is kept; LoudestSound needs this because ffmpeg
// prints its filter report there. Neither the exit status nor the timeout affects the result.
QString AllOutput(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(timeoutMs);
    return QString::fromUtf8(process.readAll());
}

// For one channel, a pan filter first turns that channel into mono, so that Right gives
// "pan=mono|c0=c1,volumedetect". Then -vn drops the video and "-f null -" decodes without writing
// anything.
double LoudestSound(const QString &path, Channels channels)
{
    QString filter = QStringLiteral("volumedetect");
    if (channels != Channels::Both)
        filter.prepend(channels == Channels::Left ? QStringLiteral("pan=mono|c0=c0,") : QStringLiteral("pan=mono|c0=c1,"));
    const QString output = AllOutput(QStringLiteral("ffmpeg"),
                                     {QStringLiteral("-i"), path, QStringLiteral("-vn"), QStringLiteral("-af"), filter,
                                      QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("max_volume: (-?[0-9.]+|-inf) dB")).match(output);
    // No max_volume line (no sound stream, or ffmpeg failed) gives 1000; "-inf", digital silence,
    // gives -1000.
    if (!match.hasMatch())
        return 1000;
    return match.captured(1) == QLatin1String("-inf") ? -1000 : match.captured(1).toDouble();
}

// Matches whole lines exactly: "PCM\nMPEG Layer-3" with "MPEG Layer-3" gives 1, and a partial line
// gives -1.
int IndexOfLine(const QString &lines, const QString &line)
{
    return int(lines.split(QLatin1Char('\n')).indexOf(line));
}

// The exit status is ignored; error text or no output at all returns the report with readable
// still false. Only the first video and audio stream lines are read, and readable only needs a
// video line.
Report Discover(const QString &path)
{
    Report report;
    Run(QStringLiteral("gst-discoverer-1.0"), {path}, &report.log);
    if (report.log.contains(QLatin1String("An error was encountered")) || report.log.isEmpty())
        return report;
    const QStringList duration = Captured(report.log, QStringLiteral("^\\s*Duration: (\\S+)")).split(QLatin1Char(':'));
    // H:MM:SS.fraction, e.g. "0:01:02.5" gives 62.5 seconds; any other shape leaves the duration
    // at 0.
    if (duration.size() == 3)
        report.duration = duration[0].toDouble() * 3600 + duration[1].toDouble() * 60 + duration[2].toDouble();
    report.videoCodec = Captured(report.log, QStringLiteral("^\\s*video #\\d+: (.*)$"));
    report.audioCodec = Captured(report.log, QStringLiteral("^\\s*audio #\\d+: (.*)$"));
    report.width = Captured(report.log, QStringLiteral("^\\s*Width: (\\d+)")).toInt();
    report.height = Captured(report.log, QStringLiteral("^\\s*Height: (\\d+)")).toInt();
    report.frameRate = Fraction(Captured(report.log, QStringLiteral("^\\s*Frame rate: (\\S+)")));
    report.readable = !report.videoCodec.isEmpty();
    return report;
}

// -count_frames makes ffprobe decode the whole file to fill nb_read_frames, hence the 60 s wait.
// nb_read_frames, sample_rate and duration are read as strings, the way ffprobe's JSON writes
// them; width, height and channels are numbers. With several streams of a kind, the last one wins.
Report ProbeEveryFrame(const QString &path)
{
    Report report;
    QProcess process;
    process.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                   QStringLiteral("-show_entries"),
                   QStringLiteral("stream=codec_type,codec_name,width,height,nb_read_frames,r_frame_rate,"
                                  "sample_rate,channels:format=duration"),
                   QStringLiteral("-of"), QStringLiteral("json"), path});
    const bool finished = process.waitForFinished(60000);
    const QByteArray output = process.readAllStandardOutput();
    // At this log level ffprobe writes nothing to standard error but decode errors.
    const QString errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    report.log = errors.isEmpty() ? QString::fromUtf8(output) : errors;
    const bool clean = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
        && errors.isEmpty();
    const QJsonObject root = QJsonDocument::fromJson(output).object();
    for (const QJsonValue &value : root.value(QLatin1String("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        if (stream.value(QLatin1String("codec_type")).toString() == QLatin1String("video")) {
            report.videoCodec = stream.value(QLatin1String("codec_name")).toString();
            report.width = stream.value(QLatin1String("width")).toInt();
            report.height = stream.value(QLatin1String("height")).toInt();
            report.videoFrames = stream.value(QLatin1String("nb_read_frames")).toString().toInt();
            report.frameRate = Fraction(stream.value(QLatin1String("r_frame_rate")).toString());
        } else if (stream.value(QLatin1String("codec_type")).toString() == QLatin1String("audio")) {
            report.audioCodec = stream.value(QLatin1String("codec_name")).toString();
            report.audioRate = stream.value(QLatin1String("sample_rate")).toString().toInt();
            report.audioChannels = stream.value(QLatin1String("channels")).toInt();
        }
    }
    report.duration = root.value(QLatin1String("format")).toObject().value(QLatin1String("duration")).toString().toDouble();
    // Readable needs a clean run, a video stream and at least one decoded frame.
    report.readable = clean && !report.videoCodec.isEmpty() && report.videoFrames > 0;
    return report;
}

Report DecodeEveryFrame(const QString &path)
{
    // gst_init does nothing after its first call, so each call to this is fine.
    gst_init(nullptr, nullptr);
    Report report;
    DecodeCounts counts;
    GstElement *pipeline = gst_pipeline_new(nullptr);
    GstElement *decoder = gst_element_factory_make("uridecodebin", nullptr);
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    g_object_set(decoder, "uri", uri.constData(), nullptr);
    // Only the decoder is in the pipeline at first; the branches that count are added from
    // pad-added, once streams are known.
    g_signal_connect(decoder, "pad-added", G_CALLBACK(LinkDecodedPad), &counts);
    gst_bin_add(GST_BIN(pipeline), decoder);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *message =
        gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // Waits up to 60 s; only end-of-stream counts as readable, and a timeout leaves readable false
    // with an empty log.
    report.readable = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        report.log = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    // Going to NULL stops the streaming threads, so the counts are read only after no handoff can
    // still add to them.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    report.videoFrames = counts.videoFrames;
    report.audioSeconds = counts.audioSeconds;
    return report;
}

} // namespace MediaCheck
