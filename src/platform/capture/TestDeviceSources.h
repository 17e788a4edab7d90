#pragma once

#include "platform/capture/GstSupport.h"

#include <QStringList>

namespace capture {

inline const QString TestCameraName = QStringLiteral("Test Camera");
inline const QString TestMicrophoneName = QStringLiteral("Test Microphone");

// A live moving test picture; fails on TestDevices::FailRunningTestCameras().
GstElementPtr MakeTestCameraSource();
GstElementPtr MakeTestMicrophoneSource(int input);
QStringList TestMicrophoneInputs();

// Where a source's buffers reach its tee: delivers them in lists of two after
// TestDevices::SendBufferLists(true), as some sources and payloaders do.
void BundleIntoListsWhenAsked(GstPad *pad);

} // namespace capture
