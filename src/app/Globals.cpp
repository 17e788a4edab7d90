/*
 * Program-wide state shared by the main window's handlers: the recording in progress, the save
 * folder and name counters, sorting, close and start choices, hotkeys, and the recording clocks
 * kept as TDateTime values.
 */
#include "app/Unit1.h"

#include <QDir>

// Empty whenever no recording runs; the commands test for that.
QString CurrentRecordingFile;
// The built-in save folder: "Pelorin" in the user's home folder.
QString SaveFolder = QDir::homePath() + QStringLiteral("/Pelorin");
std::int32_t SnapshotCounter = 1;
std::int32_t VideoCounter = 1;
bool MainFormShown = false;
std::int32_t SortColumn = 0;
std::array<bool, 5> SortAscending = {};
bool RecordingPaused = false;
bool PlaySoundAfterCapture = false;
bool MinimizeToTrayOnClose = true;
bool ExitRequested = false;
bool AutoConnectOnStart = true;
std::int32_t RecordFrameRate = 20;
std::int32_t OutputFormatIndex = 0;
std::array<std::uint8_t, 99> HotKeyVK = {};
std::array<std::uint8_t, 99> HotKeyCAS = {};
std::int32_t HotKeyCount = 0;
bool HotkeysEnabled = true;
void *HookLibraryHandle = nullptr;
TCoolTrayIcon *TrayIcon = nullptr;
TDateTime RecordStartTime = 0;
TDateTime TitleClockStart = 0;
TDateTime PauseStartTime = 0;
