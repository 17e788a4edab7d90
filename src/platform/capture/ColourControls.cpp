/*
 * Reads and writes the picture controls of any element that implements GstColorBalance, matching
 * each control by its channel label. The graph applies them either to the camera source itself or
 * to a videobalance placed after it.
 */
#include "platform/capture/ColourControls.h"

#include <gst/video/colorbalance.h>

namespace capture {

bool HasOwnColourControls(GstElement *source)
{
    return source && GST_IS_COLOR_BALANCE(source);
}

std::vector<ColourControl> ReadColourControls(GstElement *balance)
{
    std::vector<ColourControl> controls;
    if (!balance || !GST_IS_COLOR_BALANCE(balance))
        return controls;
    GstColorBalance *interface = GST_COLOR_BALANCE(balance);
    // The channel list belongs to the element and is not freed here; each channel becomes one
    // control with its range and current value.
    for (const GList *item = gst_color_balance_list_channels(interface); item; item = item->next) {
        auto *channel = GST_COLOR_BALANCE_CHANNEL(item->data);
        controls.push_back({QString::fromUtf8(channel->label), channel->min_value, channel->max_value,
                            gst_color_balance_get_value(interface, channel)});
    }
    return controls;
}

void ApplyColourValues(GstElement *balance, const ColourValues &values)
{
    if (!balance || !GST_IS_COLOR_BALANCE(balance) || values.isEmpty())
        return;
    GstColorBalance *interface = GST_COLOR_BALANCE(balance);
    for (const GList *item = gst_color_balance_list_channels(interface); item; item = item->next) {
        auto *channel = GST_COLOR_BALANCE_CHANNEL(item->data);
        // Channels whose label is not in values are left as they are. A stored value out of range
        // is clamped, so 300 on a 0 to 255 channel sets 255.
        const auto found = values.constFind(QString::fromUtf8(channel->label));
        if (found != values.constEnd())
            gst_color_balance_set_value(interface, channel, qBound(channel->min_value, *found, channel->max_value));
    }
}

} // namespace capture
