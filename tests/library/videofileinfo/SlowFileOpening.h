#pragma once

// Makes every opening of a file by GStreamer in this process as slow as on a
// loaded machine, where the first opening loads the demuxers' and decoders'
// plugins and took over five seconds: while one of these lives, a file source
// that waits before its first read takes the place of the usual one. Its
// streaming thread waits, so a reader that gives up too soon sees no answer
// at all, as it would there.

#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <thread>

class SlowFileOpening
{
public:
    explicit SlowFileOpening(std::chrono::milliseconds wait)
    {
        gst_init(nullptr, nullptr);
        Wait() = wait;
        m_factory = Register();
        if (m_factory)
            gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(m_factory), GST_RANK_PRIMARY + 1);
    }
    ~SlowFileOpening()
    {
        if (m_factory) {
            gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(m_factory), GST_RANK_NONE);
            gst_object_unref(m_factory);
        }
        Wait() = std::chrono::milliseconds(0);
    }
    SlowFileOpening(const SlowFileOpening &) = delete;
    SlowFileOpening &operator=(const SlowFileOpening &) = delete;

    bool IsReady() const { return m_factory != nullptr; }

private:
    using Create = GstFlowReturn (*)(GstBaseSrc *, guint64, guint, GstBuffer **);
    static constexpr const char *kName = "pelorinslowfilesrc";

    static std::atomic<std::chrono::milliseconds> &Wait()
    {
        static std::atomic<std::chrono::milliseconds> wait{std::chrono::milliseconds(0)};
        return wait;
    }
    static Create &ParentCreate()
    {
        static Create create = nullptr;
        return create;
    }

    // The first read of each source waits; the rest is the file source's own.
    static GstFlowReturn CreateSlowly(GstBaseSrc *source, guint64 offset, guint size, GstBuffer **buffer)
    {
        if (!g_object_get_data(G_OBJECT(source), kName)) {
            g_object_set_data(G_OBJECT(source), kName, GINT_TO_POINTER(1));
            std::this_thread::sleep_for(Wait().load());
        }
        return ParentCreate()(source, offset, size, buffer);
    }

    static void ClassInit(gpointer klass, gpointer)
    {
        auto *base = reinterpret_cast<GstBaseSrcClass *>(klass);
        ParentCreate() = base->create;
        base->create = CreateSlowly;
        gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Slow file source", "Source/File",
                                              "A file source whose first read waits", "Pelorin tests");
    }

    // A subclass of the file source, made once for the process; its factory
    // (a new reference), or null when the file source is missing.
    static GstElementFactory *Register()
    {
        static const bool registered = [] {
            GstElementFactory *fileSource = gst_element_factory_find("filesrc");
            if (!fileSource)
                return false;
            GstPluginFeature *loaded = gst_plugin_feature_load(GST_PLUGIN_FEATURE(fileSource));
            gst_object_unref(fileSource);
            if (!loaded)
                return false;
            const GType parent = gst_element_factory_get_element_type(GST_ELEMENT_FACTORY(loaded));
            gst_object_unref(loaded);
            GTypeQuery query;
            g_type_query(parent, &query);
            GTypeInfo info{};
            info.class_size = guint16(query.class_size);
            info.class_init = ClassInit;
            info.instance_size = guint16(query.instance_size);
            const GType type = g_type_register_static(parent, "PelorinSlowFileSrc", &info, GTypeFlags(0));
            return gst_element_register(nullptr, kName, GST_RANK_NONE, type) == TRUE;
        }();
        return registered ? gst_element_factory_find(kName) : nullptr;
    }

    GstElementFactory *m_factory = nullptr;
};
