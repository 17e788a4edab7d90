#pragma once

#include <Qt>

class QKeyEvent;

// The virtual-key code of a Qt key (keypad: the key came from the number
// pad); 0 when no code belongs to it.
int VirtualKeyOfQtKey(int qtKey, bool keypad);

// The virtual-key code of a key event: from its X key symbol when the window
// system gave one, else from its Qt key.
int VirtualKeyOfKeyEvent(const QKeyEvent &event);
