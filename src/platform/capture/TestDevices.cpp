/*
 * Builds the live test camera and test microphone sources, and the switches tests use to disturb
 * them. The switches are process-wide atomics read by buffer probes on the sources' pads, so the
 * timing leads reach sources already running. The failure switch works differently: each camera
 * compares it with the generation it saw when it was made. The list switch is read only once, when
 * a pad is set up.
 */
#include "platform/capture/TestDevices.h"
#include "platform/capture/TestDeviceSources.h"

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <utility>

namespace {

// Bumped by FailRunningTestCameras. A camera fails once this differs from the value in its
// FailureWatch, so only cameras made before the bump fail.
std::atomic<unsigned> failureGeneration{0};
std::atomic<bool> buffersInLists{false};
std::atomic<std::int64_t> cameraLead{0};
std::atomic<std::int64_t> microphoneLead{0};

struct FailureWatch
{
    // failureGeneration as it stood when the camera was made.
    unsigned generation;
};

GstPadProbeReturn FailWhenAsked(GstPad *pad, GstPadProbeInfo *info, gpointer userData)
{
    const auto *watch = static_cast<const FailureWatch *>(userData);
    if (failureGeneration.load() == watch->generation)
        return GST_PAD_PROBE_OK;
    // The same two reports a camera gives when it is pulled out: a read error from
    // the source, then (through the returned flow error) the end of its stream.
    GstElement *source = GST_ELEMENT(GST_OBJECT_PARENT(pad));
    GST_ELEMENT_ERROR(source, RESOURCE, READ, ("Could not read from resource."), ("test camera failed on request"));
    // HANDLED hands the buffer to the probe, so it is freed here and the data is cleared. The
    // source's push then returns the error flow set below.
    gst_buffer_unref(GST_PAD_PROBE_INFO_BUFFER(info));
    GST_PAD_PROBE_INFO_DATA(info) = nullptr;
    GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_ERROR;
    return GST_PAD_PROBE_HANDLED;
}

// Adds the lead that the user data points to to every buffer's time.
GstPadProbeReturn StampAhead(GstPad *, GstPadProbeInfo *info, gpointer userData)
{
    // Read for each buffer, so a new lead reaches a running source at its next buffer.
    const std::int64_t lead = *static_cast<const std::atomic<std::int64_t> *>(userData);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (lead == 0 || !GST_BUFFER_PTS_IS_VALID(buffer))
        return GST_PAD_PROBE_OK;
    // The buffer may be shared, and making it writable can give a copy, which then replaces the
    // probe's data. Example: with a lead of 500 ms, a PTS of 2 s becomes 2.5 s.
    buffer = gst_buffer_make_writable(buffer);
    GST_BUFFER_PTS(buffer) += GstClockTime(lead);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

// Holds every other buffer back and pushes it with the next one as a list.
struct ListBundler
{
    // The buffer waiting for a partner. It is owned here and freed with the probe if no partner
    // comes.
    GstBuffer *held = nullptr;

    ~ListBundler()
    {
        if (held)
            gst_buffer_unref(held);
    }

    static GstPadProbeReturn Probe(GstPad *pad, GstPadProbeInfo *info, gpointer userData)
    {
        auto *self = static_cast<ListBundler *>(userData);
        GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        // The probe takes every buffer. The first is only kept and reported as flowing; the next
        // goes out with it in a two-item list. The list does not come back here, because this
        // probe watches buffers, not lists.
        GST_PAD_PROBE_INFO_DATA(info) = nullptr;
        if (!self->held) {
            self->held = buffer;
            GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_OK;
            return GST_PAD_PROBE_HANDLED;
        }
        GstBufferList *list = gst_buffer_list_new_sized(2);
        gst_buffer_list_add(list, std::exchange(self->held, nullptr));
        gst_buffer_list_add(list, buffer);
        // On a source pad the list is pushed downstream; on a sink pad it is chained into the
        // pad's own element.
        GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_PAD_IS_SRC(pad) ? gst_pad_push_list(pad, list)
                                                                   : gst_pad_chain_list(pad, list);
        return GST_PAD_PROBE_HANDLED;
    }
};

} // namespace

namespace TestDevices {

bool Enabled()
{
    // Only the exact value "1" turns the test devices on.
    return qEnvironmentVariable("PELORIN_TEST_DEVICES") == QLatin1String("1");
}

void FailRunningTestCameras()
{
    ++failureGeneration;
}

void RunTestCamerasAhead(std::int64_t nanoseconds)
{
    cameraLead = nanoseconds;
}

void RunTestMicrophonesAhead(std::int64_t nanoseconds)
{
    microphoneLead = nanoseconds;
}

void SendBufferLists(bool on)
{
    buffersInLists = on;
}

} // namespace TestDevices

namespace capture {

GstElementPtr MakeTestCameraSource()
{
    GstElementPtr source = MakeElement("videotestsrc");
    if (!source)
        return nullptr;
    g_object_set(source.get(), "is-live", TRUE, "horizontal-speed", 2, nullptr);
    GstPadPtr pad(gst_element_get_static_pad(source.get(), "src"));
    // Each camera gets its own FailureWatch, deleted when the probe goes. The lead probe points at
    // the shared atomic and needs no cleanup.
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, FailWhenAsked, new FailureWatch{failureGeneration.load()},
                      [](gpointer data) { delete static_cast<FailureWatch *>(data); });
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, StampAhead, &cameraLead, nullptr);
    return source;
}

GstElementPtr MakeTestMicrophoneSource(int input)
{
    GstElementPtr source = MakeElement("audiotestsrc");
    if (!source)
        return nullptr;
    // Input 0 is the test tone, input 1 silence.
    g_object_set(source.get(), "is-live", TRUE, "freq", 440.0, "volume", 0.5, nullptr);
    // Any input other than 1 gives the tone.
    if (input == 1)
        gst_util_set_object_arg(G_OBJECT(source.get()), "wave", "silence");
    GstPadPtr pad(gst_element_get_static_pad(source.get(), "src"));
    gst_pad_add_probe(pad.get(), GST_PAD_PROBE_TYPE_BUFFER, StampAhead, &microphoneLead, nullptr);
    return source;
}

void BundleIntoListsWhenAsked(GstPad *pad)
{
    // Read now, so only pads set up while lists are on bundle their buffers.
    if (!buffersInLists)
        return;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &ListBundler::Probe, new ListBundler,
                      [](gpointer data) { delete static_cast<ListBundler *>(data); });
}

QStringList TestMicrophoneInputs()
{
    return {QStringLiteral("Test Tone"), QStringLiteral("Silence")};
}

} // namespace capture
