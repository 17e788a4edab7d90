#include "app/Unit1.h"

#include "app/CommandSupport.h"
#include "hotkeys/KeyOptionUnit.h"
#include "platform/hooklib/DynamicLibrary.h"
#include "platform/hooklib/VirtualKeys.h"
#include "platform/ui/Application.h"

#include <QFile>
#include <QToolButton>

#include <algorithm>

namespace {

const QString kHookLibraryName = QStringLiteral("libqHook.so");
constexpr std::int64_t kKeyReleasedFlag = std::int64_t{1} << 31;
// ToolButton1's image while a camera is connected (its Disconnect image).
constexpr int kDisconnectImage = 7;

using HookProcedure = void (*)();
using SetListProcedure = void (*)(std::uint8_t *keys, std::uint8_t *masks, std::int32_t count);

template <class Procedure>
Procedure HookEntry(void *library, const char *name)
{
    return reinterpret_cast<Procedure>(LibraryProcedure(library, name));
}

// Found in the program folder by its full path: a bare name would depend on
// who asks the system to load it (a sanitizer's loader ignores the program's
// run path).
void *LoadHookLibrary()
{
    return LoadLibraryFile(QFile::encodeName(TApplication::ProgramFolder() + u'/' + kHookLibraryName).constData());
}

// The slots that are matched and handed to the library: never more than the
// table holds.
std::int32_t ListedSlotCount()
{
    return std::min(HotKeyCount, kHotKeySlotCount);
}

int ModifierMask()
{
    return (IsVirtualKeyDown(VK_CONTROL) ? 1 : 0) + (IsVirtualKeyDown(VK_MENU) ? 2 : 0)
           + (IsVirtualKeyDown(VK_SHIFT) ? 4 : 0);
}

bool CameraConnected(const TForm1 &form)
{
    return ControlImage(form.ToolButton1) == kDisconnectImage;
}

// A click runs the button's handler whatever the button's own state.
void Click(QToolButton *button)
{
    Q_EMIT button->clicked(false);
}

} // namespace

void TForm1::InstallHotkeyHook()
{
    HookLibraryHandle = LoadHookLibrary();
    if (const auto setHook = HookEntry<HookProcedure>(HookLibraryHandle, "SetHook"))
        setHook();
    if (const auto setList = HookEntry<SetListProcedure>(LoadHookLibrary(), "SetList"))
        setList(HotKeyVK.data(), HotKeyCAS.data(), ListedSlotCount());
}

void TForm1::RemoveHotkeyHook()
{
    HookLibraryHandle = LoadHookLibrary();
    if (const auto removeHook = HookEntry<HookProcedure>(HookLibraryHandle, "RemoveHook"))
        removeHook();
    FreeLibraryHandle(HookLibraryHandle);
    HookLibraryHandle = nullptr;
}

void TForm1::WMHookKey(TMessage &message)
{
    if (message.LParam & kKeyReleasedFlag)
        return;
    const int mask = ModifierMask();
    for (int i = 0; i < ListedSlotCount(); ++i) {
        if (HotKeyCAS[i] == mask && HotKeyVK[i] == message.WParam) {
            if (HotkeysEnabled)
                RunHotkeyAction(i);
            return;
        }
    }
}

void TForm1::RunHotkeyAction(int slot)
{
    const bool connected = CameraConnected(*this);
    const bool idle = ToolButton4->isEnabled();
    switch (slot) {
    case hsRecord:
        if (idle && connected)
            Click(ToolButton4);
        break;
    case hsStop:
        if (!idle && connected)
            Click(ToolButton9);
        break;
    case hsPauseResume:
        if (!idle && connected)
            Click(ToolButton13);
        break;
    case hsSnapshot:
        if (connected)
            Click(ToolButton3);
        break;
    default:
        break;
    }
}

void TForm1::ToolButton14Click()
{
    RemoveHotkeyHook();
    KeyOptionForm->exec();
    InstallHotkeyHook();
}
