#pragma once

#include <cstdint>

// The test camera and test microphone that PELORIN_TEST_DEVICES=1 adds to the
// device lists, so that capture can be tried and tested without hardware.
namespace TestDevices {

bool Enabled();

// Makes every test camera that is running now fail as an unplugged camera does:
// it reports a read error and ends its stream. Cameras started later work.
void FailRunningTestCameras();

// From now on every test camera, or every test microphone, stamps what it gives
// this much later than it took it, as a source whose clock has run ahead does;
// 0 ends it.
void RunTestCamerasAhead(std::int64_t nanoseconds);
void RunTestMicrophonesAhead(std::int64_t nanoseconds);

// Graphs started while this is on hand their buffers to the tees in lists of two,
// as some sources and payloaders deliver them.
void SendBufferLists(bool on);

} // namespace TestDevices
