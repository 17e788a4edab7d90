/*
 * Maps X key symbols and X key codes to virtual-key codes through one table built from
 * VIRTUAL_KEY_TABLE and searched row by row, and gives each code's name. IsVirtualKeyDown first
 * asks the test source when one is set. Otherwise it uses the program's own display, opened on
 * first use: it builds a KeyboardMap once from that display, then checks each pressed key code in
 * the server's keymap bitmap against the wanted code.
 */
#include "platform/hooklib/VirtualKeys.h"

#include "platform/hooklib/VirtualKeyTable.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct VirtualKeyRow
{
    int virtualKey;
    unsigned long keySym;
    const char *name;
};

// Each table entry becomes one row; the qtKey column is dropped here.
#define VIRTUAL_KEY(code, keySym, qtKey, name) VirtualKeyRow{code, keySym, name},
constexpr VirtualKeyRow kVirtualKeys[] = {VIRTUAL_KEY_TABLE};
#undef VIRTUAL_KEY

KeyStateSource &TestKeyStateSource()
{
    static KeyStateSource source;
    return source;
}

// The program's own connection for key states, opened at the first question.
// Once the server is gone its questions get no answer instead of ending the program.
Display *KeyStateDisplay()
{
    static Display *const display = [] {
        Display *opened = XOpenDisplay(nullptr);
        if (opened)
            XSetIOErrorExitHandler(opened, [](Display *, void *) {}, nullptr);
        return opened;
    }();
    return display;
}

} // namespace

int VirtualKeyOfKeySym(unsigned long keySym)
{
    // NoSymbol answers 0 without searching, so it can never match a table row.
    if (keySym == NoSymbol)
        return 0;
    // A linear search where the first matching row wins, so a symbol listed twice gives its
    // earlier code.
    for (const VirtualKeyRow &row : kVirtualKeys) {
        if (row.keySym == keySym)
            return row.virtualKey;
    }
    return 0;
}

const char *VirtualKeyName(int virtualKey)
{
    for (const VirtualKeyRow &row : kVirtualKeys) {
        if (row.virtualKey == virtualKey)
            return row.name;
    }
    return "";
}

KeyboardMap::KeyboardMap(Display *display)
{
    int firstKeyCode = 0;
    int lastKeyCode = 0;
    XDisplayKeycodes(display, &firstKeyCode, &lastKeyCode);
    int symbolsPerKey = 0;
    KeySym *symbols = XGetKeyboardMapping(display, static_cast<KeyCode>(firstKeyCode),
                                          lastKeyCode - firstKeyCode + 1, &symbolsPerKey);
    // With no mapping both arrays stay zero (NoSymbol), and every key then gives code 0.
    if (!symbols)
        return;
    // Key codes above 255 are skipped because they would overflow the 256-entry arrays; symbols is
    // indexed from firstKeyCode, with symbolsPerKey entries for each key.
    for (int keyCode = firstKeyCode; keyCode <= lastKeyCode && keyCode < 256; ++keyCode) {
        const KeySym *keySymbols = symbols + (keyCode - firstKeyCode) * symbolsPerKey;
        m_plain[keyCode] = symbolsPerKey > 0 ? keySymbols[0] : NoSymbol;
        // The second symbol is kept only when it is a keypad symbol; otherwise both arrays hold
        // the plain symbol, which is what FollowsNumLock compares.
        m_numLock[keyCode] = symbolsPerKey > 1 && IsKeypadKeySym(keySymbols[1]) ? keySymbols[1] : m_plain[keyCode];
    }
    XFree(symbols);
}

int KeyboardMap::VirtualKey(unsigned keyCode, bool numLockOn) const
{
    // Codes outside the arrays answer 0, as do codes the constructor left unset.
    if (keyCode >= m_plain.size())
        return 0;
    return VirtualKeyOfKeySym(numLockOn ? m_numLock[keyCode] : m_plain[keyCode]);
}

bool KeyboardMap::FollowsNumLock(unsigned keyCode) const
{
    return keyCode < m_plain.size() && m_plain[keyCode] != m_numLock[keyCode];
}

bool IsVirtualKeyDown(int virtualKey)
{
    // A non-empty test function answers instead of the server.
    if (const KeyStateSource &source = TestKeyStateSource())
        return source(virtualKey);
    Display *display = KeyStateDisplay();
    if (!display)
        return false;
    // Built on the first question that reaches the server, so the key mapping is read only once.
    static const KeyboardMap keyboard(display);
    char keys[32] = {};
    XQueryKeymap(display, keys);
    // X key codes start at 8; a pressed key sets bit keyCode % 8 of byte keyCode / 8, so key code
    // 38 is bit 6 of byte 4.
    for (unsigned keyCode = 8; keyCode < 256; ++keyCode) {
        const bool down = keys[keyCode / 8] & (1 << (keyCode % 8));
        // Num Lock is ignored here, so a keypad key reports the code of its plain symbol.
        if (down && keyboard.VirtualKey(keyCode, false) == virtualKey)
            return true;
    }
    return false;
}

void SetKeyStateSource(KeyStateSource source)
{
    // Passing an empty function makes the X server answer again.
    TestKeyStateSource() = std::move(source);
}
