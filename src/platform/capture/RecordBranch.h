#pragma once

#include "platform/capture/GstHandles.h"
#include "platform/capture/RecordingTimeline.h"

#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace capture {

class CaptureGraph;
struct CompressorEntry;

struct RecordingPlan
{
    QString fileName;
    bool windowsMedia = false; // ASF with WMV 8 and WMA 8 instead of AVI
    const CompressorEntry *videoCompressor = nullptr;
    int videoTuning = 0;
    const CompressorEntry *audioCompressor = nullptr; // null: no sound track
    int audioTuning = 0;
    double frameRate = 0; // 0: as the camera gives
    bool startPaused = false;
};

// One recording: a bin (queue, rate, convert, encode, mux, file) joined to the
// running graph's tees while the preview goes on. Pauses are cut out by the
// timeline at the branch's entry; the file is finished by sending EOS into the
// branch alone and waiting for it at the file sink.
class RecordBranch
{
public:
    // Null when the file cannot be written or the branch cannot start; no file is left then.
    static std::unique_ptr<RecordBranch> Start(CaptureGraph &graph, const RecordingPlan &plan);
    ~RecordBranch();

    RecordBranch(const RecordBranch &) = delete;
    RecordBranch &operator=(const RecordBranch &) = delete;

    bool Pause();
    bool Resume();

    // Ends the file (index and header written) and takes the branch out of the graph.
    void Finish();

    quint64 BytesWritten();
    bool Contains(GstObject *object) const;
    void NoteError(); // any thread

    struct EntryPoint;
    friend struct EntryPoint;

private:
    explicit RecordBranch(CaptureGraph &graph);

    bool Build(const RecordingPlan &plan);
    GstPadPtr AddChain(const char *name, const std::vector<GstElement *> &chain, GstElement *muxer, bool audio);
    bool JoinTee(GstElement *tee, GstPad *entry);
    void ReleaseTeePads();
    void Abandon();
    void SendEosThroughTeePads();
    bool WaitForEndOfFile(int timeoutMs);
    void WaitForEveryStream(int timeoutMs);
    void OnStreamStarted();
    static GstPadProbeReturn OnFileSinkEvent(GstPad *pad, GstPadProbeInfo *info, gpointer branch);
    void OnEndOfFile();

    CaptureGraph &m_graph;
    QString m_fileName;
    GstElementPtr m_bin;
    GstElementPtr m_fileSink;
    GstPadPtr m_videoEntry;
    GstPadPtr m_audioEntry;
    RecordingTimeline m_timeline;
    std::vector<std::unique_ptr<EntryPoint>> m_entries;
    struct TeeLink
    {
        GstElementPtr tee;
        GstPadPtr teePad;
        GstPadPtr entry;
    };
    std::vector<TeeLink> m_links;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    std::size_t m_startedStreams = 0;
    bool m_endOfFile = false;
    bool m_failed = false;
    bool m_done = false;
    quint64 m_bytesWritten = 0;
};

} // namespace capture
