#include "platform/hooklib/KeyEvents.h"

#include "platform/hooklib/VirtualKeyTable.h"
#include "platform/hooklib/VirtualKeys.h"

#include <QKeyEvent>

namespace {

struct QtKeyRow
{
    int virtualKey;
    int qtKey;
    bool keypad;
};

#define VIRTUAL_KEY(code, keySym, qtKey, name) QtKeyRow{code, Qt::qtKey, IsKeypadKeySym(keySym)},
constexpr QtKeyRow kQtKeys[] = {VIRTUAL_KEY_TABLE};
#undef VIRTUAL_KEY

} // namespace

int VirtualKeyOfQtKey(int qtKey, bool keypad)
{
    int anyPad = 0;
    for (const QtKeyRow &row : kQtKeys) {
        if (row.qtKey != qtKey || qtKey == Qt::Key_unknown)
            continue;
        if (row.keypad == keypad)
            return row.virtualKey;
        if (!anyPad)
            anyPad = row.virtualKey;
    }
    return anyPad;
}

int VirtualKeyOfKeyEvent(const QKeyEvent &event)
{
    if (const int virtualKey = VirtualKeyOfKeySym(event.nativeVirtualKey()))
        return virtualKey;
    return VirtualKeyOfQtKey(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
}
