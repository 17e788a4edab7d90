#pragma once

#include "platform/GstHandles.h"

#include <QObject>

#include <functional>
#include <memory>

namespace capture {

// Takes every message posted on a bus and hands it to the GUI thread, whatever
// the thread that posted it. An optional observer sees the message first, on the
// posting thread, and may only note it (wake a waiter, set a flag).
// Messages still queued when the relay is destroyed are dropped; once it is
// destroyed neither handler runs, even while the bus's elements go on posting.
class BusRelay
{
public:
    using GuiHandler = std::function<void(GstMessage *)>;
    using StreamingObserver = std::function<void(GstMessage *)>;

    BusRelay(GstBus *bus, GuiHandler onGuiThread, StreamingObserver onPostingThread = {});
    ~BusRelay();

    BusRelay(const BusRelay &) = delete;
    BusRelay &operator=(const BusRelay &) = delete;

private:
    struct Route;
    static GstBusSyncReply Relay(GstBus *bus, GstMessage *message, gpointer route);

    GstBusPtr m_bus;
    std::unique_ptr<QObject> m_guiContext;
    Route *m_route; // the bus's while the handler is set
};

} // namespace capture
