/*
 * A Qt widget that shows a live camera picture or a played file and records it, built around a
 * capture graph, a frame store and a recording branch. Device, format, compressor, level and
 * dialog choices live in Private. WantedGraph turns them into GraphSettings when a preview or
 * recording starts, and the graph is rebuilt only when those settings differ. Frames arrive on a
 * streaming thread through the frame store's callback, which posts at most one pending repaint;
 * the GUI thread then puts the frame straight into an X11 window or paints it through Qt. Failures
 * raised on graph threads reach the GUI thread as queued calls tagged with a generation number, so
 * a call outliving its graph or recording is dropped.
 */
#include "platform/capture/TVideoGrabber.h"
#include "platform/capture/AudioFormats.h"
#include "platform/capture/CaptureDialogs.h"
#include "platform/capture/CaptureGraph.h"
#include "platform/capture/Compressors.h"
#include "platform/capture/DeviceCatalog.h"
#include "platform/capture/FrameStore.h"
#include "platform/capture/GstSupport.h"
#include "platform/capture/MediaFacts.h"
#include "platform/capture/MediaPlayer.h"
#include "platform/capture/PictureConverter.h"
#include "platform/capture/RecordBranch.h"
#include "platform/capture/SnapshotWriter.h"
#include "platform/capture/X11PictureOutput.h"
#include "platform/ui/Dialogs.h"

#include <QMap>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPair>
#include <QRegion>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

using namespace capture;

namespace {

// Full-scale input level: Volume divides by it, so 65535 gives 1.0 and 32768 about 0.5; an input
// with no stored level reads as this value.
const int FullLevel = 65535;

// Keeps an index only inside [0, count): IndexIn(3, 3) is -1, and with a count of zero every index
// gives -1.
int IndexIn(int index, int count)
{
    return index >= 0 && index < count ? index : -1;
}

// One name per line, the form in which every list of names is handed out.
QString Lines(const QStringList &items)
{
    return items.join(QLatin1Char('\n'));
}

QStringList CompressorNames(const std::vector<CompressorEntry> &entries)
{
    QStringList names;
    for (const CompressorEntry &entry : entries)
        names << entry.name;
    return names;
}

// Null for an index outside the list, including the -1 that IndexIn returns; StartRecording and
// ShowCompressorSettings treat null as no compressor chosen.
const CompressorEntry *EntryAt(const std::vector<CompressorEntry> &entries, int index)
{
    return index >= 0 && index < int(entries.size()) ? &entries[std::size_t(index)] : nullptr;
}

// Where a picture of `shown` size stands, centred in `area`.
QRect CentredIn(const QRect &area, QSize shown)
{
    // Example: area (0,0) 640x480 and shown 320x240 give a target whose top-left is (160,120).
    QRect target(QPoint(0, 0), shown);
    target.moveCenter(area.center());
    return target;
}

bool IsWindowsMediaName(const QString &fileName)
{
    // Case-insensitive, so "clip.WMV" counts too; the result decides RecordingPlan::windowsMedia.
    return fileName.endsWith(QLatin1String(".wmv"), Qt::CaseInsensitive);
}

} // namespace

// All state behind the widget; every public setter only stores here, and most choices take effect
// at the next graph start or recording.
struct TVideoGrabber::Private
{
    explicit Private(TVideoGrabber *owner);

    // Owning widget, used for signals, repaints and as the context object of every queued call.
    TVideoGrabber *q;

    // Raw index as set; VideoDevice() checks it against the current camera list, so a stale index
    // reads as -1.
    int videoDevice = 0;
    // The chosen sound device by its identity, so that it stays the one chosen
    // when another goes away; unset, the first in the list.
    std::optional<const void *> audioDeviceKey;
    // Chosen input per sound device, keyed by the device's identity; a device never set reads
    // input 0.
    QMap<quintptr, int> audioInputByDevice;
    // Level 0..FullLevel for each (device, input) pair; pairs never set read as FullLevel.
    QMap<QPair<quintptr, int>, int> levelByInput;
    // Stored unchecked; WantedGraph falls back to the default format when it is out of range.
    int audioFormat = DefaultAudioFormatIndex();
    int videoCompressor = 0;
    int audioCompressor = 0;
    bool audioRecording = false;
    // Kept within -32768..32767; Panorama maps it to -1..1.
    int balance = 0;
    // Never negative, since SetFrameRate clamps at 0; handed to the recording plan.
    double frameRate = 0;
    TVideoSource videoSource = vs_VideoCaptureDevice;
    bool recordingCanPause = false;
    TCompressionMode compressionMode = cm_CompressOnTheFly;
    TCompressionType compressionType = ct_AudioVideo;
    QString recordingFileName;
    bool holdRecording = false;
    QString playerFileName;
    bool autoStartPlayer = true;

    // Dialog choices, keyed by camera or compressor name rather than by list index.
    QMap<QString, int> streamFormatByCamera;
    QMap<QString, ColourValues> coloursByCamera;
    QMap<QString, int> tuningByCompressor;

