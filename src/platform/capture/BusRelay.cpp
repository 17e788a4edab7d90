#include "platform/capture/BusRelay.h"

#include <QMetaObject>

#include <mutex>

namespace capture {

struct BusRelay::Route
{
    Route(QObject *context, GuiHandler onGui, StreamingObserver onPosting)
        : guiContext(context), onGuiThread(std::move(onGui)), onPostingThread(std::move(onPosting))
    {
    }

    QObject *guiContext;
    GuiHandler onGuiThread;
    StreamingObserver onPostingThread;
    std::mutex mutex; // held while a message is handed on
    bool open = true;
};

GstBusSyncReply BusRelay::Relay(GstBus *, GstMessage *message, gpointer routeData)
{
    Route &route = *static_cast<Route *>(routeData);
    std::lock_guard lock(route.mutex);
    if (!route.open) {
        gst_message_unref(message);
        return GST_BUS_DROP;
    }
    if (route.onPostingThread)
        route.onPostingThread(message);
    // Returning GST_BUS_DROP hands the bus's reference to this handler: the GUI
    // thread's call takes it over, and drops it when it has run or is discarded.
    std::shared_ptr<GstMessage> held(message, [](GstMessage *m) { gst_message_unref(m); });
    QMetaObject::invokeMethod(
        route.guiContext, [handler = route.onGuiThread, held] { handler(held.get()); }, Qt::QueuedConnection);
    return GST_BUS_DROP;
}

BusRelay::BusRelay(GstBus *bus, GuiHandler onGuiThread, StreamingObserver onPostingThread)
    : m_bus(RefObject(bus)), m_guiContext(std::make_unique<QObject>())
{
    m_route = new Route(m_guiContext.get(), std::move(onGuiThread), std::move(onPostingThread));
    gst_bus_set_sync_handler(m_bus.get(), &BusRelay::Relay, m_route,
                             [](gpointer data) { delete static_cast<Route *>(data); });
}

BusRelay::~BusRelay()
{
    // Closed first: a message being handed on is waited for here, and the bus
    // may call the handler a last time after it has been taken away.
    {
        std::lock_guard lock(m_route->mutex);
        m_route->open = false;
    }
    gst_bus_set_sync_handler(m_bus.get(), nullptr, nullptr, nullptr);
}

} // namespace capture
