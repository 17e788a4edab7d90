#pragma once

#include <gst/gst.h>

#include <QMap>
#include <QString>

#include <vector>

namespace capture {

// One picture control of a camera (brightness, contrast, ...).
struct ColourControl
{
    QString label;
    int minimum;
    int maximum;
    int value;
};

using ColourValues = QMap<QString, int>; // by control label

// The controls of an element that implements GstColorBalance, none otherwise.
std::vector<ColourControl> ReadColourControls(GstElement *balance);
void ApplyColourValues(GstElement *balance, const ColourValues &values);

// The element that carries the picture controls for a source: the source itself when
// it has them, else null (the graph then puts a videobalance after it).
bool HasOwnColourControls(GstElement *source);

} // namespace capture