    // Read on the streaming thread: frames post repaints only while the widget is shown.
    std::atomic<bool> shown{false};
    // Set by the streaming thread when it posts a repaint, cleared by the GUI thread before it
    // shows the frame.
    std::atomic<bool> repaintPending{false};
    FrameStore frames;
    PictureConverter converter;
    // Direct X11 output for the current native window; null while frames are painted through Qt.
    std::unique_ptr<X11PictureOutput> screen;
    // Last window an X11 output was tried on, so a window that fails is not tried again.
    WId screenWindowTried = 0;
    // Size of the last directly shown picture; a change forces one ordinary paint so the margins
    // are filled.
    QSize screenPictureSize;
    MediaPlayer player;
    std::unique_ptr<CaptureGraph> graph;
    std::unique_ptr<RecordBranch> recording;
    // Guards observedRecording between the GUI thread and the graph's posting thread.
    std::mutex observedRecordingMutex;
    // The running recording branch as seen from the posting thread; cleared under the mutex before
    // the branch is destroyed.
    RecordBranch *observedRecording = nullptr;
    // Byte count and place of the last finished recording, reported after the branch is gone.
    quint64 lastRecordingBytes = 0;
    QString lastRecordingPlace;
    // Raised by each StartRecording; a failure callback carrying an older number is ignored.
    unsigned recordingGeneration = 0;
    // Limits DeviceLost to one report per started graph; reset when a graph starts.
    bool deviceLostReported = false;
    // Raised by every StopGraph, and so by every StartGraph, which invalidates queued device-lost
    // calls for the old graph.
    unsigned graphGeneration = 0;
    // Connected once, on the first successful graph start, and then kept.
    QMetaObject::Connection removalWatch;
    // Mutable so that the const RememberSize can update them; they keep the last known size when
    // no frame is at hand.
    mutable int lastWidth = 0;
    mutable int lastHeight = 0;

    const void *AudioDeviceKey() const;
    int AudioInputIndex() const;
    QString CameraName() const;
    GraphSettings WantedGraph() const;
    double Volume() const;
    double Panorama() const;
    bool PreviewRunning() const;
    bool WriteLatestFrame(TFrameCaptureDest destination, const QString &path, SnapshotLife life);
    bool GraphRunsChosenCamera() const;
    bool StartGraph(const GraphSettings &settings);
    void StopGraph();
    void ReportDeviceLost();
    void OnSourceFailing();
    void OnDeviceRemoved(const void *deviceKey);
    void OnOtherError(GstMessage *message);
    void OnRecordingFailed(unsigned generation);
    void ShowLatestFrame();
    bool PutOnScreen();
    bool OpenScreenOutput();
    void UseOwnWindow();
    void ApplyAudioLevel();
    void RememberSize() const;
    int Tuning(const CompressorEntry &entry) const;
    bool ShowPictureControls();
    bool ShowStreamFormats();
    bool ShowCompressorSettings(const QString &title, const CompressorEntry *entry);
    std::vector<ColourControl> PictureControlsOfCamera();
};

TVideoGrabber::Private::Private(TVideoGrabber *owner)
    : q(owner),
      frames([this] {
          // Streaming thread: only post, only while the picture can be seen, and only
          // once until the GUI thread has caught up.
          if (shown && !repaintPending.exchange(true)) {
              // Queued to the widget, so ShowLatestFrame runs on the GUI thread.
              QMetaObject::invokeMethod(
                  q,
                  [this] {
                      // Cleared before showing, so a frame that arrives during ShowLatestFrame
                      // posts a new repaint instead of being missed.
                      repaintPending = false;
                      ShowLatestFrame();
                  },
                  Qt::QueuedConnection);
          }
      }),
      player(frames)
{
}

const void *TVideoGrabber::Private::AudioDeviceKey() const
{
    // With no choice made, whichever device is at index 0 in the catalog's current list.
    return audioDeviceKey.value_or(DeviceCatalog::Instance().AudioDeviceKey(0));
}

int TVideoGrabber::Private::AudioInputIndex() const
{
    return audioInputByDevice.value(quintptr(AudioDeviceKey()), 0);
}

QString TVideoGrabber::Private::CameraName() const
{
    return DeviceCatalog::Instance().VideoDeviceNames().value(q->VideoDevice());
}

double TVideoGrabber::Private::Volume() const
{
    // Example: a level of 16384 gives a volume of about 0.25.
    return double(q->AudioInputLevel()) / FullLevel;
}

double TVideoGrabber::Private::Panorama() const
{
    // -32768 maps to -1.0 and 32767 to just under 1.0; the clamp keeps the result in the range the
    // graph gets.
    return std::clamp(double(balance) / 32768.0, -1.0, 1.0);
}

