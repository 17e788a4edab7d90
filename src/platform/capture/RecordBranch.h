#pragma once

#include "platform/GstHandles.h"
#include "platform/capture/RecordingTimeline.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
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
//
// A failure of the branch (a write error, or a disk about to be full) stays in
// it: from that moment nothing more enters the branch, so no error flows back to
// the live sources, and the failure listener is called once, on whatever thread
// saw it.
class RecordBranch
{
public:
    using FailureListener = std::function<void()>;

    // Null when the file cannot be written or the branch cannot start. The branch
    // only ever writes a file it creates itself: a file already there is refused
    // and left as it is.
    static std::unique_ptr<RecordBranch> Start(CaptureGraph &graph, const RecordingPlan &plan,
                                               FailureListener onFailure);
    ~RecordBranch();

    RecordBranch(const RecordBranch &) = delete;
    RecordBranch &operator=(const RecordBranch &) = delete;

    bool Pause();
    bool Resume();
    // Nothing from now on is recorded (any thread); Finish still ends the file.
    void EndHere();

    // Ends the file (index and header written) and takes the branch out of the graph.
    // True when the file is whole and playable; false when nothing usable was
    // recorded (the file is then removed) or the file could not be finished.
    bool Finish();

    quint64 BytesWritten();
    // Where the finished file is: its name, another path when it (or its folder)
    // was moved or renamed meanwhile, empty when it was deleted or nothing was kept.
    QString FinalPlace() const;
    bool Contains(GstObject *object) const;
    void NoteError(const QString &reason); // any thread
    QString FailureReason() const;

    struct EntryPoint;
    friend struct EntryPoint;

private:
    explicit RecordBranch(CaptureGraph &graph);

    bool Build(const RecordingPlan &plan);
    GstPadPtr AddChain(const char *name, const std::vector<GstElement *> &chain, GstElement *muxer, bool audio);
    bool CreateFile();
    void RemoveOwnFile();
    QString CurrentPlace() const;
    void CloseFile();
    bool JoinTee(GstElement *tee, GstPad *entry);
    void ReleaseTeePads();
    void Abandon();
    void SendEosThroughTeePads();
    bool SendEosIntoEntries();
    bool EndFile();
    bool WaitForEndOfFile();
    void WaitForEveryStream(int timeoutMs);
    bool EveryStreamStarted();
    void OnStreamStarted();
    static GstPadProbeReturn OnFileSinkData(GstPad *pad, GstPadProbeInfo *info, gpointer branch);
    void OnFileSinkEvent(GstEvent *event);
    void CountWritten(std::uint64_t bytes);
    void WatchFreeSpace(std::uint64_t bufferCount);
    void OnEndOfFile();
    void Fail(const QString &reason);

    CaptureGraph &m_graph;
    QString m_fileName;
    QByteArray m_folder;
    bool m_createdFile = false;
    int m_descriptor = -1;
    QString m_place;
    FailureListener m_onFailure;
    std::atomic<bool> m_cutOff{false};
    std::atomic<bool> m_ended{false};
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
        gulong idleProbe = 0;
    };
    std::vector<TeeLink> m_links;
    mutable std::mutex m_mutex;
    std::condition_variable m_finished;
    std::size_t m_startedStreams = 0;
    bool m_endOfFile = false;
    std::size_t m_errorCount = 0;
    QString m_failureReason;
    // Streaming thread of the file sink only: buffers handed to it, and where the
    // next one goes in the file (muxers seek back to rewrite their headers).
    std::uint64_t m_bufferCount = 0;
    std::uint64_t m_writeOffset = 0;
    std::uint64_t m_spaceCheckedAt = 0;
    std::atomic<std::uint64_t> m_fileEnd{0};
    bool m_done = false;
    bool m_whole = false;
    quint64 m_bytesWritten = 0;
};

} // namespace capture
