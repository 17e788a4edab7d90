#include "platform/shell/PlaySound.h"
#include "platform/shell/StandIn.h"

#include "platform/capture/GstSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QUrl>

#include <gst/gst.h>

namespace {

struct SoundStandIn { using Function = SoundRecorder; };

void Beep()
{
    if (StandIn<SoundStandIn>())
        StandIn<SoundStandIn>()(QString());
    else
        QApplication::beep();
}

// The player owns itself: the bus watch takes it down at the end of the sound
// or at its first error. The watch runs on the GUI thread's main context, and
// a file found unplayable only once it is read still gives the beep.
gboolean OnPlayerMessage(GstBus *, GstMessage *message, gpointer data)
{
    auto *player = static_cast<GstElement *>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        Beep();
        [[fallthrough]];
    case GST_MESSAGE_EOS:
        gst_element_set_state(player, GST_STATE_NULL);
        return G_SOURCE_REMOVE;
    default:
        return G_SOURCE_CONTINUE;
    }
}

bool StartPlayer(const QString &path)
{
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return false;
    GstElementPtr made = capture::MakeElement("playbin");
    const GstElementPtr pictureSink = capture::MakeElement("fakesink");
    if (!made || !pictureSink)
        return false;
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    g_object_set(made.get(), "uri", uri.constData(), nullptr);
    // Pictures of a sound file (cover art) never open a window.
    g_object_set(made.get(), "video-sink", pictureSink.get(), nullptr);
    const GstBusPtr bus(gst_element_get_bus(made.get()));
    GstElement *player = made.release();
    gst_bus_add_watch_full(bus.get(), G_PRIORITY_DEFAULT, OnPlayerMessage, player, GstObjectDeleter::Unref);
    const bool started = gst_element_set_state(player, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    if (!started) {
        gst_element_set_state(player, GST_STATE_NULL);
        gst_bus_remove_watch(bus.get());
    }
    return started;
}

} // namespace

void PlaySoundFile(const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        Beep();
        return;
    }
    if (StandIn<SoundStandIn>()) {
        StandIn<SoundStandIn>()(path);
        return;
    }
    if (!StartPlayer(path))
        Beep();
}

void SetSoundRecorder(SoundRecorder recorder)
{
    StandIn<SoundStandIn>() = std::move(recorder);
}
