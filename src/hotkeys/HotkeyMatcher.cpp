#include "app/Unit1.h"

// Hotkeys. Each handler is bound now; what it does arrives with the hotkeys.

void TForm1::WMHookKey(TMessage &) {}
void TForm1::ToolButton14Click() {}
void TForm1::InstallHotkeyHook() {}
void TForm1::RemoveHotkeyHook() {}
