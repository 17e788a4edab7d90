#pragma once

// What both capture benchmarks measure with: CPU time of this process and of a
// child, the gst-launch-1.0 pipeline that does the component's encode, and a
// wait that keeps the event loop running.

#include <QStringList>

#include <map>

class TVideoGrabber;

constexpr int RecordSeconds = 10;

double ProcessCpuSeconds();
// CPU seconds of each of this process's threads, by thread id and name.
std::map<QString, double> ThreadCpuSeconds();
// CPU seconds the program used, or a negative number when it failed.
double ChildCpuSeconds(const QStringList &arguments);
// gst-launch-1.0 doing what the component does for a recording, without the preview
// or, for comparison, with a preview branch that turns every frame into RGB.
QStringList ReferencePipeline(int seconds, const QString &file, bool withPreview = false);
void RunEvents(int milliseconds);

// Offscreen unless a platform is asked for, with the test camera and microphone.
void UseBenchEnvironment();
int IndexOfLine(const QString &lines, const QString &line);
// The test camera and microphone, MS MPEG-4 V2 with MP3, sound recorded.
void UseTestDevices(TVideoGrabber &grabber);