// The graph the current choices call for; callers compare it with the running graph's settings to
// decide whether to restart.
GraphSettings TVideoGrabber::Private::WantedGraph() const
{
    DeviceCatalog &catalog = DeviceCatalog::Instance();
    GraphSettings settings;
    settings.videoDevice = q->VideoDevice();
    settings.videoKey = catalog.VideoDeviceKey(settings.videoDevice);
    const std::vector<StreamFormat> formats = catalog.StreamFormats(settings.videoDevice);
    // The format stored for this camera or the catalog's default, checked against this camera's
    // own list; out of range leaves streamCaps unset.
    const int format =
        IndexIn(streamFormatByCamera.value(CameraName(), catalog.DefaultStreamFormat(formats)), int(formats.size()));
    if (format >= 0)
        settings.streamCaps = formats[std::size_t(format)].capsText;
    settings.audioDevice = q->AudioDevice();
    const void *soundDevice = catalog.PresentAudioDevice(AudioDeviceKey());
    // Sound is wired only when recording sound was asked for and the chosen device is still
    // present.
    settings.withAudio = audioRecording && soundDevice != nullptr;
    if (settings.withAudio) {
        settings.audioKey = soundDevice;
        // With no input chosen the device records from its first one.
        settings.audioInput = std::max(q->AudioInput(), 0);
        const auto &audioFormats = AudioFormatList();
        const int chosen = IndexIn(audioFormat, int(audioFormats.size()));
        // An out-of-range stored format falls back to the default entry.
        settings.audioCaps = audioFormats[std::size_t(chosen >= 0 ? chosen : DefaultAudioFormatIndex())].CapsText();
    }
    return settings;
}

bool TVideoGrabber::Private::PreviewRunning() const
{
    // A graph whose source has failed counts as not running, so StartPreview and StartRecording
    // rebuild it.
    return graph && !graph->SourceFailed();
}

bool TVideoGrabber::Private::GraphRunsChosenCamera() const
{
    // A graph without a camera key never matches, even when the chosen camera has none either.
    return graph && graph->Settings().videoKey
        && graph->Settings().videoKey == DeviceCatalog::Instance().VideoDeviceKey(q->VideoDevice());
}

bool TVideoGrabber::Private::StartGraph(const GraphSettings &settings)
{
    // Only one pipeline feeds the frame store: any graph and the player are closed first; callers
    // end a running recording before this.
    StopGraph();
    player.Close();
    CaptureGraph::Listener listener;
    listener.sourceFailed = [this] { ReportDeviceLost(); };
    listener.sourceFailing = [this] { OnSourceFailing(); };
    listener.otherErrorSeen = [this](GstMessage *message) { OnOtherError(message); };
    // The listener callbacks come from the graph's threads and only queue work or touch the
    // guarded recording pointer.
    graph = std::make_unique<CaptureGraph>(frames, std::move(listener));
    DeviceCatalog &catalog = DeviceCatalog::Instance();
    if (!graph->Start(settings, coloursByCamera.value(CameraName()), Volume(), Panorama())) {
        // On failure no graph is kept, and the repaint shows black.
        graph.reset();
        q->update();
        return false;
    }
    deviceLostReported = false;
    // Called only after a successful start.
    PreloadRecordingPlugins();
    if (!removalWatch)
        removalWatch = QObject::connect(&catalog, &DeviceCatalog::DeviceRemoved, q,
                                        [this](const void *deviceKey) { OnDeviceRemoved(deviceKey); });
    // Records the picture size from whatever frame is in the store now.
    RememberSize();
    return true;
}

void TVideoGrabber::Private::StopGraph()
{
    // Queued device-lost calls that captured the old number do nothing after this.
    ++graphGeneration;
    graph.reset();
    q->update();
}

void TVideoGrabber::Private::ReportDeviceLost()
{
    // Several failure paths can report the same loss; only the first one per graph is raised.
    if (deviceLostReported)
        return;
    deviceLostReported = true;
    // Raised from an event of its own, so that a handler may stop the recording and
    // take the whole graph down (this call comes from inside the graph's bus relay).
    QMetaObject::invokeMethod(
        q,
        [this, generation = graphGeneration] {
            // The graph this call was queued for has since been stopped or replaced.
            if (generation != graphGeneration)
                return;
            // The file is finished before anyone is told: a handler may wait for the user.
            if (recording)
                recording->Finish();
            Q_EMIT q->DeviceLost();
        },
        Qt::QueuedConnection);
}

// Posting thread of the failing source: nothing after this moment is recorded,
// so sound and picture end together where the device was lost.
void TVideoGrabber::Private::OnSourceFailing()
{
    // The lock keeps StopRecording from destroying the branch while it is being ended here.
    std::lock_guard lock(observedRecordingMutex);
    if (observedRecording)
        observedRecording->EndHere();
}

void TVideoGrabber::Private::OnDeviceRemoved(const void *deviceKey)
{
    // Only the running graph's camera, or its sound device when the graph records sound, counts as
    // lost.
    if (!graph || !deviceKey)
        return;
    const GraphSettings &running = graph->Settings();
    if (deviceKey == running.videoKey || (running.withAudio && deviceKey == running.audioKey))
        ReportDeviceLost();
}

// Posting thread: the branch cuts itself off at once; the GUI thread ends it.
void TVideoGrabber::Private::OnOtherError(GstMessage *message)
{
    std::lock_guard lock(observedRecordingMutex);
    // Errors from elements outside the recording branch are left to other handlers.
    if (!observedRecording || !observedRecording->Contains(GST_MESSAGE_SRC(message)))
        return;
    GError *rawError = nullptr;
    gst_message_parse_error(message, &rawError, nullptr);
    // The wrapper takes the parsed error so its message can be read before it is released.
    GErrorPtr error(rawError);
    observedRecording->NoteError(ToQString(error ? error->message : nullptr));
}

