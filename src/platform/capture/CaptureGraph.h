#pragma once

#include "platform/capture/ColourControls.h"
#include "platform/GstHandles.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace capture {

class BusRelay;
class FrameStore;

// What the live graph is built from; a change in any of it needs a new graph.
// Devices are told apart by their identity (DeviceCatalog's keys): their list
// positions shift when another device comes or goes.
struct GraphSettings
{
    int videoDevice = -1;
    const void *videoKey = nullptr;
    QString streamCaps; // empty: whatever the camera gives
    bool withAudio = false;
    int audioDevice = -1;
    const void *audioKey = nullptr;
    int audioInput = -1;
    QString audioCaps;

    bool operator==(const GraphSettings &other) const
    {
        return videoKey == other.videoKey && streamCaps == other.streamCaps && withAudio == other.withAudio
            && audioKey == other.audioKey && audioInput == other.audioInput && audioCaps == other.audioCaps;
    }
};

// The running camera and microphone: each source ends in a tee that the preview
// (video) and a recording branch draw from. The preview hands every picture to a
// frame store. Sources that fail are reported once, on the GUI thread.
class CaptureGraph
{
public:
    struct Listener
    {
        std::function<void()> sourceFailed;                // GUI thread
        std::function<void()> sourceFailing;               // posting thread, at the failure
        std::function<void(GstMessage *)> otherErrorSeen; // posting thread
    };

    CaptureGraph(FrameStore &frames, Listener listener);
    ~CaptureGraph();

    CaptureGraph(const CaptureGraph &) = delete;
    CaptureGraph &operator=(const CaptureGraph &) = delete;

    // Builds and starts the graph and waits for its first picture.
    bool Start(const GraphSettings &settings, const ColourValues &colours, double volume, double panorama);

    const GraphSettings &Settings() const { return m_settings; }
    GstElement *Pipeline() const { return m_pipeline.get(); }
    GstElement *VideoTee() const { return m_videoTee.get(); }
    GstElement *AudioTee() const { return m_audioTee.get(); }
    GstElement *ColourBalance() const { return m_colourBalance.get(); }
    bool SourceFailed() const;

    void SetAudioLevel(double volume, double panorama);

private:
    bool BuildVideo(const GraphSettings &settings);
    bool BuildAudio(const GraphSettings &settings);
    bool IsFromSource(GstObject *origin) const;
    void ObserveOnPostingThread(GstMessage *message);
    void HandleOnGuiThread(GstMessage *message);

    FrameStore &m_frames;
    Listener m_listener;
    GraphSettings m_settings;
    GstElementPtr m_pipeline;
    GstElementPtr m_videoSource;
    GstElementPtr m_audioSource;
    GstElementPtr m_videoTee;
    GstElementPtr m_sink;
    GstElementPtr m_audioTee;
    GstElementPtr m_colourBalance;
    GstElementPtr m_volume;
    GstElementPtr m_panorama;
    mutable std::mutex m_failureMutex;
    bool m_sourceFailed = false;
    bool m_failureReported = false;
    std::unique_ptr<BusRelay> m_busRelay;
};

} // namespace capture
