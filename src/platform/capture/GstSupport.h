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

// Takes the element to NULL on a thread of its own and waits at most budgetMs
// for it. A state change cannot be broken off: one that takes longer (a sound
// server or device that does not answer) goes on there with a reference of its
// own, and false is returned; the element must then call nothing back that the
// caller is about to let go.
bool StopWithin(GstElement *element, int budgetMs);

// The pipeline's current running time, GST_CLOCK_TIME_NONE when it has no clock yet.
GstClockTime CurrentRunningTime(GstElement *pipeline);

QString FileUri(const QString &path);
QString ToQString(const gchar *text);

} // namespace capture
