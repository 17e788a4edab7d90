#pragma once

#include <QString>

#include <functional>

// Plays a sound file in the background and returns at once; a file that is
// missing or cannot be played gives the desktop's beep instead.
void PlaySoundFile(const QString &path);

// Tests install a recorder in place of the speakers (empty: the speakers again).
// It hears the file played, or an empty text for the beep.
using SoundRecorder = std::function<void(const QString &played)>;
void SetSoundRecorder(SoundRecorder recorder);
