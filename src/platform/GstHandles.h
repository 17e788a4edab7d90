#pragma once

#include <gst/gst.h>

#include <memory>

// Owning handles for the GStreamer and GLib objects the platform layers keep.
// Every handle owns exactly one reference; floating references are sunk when an
// element is made (see MakeElement), so a bin holding the element adds its own.

struct GstObjectDeleter
{
    void operator()(gpointer object) const { Unref(object); }
    // For GLib's destroy notifications, which take over a reference.
    static void Unref(gpointer object) { gst_object_unref(object); }
};

struct GObjectDeleter
{
    void operator()(gpointer object) const { g_object_unref(object); }
};

struct GstMiniObjectDeleter
{
    void operator()(gpointer object) const { gst_mini_object_unref(GST_MINI_OBJECT_CAST(object)); }
};

struct GFreeDeleter
{
    void operator()(gpointer memory) const { g_free(memory); }
};

struct GErrorDeleter
{
    void operator()(GError *error) const { g_error_free(error); }
};

// A list that owns a reference to each of its objects.
struct GObjectListDeleter
{
    void operator()(GList *list) const { g_list_free_full(list, g_object_unref); }
};

template <typename T>
using GstObjectHandle = std::unique_ptr<T, GstObjectDeleter>;
template <typename T>
using GObjectHandle = std::unique_ptr<T, GObjectDeleter>;
template <typename T>
using GstMiniObjectHandle = std::unique_ptr<T, GstMiniObjectDeleter>;

using GstElementPtr = GstObjectHandle<GstElement>;
using GstPadPtr = GstObjectHandle<GstPad>;
using GstBusPtr = GstObjectHandle<GstBus>;
using GstClockPtr = GstObjectHandle<GstClock>;
using GstDevicePtr = GstObjectHandle<GstDevice>;
using GstDeviceMonitorPtr = GstObjectHandle<GstDeviceMonitor>;
using GstCapsPtr = GstMiniObjectHandle<GstCaps>;
using GstSamplePtr = GstMiniObjectHandle<GstSample>;
using GstMessagePtr = GstMiniObjectHandle<GstMessage>;
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;
using GObjectListPtr = std::unique_ptr<GList, GObjectListDeleter>;

// A new reference to an object already owned elsewhere.
template <typename T>
GstObjectHandle<T> RefObject(T *object)
{
    return GstObjectHandle<T>(object ? static_cast<T *>(gst_object_ref(object)) : nullptr);
}

template <typename T>
GstMiniObjectHandle<T> RefMiniObject(T *object)
{
    return GstMiniObjectHandle<T>(
        object ? reinterpret_cast<T *>(gst_mini_object_ref(GST_MINI_OBJECT_CAST(object))) : nullptr);
}