void TVideoGrabber::Private::OnRecordingFailed(unsigned generation)
{
    // A failure queued for an earlier or already stopped recording is dropped.
    if (!recording || generation != recordingGeneration)
        return;
    // Read before StopRecording destroys the branch.
    const QString reason = recording->FailureReason();
    q->StopRecording();
    Q_EMIT q->RecordingFailed(reason);
}

void TVideoGrabber::Private::ShowLatestFrame()
{
    // Falls back to an immediate Qt paint whenever the direct path declines.
    if (!PutOnScreen())
        q->repaint();
}

// A frame put straight into the window, past the toolkit; false when it must be
// painted the usual way (no X11 window, or the margins around it change).
bool TVideoGrabber::Private::PutOnScreen()
{
    // No usable X11 output means the frame is painted through Qt.
    if (!OpenScreenOutput())
        return false;
    // A window the server does not show (minimised, say) is painted once it is
    // shown again; its frames meanwhile cost nothing.
    const QWindow *topLevel = q->window()->windowHandle();
    if (!topLevel || !topLevel->isExposed())
        return true;
    GstSamplePtr sample = frames.Latest();
    const QSize pictureSize = converter.ShownSize(sample.get(), q->size());
    // A new picture size goes through one Qt paint so the margins are redrawn; later frames of
    // that size go direct.
    if (pictureSize.isEmpty() || pictureSize != screenPictureSize) {
        screenPictureSize = pictureSize;
        return false;
    }
    qsizetype bytesPerLine = 0;
    // Fills bytesPerLine for the buffer it returns.
    uchar *pixels = screen->NextBuffer(pictureSize, bytesPerLine);
    // Both buffers still with the server: this frame is dropped.
    if (!pixels)
        return !screen->Failed();
    // A conversion failure falls back to a Qt paint of the same frame.
    if (!converter.WriteRgb32(sample.get(), pictureSize, pixels, bytesPerLine))
        return false;
    screen->Put(CentredIn(q->rect(), pictureSize).topLeft());
    return true;
}

bool TVideoGrabber::Private::OpenScreenOutput()
{
    // The output is reused while the widget keeps the same native window and the output has not
    // failed.
    if (screen && screen->Window() == q->internalWinId() && !screen->Failed())
        return true;
    screen.reset();
    // Direct output only at a device pixel ratio of 1 and when X11 shared-memory output is
    // available.
    if (!X11PictureOutput::Available() || q->devicePixelRatio() != 1)
        return false;
    // One try per window: one that cannot take shared memory is painted as usual.
    if (q->internalWinId() != 0 && q->internalWinId() == screenWindowTried)
        return false;
    // The attributes must be set before winId(), which creates the native window.
    UseOwnWindow();
    // Recorded before opening, so a failed open is not retried on this window.
    screenWindowTried = q->winId();
    screen = X11PictureOutput::Open(unsigned(screenWindowTried));
    return screen != nullptr;
}

// The picture gets an X window of its own. The toolkit gives the widgets beside
// it windows too, so those stacked over the picture stay over it.
void TVideoGrabber::Private::UseOwnWindow()
{
    // Keeps Qt from making native windows for all ancestors as well.
    q->setAttribute(Qt::WA_DontCreateNativeAncestors);
    q->setAttribute(Qt::WA_NativeWindow);
}

void TVideoGrabber::Private::ApplyAudioLevel()
{
    // Without a graph the values are only stored; the next StartGraph reads them through Volume
    // and Panorama.
    if (graph)
        graph->SetAudioLevel(Volume(), Panorama());
}

void TVideoGrabber::Private::RememberSize() const
{
    GstSamplePtr sample = frames.Latest();
    // Width and height come from the first structure of the latest frame's caps; with no frame the
    // previous values stay.
    GstCaps *caps = sample ? gst_sample_get_caps(sample.get()) : nullptr;
    if (!caps || gst_caps_get_size(caps) == 0)
        return;
    const GstStructure *structure = gst_caps_get_structure(caps, 0);
    // A missing field leaves the previous value as it was.
    gst_structure_get_int(structure, "width", &lastWidth);
    gst_structure_get_int(structure, "height", &lastHeight);
}

int TVideoGrabber::Private::Tuning(const CompressorEntry &entry) const
{
    // Stored value for this compressor name, else the entry's default, else 0 when the entry has
    // no tuning.
    return tuningByCompressor.value(entry.name, entry.tuning ? entry.tuning->defaultValue : 0);
}

