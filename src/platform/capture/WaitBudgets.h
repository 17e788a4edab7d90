#pragma once

// How long the GUI thread may wait for GStreamer, each wait on its own; a wait that
// runs out ends as a failure of the operation, never as a longer freeze.
namespace capture {

// Start of the live graph: the first picture and the settled PLAYING state together.
inline constexpr int kCameraStartBudgetMs = 1900;
// A recording stopped at once: until every stream has brought its first buffer.
inline constexpr int kFirstBuffersBudgetMs = 1000;
// Stop: until the end of stream has gone through the branch and the file is finished.
inline constexpr int kFileEndBudgetMs = 1900;
// Taking a graph of devices down to NULL (a running preview, a level meter):
// past it the stop goes on on a thread of its own, and the caller goes on.
inline constexpr int kDeviceStopBudgetMs = 1900;
// The player: until it stands on the file's first picture.
inline constexpr int kPlayerOpenBudgetMs = 1900;
// GStreamer's start and the first list of devices, made on a thread of their own.
// Seconds rather than a frame time: the first start after an install or an
// update of GStreamer rebuilds its plugin registry, and a settings dialog that
// came up with empty device lists then would lose the camera the user chose.
inline constexpr int kDeviceListBudgetMs = 10000;
// The facts of one media file.
inline constexpr int kFileFactsBudgetMs = 1900;

} // namespace capture
