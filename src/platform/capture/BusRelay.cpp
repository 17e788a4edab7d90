#include "platform/capture/BusRelay.h"

#include <QMetaObject>

namespace capture {

struct BusRelay::Route
{
    QObject *guiContext;
    GuiHandler onGuiThread;
    StreamingObserver onPostingThread;
};

GstBusSyncReply BusRelay::Relay(GstBus *, GstMessage *message, gpointer routeData)
{
    const Route &route = *static_cast<const Route *>(routeData);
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
    auto *route = new Route{m_guiContext.get(), std::move(onGuiThread), std::move(onPostingThread)};
    gst_bus_set_sync_handler(m_bus.get(), &BusRelay::Relay, route,
                             [](gpointer data) { delete static_cast<Route *>(data); });
}

BusRelay::~BusRelay()
{
    gst_bus_set_sync_handler(m_bus.get(), nullptr, nullptr, nullptr);
}

} // namespace capture