TVideoGrabber::TVideoGrabber(QWidget *owner) : QWidget(owner), d(std::make_unique<Private>(this))
{
    // paintEvent covers every pixel, margins included, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TVideoGrabber::~TVideoGrabber()
{
    // The recording is finished before its graph goes, then the player is closed.
    StopRecording();
    d->StopGraph();
    d->player.Close();
}

void TVideoGrabber::StartDeviceListing()
{
    DeviceCatalog::StartListing();
}

void TVideoGrabber::showEvent(QShowEvent *event)
{
    // Set before Qt's own handling, so frames arriving from now on post repaints.
    d->shown = true;
    QWidget::showEvent(event);
}

void TVideoGrabber::hideEvent(QHideEvent *event)
{
    d->shown = false;
    QWidget::hideEvent(event);
}

QSize TVideoGrabber::sizeHint() const
{
    return {640, 480};
}

namespace {

// The window's own pixels under `target` when this painter draws straight into
// them, one to one and opaque; null otherwise.
uchar *SurfacePixels(QPainter &painter, const QRect &target, qsizetype &bytesPerLine)
{
    // Only a QImage paint device, such as a raster backing store, exposes its pixels.
    QPaintDevice *device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *surface = static_cast<QImage *>(device);
    const QTransform transform = painter.deviceTransform();
    // Every pixel written is opaque, so it is the same word in each of these.
    const bool wordsAsWritten = surface->format() == QImage::Format_RGB32 || surface->format() == QImage::Format_ARGB32
                             || surface->format() == QImage::Format_ARGB32_Premultiplied;
    // Scaling, rotation or shear would break the one-to-one pixel mapping.
    if (!wordsAsWritten || transform.type() > QTransform::TxTranslate)
        return nullptr;
    const QPoint offset(int(transform.dx()), int(transform.dy()));
    const QRect onSurface = target.translated(offset);
    // A fractional translation, or a target reaching outside the surface, is refused.
    if (QPointF(offset) != QPointF(transform.dx(), transform.dy()) || !surface->rect().contains(onSurface))
        return nullptr;
    bytesPerLine = surface->bytesPerLine();
    // Example: 2560 bytes per line and the target at (160,120) on the surface give bits + 120*2560
    // + 640.
    return surface->bits() + onSurface.y() * bytesPerLine + qsizetype(onSurface.x()) * 4;
}

} // namespace

void TVideoGrabber::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    GstSamplePtr sample = d->frames.Latest();
    const QSize shown = d->converter.ShownSize(sample.get(), size());
    // No frame, or no room for one: the whole widget is black.
    if (shown.isEmpty()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const QRect target = CentredIn(rect(), shown);
    // Everything outside the centred picture is painted black.
    const QRegion margins = QRegion(rect()).subtracted(QRegion(target));
    for (const QRect &margin : margins)
        painter.fillRect(margin, Qt::black);
    // Converting right into the window spares a copy of every frame; that is
    // only sound when the whole picture is to be painted.
    qsizetype bytesPerLine = 0;
    // Writing directly is used only when the repaint region covers the whole target; a partial
    // expose goes through a QImage.
    uchar *pixels = QRegion(target).subtracted(event->region()).isEmpty()
                      ? SurfacePixels(painter, target, bytesPerLine)
                      : nullptr;
    if (pixels && d->converter.WriteRgb32(sample.get(), shown, pixels, bytesPerLine))
        return;
    // Fallback: convert to an image and let the painter draw it; if that fails, the target is
    // black.
    const QImage picture = d->converter.ToImage(sample.get(), size());
    if (!picture.isNull())
        painter.drawImage(target, picture);
    else
        painter.fillRect(target, Qt::black);
}

// Devices and settings

QString TVideoGrabber::VideoDevices() const
{
    return Lines(DeviceCatalog::Instance().VideoDeviceNames());
}

int TVideoGrabber::VideoDevice() const
{
    // -1 when the stored index is not in the current camera list.
    return IndexIn(d->videoDevice, int(DeviceCatalog::Instance().VideoDeviceNames().size()));
}

void TVideoGrabber::SetVideoDevice(int index)
{
    d->videoDevice = index;
}

QString TVideoGrabber::AudioDevices() const
{
    return Lines(DeviceCatalog::Instance().AudioDeviceNames());
}

int TVideoGrabber::AudioDevice() const
{
    // Index of the chosen device's key in the catalog's current list.
    return DeviceCatalog::Instance().AudioDeviceIndex(d->AudioDeviceKey());
}

void TVideoGrabber::SetAudioDevice(int index)
{
    // Stores the key rather than the index, so the choice survives other devices coming and going.
    d->audioDeviceKey = DeviceCatalog::Instance().AudioDeviceKey(index);
    Q_EMIT AudioDeviceSelected();
}

bool TVideoGrabber::AudioDeviceLost() const
{
    const void *chosen = d->AudioDeviceKey();
    // True only when a device was chosen or defaulted but the catalog no longer has it.
    return chosen && !DeviceCatalog::Instance().PresentAudioDevice(chosen);
}

QString TVideoGrabber::AudioInputs() const
{
    return Lines(DeviceCatalog::Instance().AudioInputNames(AudioDevice()));
}

int TVideoGrabber::AudioInput() const
{
    // -1 when the stored input is outside this device's input list; WantedGraph then uses input 0.
    return IndexIn(d->AudioInputIndex(), int(DeviceCatalog::Instance().AudioInputNames(AudioDevice()).size()));
}

void TVideoGrabber::SetAudioInput(int index)
{
    // Stored unchecked for the current device; reading it back applies the range check.
    d->audioInputByDevice.insert(quintptr(d->AudioDeviceKey()), index);
}

QString TVideoGrabber::AudioFormats() const
{
    QStringList texts;
    for (const AudioFormatEntry &format : AudioFormatList())
        texts << format.Text();
    return Lines(texts);
}

int TVideoGrabber::AudioFormat() const
{
    return IndexIn(d->audioFormat, int(AudioFormatList().size()));
}

void TVideoGrabber::SetAudioFormat(int index)
{
    d->audioFormat = index;
}

QString TVideoGrabber::VideoCompressors() const
{
    return Lines(CompressorNames(VideoCompressorList()));
}

int TVideoGrabber::VideoCompressor() const
{
    return IndexIn(d->videoCompressor, int(VideoCompressorList().size()));
}

void TVideoGrabber::SetVideoCompressor(int index)
{
    d->videoCompressor = index;
}

QString TVideoGrabber::AudioCompressors() const
{
    return Lines(CompressorNames(AudioCompressorList()));
}

int TVideoGrabber::AudioCompressor() const
{
    return IndexIn(d->audioCompressor, int(AudioCompressorList().size()));
}

void TVideoGrabber::SetAudioCompressor(int index)
{
    d->audioCompressor = index;
}

bool TVideoGrabber::AudioRecording() const
{
    return d->audioRecording;
}

void TVideoGrabber::SetAudioRecording(bool on)
{
    d->audioRecording = on;
}

int TVideoGrabber::AudioInputLevel() const
{
    // Example: a device and input never set read 65535, full volume.
    return d->levelByInput.value({quintptr(d->AudioDeviceKey()), d->AudioInputIndex()}, FullLevel);
}

void TVideoGrabber::SetAudioInputLevel(int level)
{
    // Applied to a running graph at once.
    d->levelByInput.insert({quintptr(d->AudioDeviceKey()), d->AudioInputIndex()}, std::clamp(level, 0, FullLevel));
    d->ApplyAudioLevel();
}

int TVideoGrabber::AudioInputBalance() const
{
    return d->balance;
}

void TVideoGrabber::SetAudioInputBalance(int balance)
{
    // Applied to a running graph at once.
    d->balance = std::clamp(balance, -32768, 32767);
    d->ApplyAudioLevel();
}

double TVideoGrabber::FrameRate() const
{
    return d->frameRate;
}

void TVideoGrabber::SetFrameRate(double framesPerSecond)
{
    // Negative rates become 0.
    d->frameRate = std::max(framesPerSecond, 0.0);
}

TVideoSource TVideoGrabber::VideoSource() const
{
    return d->videoSource;
}

void TVideoGrabber::SetVideoSource(TVideoSource source)
{
    d->videoSource = source;
}

// Preview

bool TVideoGrabber::StartPreview()
{
    // Only a capture device can be previewed.
    if (d->videoSource != vs_VideoCaptureDevice)
        return false;
    const GraphSettings wanted = d->WantedGraph();
    // No camera at the stored index.
    if (wanted.videoDevice < 0)
        return false;
    // A running recording keeps its camera as it is.
    if (d->PreviewRunning() && (d->graph->Settings() == wanted || d->recording))
        return true;
    // Reached with a recording only when the running graph's source has failed, so the recording
    // ends before the graph is rebuilt.
    if (d->recording)
        StopRecording();
    return d->StartGraph(wanted);
}

void TVideoGrabber::StopPreview()
{
    // The recording is finished before its graph is taken down.
    StopRecording();
    d->StopGraph();
}

int TVideoGrabber::VideoWidth() const
{
    // Refreshed from the latest frame; without one, the last known width.
    d->RememberSize();
    return d->lastWidth;
}

int TVideoGrabber::VideoHeight() const
{
    d->RememberSize();
    return d->lastHeight;
}

// Recording

bool TVideoGrabber::RecordingCanPause() const
{
    return d->recordingCanPause;
}

void TVideoGrabber::SetRecordingCanPause(bool canPause)
{
    d->recordingCanPause = canPause;
}

TCompressionMode TVideoGrabber::CompressionMode() const
{
    return d->compressionMode;
}

void TVideoGrabber::SetCompressionMode(TCompressionMode mode)
{
    d->compressionMode = mode;
}

TCompressionType TVideoGrabber::CompressionType() const
{
    return d->compressionType;
}

void TVideoGrabber::SetCompressionType(TCompressionType type)
{
    d->compressionType = type;
}

QString TVideoGrabber::RecordingFileName() const
{
    return d->recordingFileName;
}

void TVideoGrabber::SetRecordingFileName(const QString &fileName)
{
    d->recordingFileName = fileName;
}

bool TVideoGrabber::HoldRecording() const
{
    return d->holdRecording;
}

void TVideoGrabber::SetHoldRecording(bool hold)
{
    // Only going from held to released acts on a running recording; setting hold otherwise affects
    // the next start, as startPaused.
    const bool released = d->holdRecording && !hold;
    d->holdRecording = hold;
    if (released && d->recording)
        d->recording->Resume();
}

bool TVideoGrabber::StartRecording()
{
    // One recording at a time, and only from a capture device to a named file.
    if (d->recording || d->recordingFileName.isEmpty() || d->videoSource != vs_VideoCaptureDevice)
        return false;
    RecordingPlan plan;
    plan.fileName = d->recordingFileName;
    plan.windowsMedia = IsWindowsMediaName(plan.fileName);
    plan.videoCompressor = EntryAt(VideoCompressorList(), VideoCompressor());
    plan.frameRate = d->frameRate;
    plan.startPaused = d->holdRecording;
    // Recording without the sound the user asked for would pass unnoticed.
    if (d->audioRecording && AudioDeviceLost())
        return false;
    const GraphSettings wanted = d->WantedGraph();
    if (wanted.withAudio) {
        plan.audioCompressor = EntryAt(AudioCompressorList(), AudioCompressor());
        // With sound, a non-".wmv" file needs a chosen audio compressor.
        if (!plan.audioCompressor && !plan.windowsMedia)
            return false;
        // A ".wmv" recording needs only to know that there is sound.
        if (!plan.audioCompressor)
            plan.audioCompressor = &WindowsMediaAudio();
        // Tuning from the compressor dialog, or the entry's default.
        plan.audioTuning = d->Tuning(*plan.audioCompressor);
    }
    // Outside ".wmv", a video compressor must be chosen.
    if (!plan.videoCompressor && !plan.windowsMedia)
        return false;
    if (plan.videoCompressor)
        plan.videoTuning = d->Tuning(*plan.videoCompressor);
    else
        plan.videoCompressor = &WindowsMediaVideo();

    const bool cameraWasRunning = d->PreviewRunning();
    // A running graph with matching settings is reused; otherwise the preview is restarted with
    // the settings the recording needs.
    if (!cameraWasRunning || d->graph->Settings() != wanted) {
        if (wanted.videoDevice < 0 || !d->StartGraph(wanted))
            return false;
    }
    // The number ties later failure callbacks to this recording.
    const unsigned generation = ++d->recordingGeneration;
    // The failure callback may run on any thread, so it only queues OnRecordingFailed with its
    // generation.
    d->recording = RecordBranch::Start(*d->graph, plan, [this, generation] {
        QMetaObject::invokeMethod(
            this, [this, generation] { d->OnRecordingFailed(generation); }, Qt::QueuedConnection);
    });
    if (!d->recording) {
        // A graph started only for this attempt is stopped again; an earlier preview keeps
        // running.
        if (!cameraWasRunning)
            d->StopGraph();
        return false;
    }
    // The count restarts for the new recording.
    d->lastRecordingBytes = 0;
    std::lock_guard lock(d->observedRecordingMutex);
    // Published under the lock, so the posting thread sees either no branch or a fully started
    // one.
    d->observedRecording = d->recording.get();
    return true;
}

bool TVideoGrabber::PauseRecording()
{
    // Refused unless pausing was allowed before.
    return d->recording && d->recordingCanPause && d->recording->Pause();
}

bool TVideoGrabber::ResumeRecording()
{
    return d->recording && d->recording->Resume();
}

bool TVideoGrabber::StopRecording()
{
    if (!d->recording)
        return false;
    // The file is finished before its size and final place are read.
    const bool whole = d->recording->Finish();
    d->lastRecordingBytes = d->recording->BytesWritten();
    d->lastRecordingPlace = d->recording->FinalPlace();
    {
        // Cleared under the lock before the branch is destroyed, so the posting thread never
        // reaches a freed branch.
        std::lock_guard lock(d->observedRecordingMutex);
        d->observedRecording = nullptr;
    }
    d->recording.reset();
    return whole;
}

quint32 TVideoGrabber::RecordingKBytesWrittenToDisk()
{
    // Live count while recording, else the last recording's; whole kilobytes, so 1535 bytes read
    // as 1.
    const quint64 bytes = d->recording ? d->recording->BytesWritten() : d->lastRecordingBytes;
    return quint32(bytes / 1024);
}

QString TVideoGrabber::RecordedFilePlace() const
{
    return d->lastRecordingPlace;
}

// Frames, player and facts

bool TVideoGrabber::CaptureFrameSyncTo(TFrameCaptureDest destination, const QString &path)
{
    return d->WriteLatestFrame(destination, path, SnapshotLife::Kept);
}

bool TVideoGrabber::CaptureFrameToTemporaryFile(TFrameCaptureDest destination, const QString &path)
{
    return d->WriteLatestFrame(destination, path, SnapshotLife::Temporary);
}

bool TVideoGrabber::Private::WriteLatestFrame(TFrameCaptureDest destination, const QString &path, SnapshotLife life)
{
    // A frame is written only while a preview runs or a file is open in the player.
    if (!PreviewRunning() && !player.IsOpen())
        return false;
    GstSamplePtr sample = frames.Latest();
    // JPEG only for fc_JpegFile; every other destination writes BMP.
    return WriteSnapshot(converter.ToImage(sample.get()),
                         destination == fc_JpegFile ? SnapshotFormat::Jpeg : SnapshotFormat::Bmp, path, life);
}

QString TVideoGrabber::PlayerFileName() const
{
    return d->playerFileName;
}

void TVideoGrabber::SetPlayerFileName(const QString &fileName)
{
    d->playerFileName = fileName;
}

bool TVideoGrabber::AutoStartPlayer() const
{
    return d->autoStartPlayer;
}

void TVideoGrabber::SetAutoStartPlayer(bool autoStart)
{
    d->autoStartPlayer = autoStart;
}

bool TVideoGrabber::OpenPlayer()
{
    // Refused while recording, since opening the player stops the graph the recording runs on.
    if (d->recording)
        return false;
    d->StopGraph();
    const bool opened = d->player.Open(d->playerFileName, d->autoStartPlayer);
    // Takes the size of whatever frame the player has already delivered.
    d->RememberSize();
    update();
    return opened;
}

void TVideoGrabber::ClosePlayer()
{
    d->player.Close();
    update();
}

bool TVideoGrabber::AVIInfo(const QString &path, qint64 &duration, qint64 &frameCount, int &videoWidth,
                            int &videoHeight, double &frameRate, int &bitRate, int &audioChannels,
                            int &audioSampleRate, int &audioBits, QString &videoCodec, QString &audioCodec)
{
    const std::optional<MediaFacts> read = ReadMediaFacts(path);
    // Every output is set, from a default MediaFacts when the file could not be read; the return
    // value tells which.
    const MediaFacts facts = read.value_or(MediaFacts{});
    duration = facts.duration;
    frameCount = facts.frameCount;
    videoWidth = facts.videoWidth;
    videoHeight = facts.videoHeight;
    frameRate = facts.frameRate;
    bitRate = facts.bitRate;
    audioChannels = facts.audioChannels;
    audioSampleRate = facts.audioSampleRate;
    audioBits = facts.audioBits;
    videoCodec = facts.videoCodec;
    audioCodec = facts.audioCodec;
    return read.has_value();
}

// Dialogs

std::vector<ColourControl> TVideoGrabber::Private::PictureControlsOfCamera()
{
    // A running graph on the chosen camera is asked directly.
    if (GraphRunsChosenCamera())
        return ReadColourControls(graph->ColourBalance());
    // Not running: ask a source opened for the question alone.
    GstElementPtr source = DeviceCatalog::Instance().MakeVideoSource(q->VideoDevice());
    if (!source)
        return {};
    // A camera without its own colour controls gets those of a fresh videobalance element.
    if (!HasOwnColourControls(source.get())) {
        GstElementPtr colourBalance = MakeElement("videobalance");
        return ReadColourControls(colourBalance.get());
    }
    // The source is moved to READY for the read and back to NULL before it is released.
    gst_element_set_state(source.get(), GST_STATE_READY);
    std::vector<ColourControl> controls = ReadColourControls(source.get());
    gst_element_set_state(source.get(), GST_STATE_NULL);
    return controls;
}

bool TVideoGrabber::Private::ShowPictureControls()
{
    if (q->VideoDevice() < 0)
        return false;
    const QString camera = CameraName();
    ColourValues values = coloursByCamera.value(camera);
    // Live preview only touches a running graph on the chosen camera.
    const auto preview = [this](const ColourValues &previewed) {
        if (GraphRunsChosenCamera())
            ApplyColourValues(graph->ColourBalance(), previewed);
    };
    // A cancelled dialog leaves the stored values unchanged.
    if (!RunPictureControlsDialog(DialogOwner(q->window()), camera, PictureControlsOfCamera(), preview, values))
        return false;
    // Stored under the camera's name and used at the next graph start.
    coloursByCamera.insert(camera, values);
    return true;
}

bool TVideoGrabber::Private::ShowStreamFormats()
{
    if (q->VideoDevice() < 0)
        return false;
    DeviceCatalog &catalog = DeviceCatalog::Instance();
    const QString camera = CameraName();
    const std::vector<StreamFormat> formats = catalog.StreamFormats(q->VideoDevice());
    QStringList texts;
    for (const StreamFormat &format : formats)
        texts << format.text;
    // Starts from the stored choice for this camera or the catalog's default.
    int selected = streamFormatByCamera.value(camera, catalog.DefaultStreamFormat(formats));
    if (!RunStreamFormatDialog(DialogOwner(q->window()), camera, texts, selected))
        return false;
    // A running graph is not restarted here; the choice is used at the next start that finds
    // different settings.
    streamFormatByCamera.insert(camera, selected);
    return true;
}

bool TVideoGrabber::Private::ShowCompressorSettings(const QString &title, const CompressorEntry *entry)
{
    if (!entry)
        return false;
    // The dialog starts from the stored or default tuning.
    int value = Tuning(*entry);
    if (!RunCompressorDialog(DialogOwner(q->window()), title, entry->name, entry->tuning, value))
        return false;
    // Kept under the compressor's name and read into the plan by the next StartRecording.
    tuningByCompressor.insert(entry->name, value);
    return true;
}

bool TVideoGrabber::ShowDialog(TDialog dialog)
{
    switch (dialog) {
    case dlg_VideoDevice:
        return d->ShowPictureControls();
    case dlg_StreamConfig:
        return d->ShowStreamFormats();
    case dlg_VideoCompressor:
        return d->ShowCompressorSettings(QStringLiteral("Video Compressor"),
                                         EntryAt(VideoCompressorList(), VideoCompressor()));
    case dlg_AudioCompressor:
        return d->ShowCompressorSettings(QStringLiteral("Audio Compressor"),
                                         EntryAt(AudioCompressorList(), AudioCompressor()));
    }
    // Any dialog value outside the four cases opens nothing.
    return false;
}
