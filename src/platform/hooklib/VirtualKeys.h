#pragma once

// Windows virtual-key codes on X: the code of a key symbol or of a key of the
// X keyboard, the name the system gives a code, and whether a key is down.
// Plain C++ and Xlib, shared by the program and the hook library.

#include <array>
#include <functional>

using Display = struct _XDisplay;

constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;

// The code of an X key symbol; 0 when no code belongs to it.
int VirtualKeyOfKeySym(unsigned long keySym);

// The English name of a code ("F9", "A", "Page Up", "Num 0"); empty for a
// code that no key gives.
const char *VirtualKeyName(int virtualKey);

// The X keyboard's key codes (8 to 255) as virtual-key codes, taken once from
// the server: the unshifted symbol, or the Num Lock symbol of a keypad key.
class KeyboardMap
{
public:
    KeyboardMap() = default;
    explicit KeyboardMap(Display *display);

    int VirtualKey(unsigned keyCode, bool numLockOn) const;
    // True for a key whose code depends on Num Lock.
    bool FollowsNumLock(unsigned keyCode) const;

private:
    std::array<unsigned long, 256> m_plain = {};
    std::array<unsigned long, 256> m_numLock = {};
};

// Whether the key of that code is down now, as the X server says; a key is up
// when there is no X display. GetKeyState's sign bit.
bool IsVirtualKeyDown(int virtualKey);

// Tests answer in place of the X server (empty: the server again).
using KeyStateSource = std::function<bool(int virtualKey)>;
void SetKeyStateSource(KeyStateSource source);
