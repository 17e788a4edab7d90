/*
 * Helpers shared by the capture code for starting GStreamer, making and linking elements, stopping
 * an element within a time limit, and turning paths and strings into Qt strings. The helpers that
 * look up or create factories, and FileUri, call EnsureGstreamer first, so their callers need not
 * initialise GStreamer beforehand.
 */
#include "platform/capture/GstSupport.h"
#include "platform/ui/sysutils/SysUtils.h"

#include <QDebug>
#include <QFileInfo>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace capture {

void EnsureGstreamer()
{
    static std::once_flag once;
    // call_once makes concurrent first callers block until gst_init has returned, so no caller
    // goes on while GStreamer is half initialised.
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

bool HasElementFactory(const char *factory)
{
    EnsureGstreamer();
    GstObjectHandle<GstElementFactory> found(gst_element_factory_find(factory));
    return found != nullptr;
}

GstElementPtr MakeElement(const char *factory, const char *name)
{
    EnsureGstreamer();
    GstElement *element = gst_element_factory_make(factory, name);
    if (!element) {
        qWarning("capture: the GStreamer element \"%s\" is not installed", factory);
        return nullptr;
    }
    // Sinking turns the floating reference into the one the handle owns; a bin that later adds the
    // element takes a reference of its own.
    return GstElementPtr(GST_ELEMENT(gst_object_ref_sink(element)));
}

bool MakeElements(std::initializer_list<std::pair<GstElementPtr *, const char *>> elements)
{
    // Elements made before a missing factory stay in their handles, and the caller drops them, as
    // MediaPlayer::Open does through Close.
    for (const auto &[handle, factory] : elements) {
        *handle = MakeElement(factory);
        if (!*handle)
            return false;
    }
    return true;
}

bool AddAndLink(GstBin *bin, const std::vector<GstElement *> &chain)
{
    // Every element is added before any link is tried, since a link needs both ends in the same
    // bin; on a failure, the elements already added stay in the bin.
    for (GstElement *element : chain) {
        if (!gst_bin_add(bin, element))
            return false;
    }
    GstElement *previous = nullptr;
    for (GstElement *element : chain) {
        if (previous && !gst_element_link(previous, element)) {
            qWarning("capture: cannot link %s to %s", GST_OBJECT_NAME(previous), GST_OBJECT_NAME(element));
            return false;
        }
        previous = element;
    }
    return true;
}

bool StopWithin(GstElement *element, int budgetMs)
{
    auto stopped = std::make_shared<std::promise<void>>();
    std::future<void> done = stopped->get_future();
    // The thread holds its own element reference and shares the promise, so a stop that outlasts
    // the budget still finds both alive after the caller has returned.
    std::thread([element = RefObject(element), stopped]() mutable {
        gst_element_set_state(element.get(), GST_STATE_NULL);
        // Let go before telling: a stop in time leaves the caller the last reference.
        element.reset();
        stopped->set_value();
    }).detach();
    return done.wait_for(std::chrono::milliseconds(budgetMs)) == std::future_status::ready;
}

GstClockTime CurrentRunningTime(GstElement *pipeline)
{
    GstClockPtr clock(gst_element_get_clock(pipeline));
    if (!clock)
        return GST_CLOCK_TIME_NONE;
    const GstClockTime now = gst_clock_get_time(clock.get());
    const GstClockTime base = gst_element_get_base_time(pipeline);
    // Clamped to 0 so that a clock reading earlier than the base time cannot wrap around the
    // unsigned type.
    return now > base ? now - base : 0;
}

QString FileUri(const QString &path)
{
    EnsureGstreamer();
    // The path is made absolute first; when no URI can be made, the error is freed by its handle
    // and an empty string is returned, which MediaPlayer::Open treats as a failed open.
    const QByteArray local = FileNameBytes(QFileInfo(path).absoluteFilePath());
    GError *rawError = nullptr;
    GCharPtr uri(gst_filename_to_uri(local.constData(), &rawError));
    GErrorPtr error(rawError);
    return uri ? QString::fromUtf8(uri.get()) : QString();
}

QString ToQString(const gchar *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace capture
