#pragma once

#include <QByteArray>

// A camera shutter: the two clicks of the curtain and a short winding whir,
// as a complete RIFF WAVE file (16-bit PCM, mono, 22050 Hz, about 0.4 s).
QByteArray shutterSoundWave();
