#pragma once

#include "platform/GstHandles.h"

#include <QString>

#include <initializer_list>
#include <vector>

namespace capture {

// Initialises GStreamer once for the process.
void EnsureGstreamer();

bool HasElementFactory(const char *factory);

// A new element with its floating reference sunk; null (with a warning naming the
// factory) when the factory is not installed.
GstElementPtr MakeElement(const char *factory, const char *name = nullptr);

// Makes each element of the list; false as soon as one factory is missing.
bool MakeElements(std::initializer_list<std::pair<GstElementPtr *, const char *>> elements);

// Adds the elements to the bin (the bin takes its own reference) and links them in order.
bool AddAndLink(GstBin *bin, const std::vector<GstElement *> &chain);

// The pipeline's current running time, GST_CLOCK_TIME_NONE when it has no clock yet.
GstClockTime CurrentRunningTime(GstElement *pipeline);

QString FileUri(const QString &path);
QString ToQString(const gchar *text);

} // namespace capture
