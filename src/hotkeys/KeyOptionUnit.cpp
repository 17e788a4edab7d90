/*
 * Lets the user choose the keys for the four main window actions and keeps them in HotKey.ini. The
 * choices live in the shared HotKeyVK and HotKeyCAS tables, indexed by slot, which the main
 * window's key matcher also reads: the key boxes, the Delete and Default buttons, and LoadHotKeys
 * all write those tables directly. OK checks three of the boxes against each other and then calls
 * SaveHotKeys, and Cancel calls LoadHotKeys, which throws away every edit made while the dialog
 * was open. Key codes go to the file as single cp1252 bytes, or as "#" and a number for codes an
 * INI value cannot hold.
 */
#include "hotkeys/KeyOptionUnit.h"

#include "app/Unit1.h"
#include "platform/hooklib/KeyEvents.h"
#include "platform/hooklib/VirtualKeys.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/views/ImageList.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

TKeyOptionForm *KeyOptionForm = nullptr;

const std::array<HotKeyDefault, 6> HotKeyDefaults = {{
    {120, 0}, // F9
    {122, 0}, // F11
    {121, 0}, // F10
    {123, 0}, // F12
    {119, 0}, // F8
    {118, 0}, // F7
}};

namespace {

const QString kSection = QStringLiteral("HotKey");

// Main window images of the four groups, in slot order.
constexpr std::array<int, 4> kSlotImages = {0, 1, 2, 8};

// Builds the text shown before a key's name. For example, mask 5 gives "Ctrl + Shift + ". A mask
// above 7, such as the deleted mark 255, gives no prefix.
QString ModifierPrefix(std::uint8_t mask)
{
    if (mask > 7)
        return QString();
    QString prefix;
    if (mask & 1)
        prefix += QStringLiteral("Ctrl + ");
    if (mask & 2)
        prefix += QStringLiteral("Alt + ");
    if (mask & 4)
        prefix += QStringLiteral("Shift + ");
    return prefix;
}

// A blank is trimmed from an INI value and a line break ends the line, so the
// control codes, the space bar and DEL are written as "#" and the decimal
// code; every other code is the one character of that code.
bool WrittenAsNumber(std::uint8_t code)
{
    // For example, 9 (Tab) is written "#9" and 32 (space) "#32", while 65 is written as the
    // character "A". Code 0 is not in the set because it is written as an empty value.
    return (code > 0 && code <= 32) || code == 127;
}

QString KeyValue(std::uint8_t code)
{
    // An unset code writes an empty value, which KeyCodeOf reads back as 0.
    if (code == 0)
        return QString();
    if (WrittenAsNumber(code))
        return u'#' + QString::number(code);
    return FromCp1252(QByteArray(1, char(code)));
}

std::uint8_t KeyCodeOf(const QString &value)
{
    // The pattern accepts one to three digits, so a value such as "#300" passes it but is then
    // rejected by the range test.
    static const QRegularExpression numbered(QStringLiteral("^#([0-9]{1,3})$"));
    if (const QRegularExpressionMatch match = numbered.match(value); match.hasMatch()) {
        const int code = match.captured(1).toInt();
        // Only the codes that WrittenAsNumber covers are taken as numbers. For example, "#9" gives
        // 9, but "#65" falls through and gives 35, the code of "#" itself, because "A" would have
        // been written for 65.
        if (code < 256 && WrittenAsNumber(static_cast<std::uint8_t>(code)))
            return static_cast<std::uint8_t>(code);
    }
    if (value.isEmpty())
        return 0;
    // Characters up to 255 are taken as their Latin-1 code. Only the first character of the value
    // counts.
    if (value.front().unicode() <= 255)
        return static_cast<std::uint8_t>(value.front().unicode());
    // A key byte of 0x80..0x9F that an 8-bit program wrote reads as its cp1252 character.
    const std::optional<QByteArray> byte = ToCp1252(value.left(1));
    // A character that cp1252 cannot encode gives 0.
    return byte ? static_cast<std::uint8_t>(byte->front()) : 0;
}

// For example, ("CASKey", 3) gives "CASKey3".
QString SlotKey(const char *prefix, int slot)
{
    return QString::fromLatin1(prefix) + QString::number(slot);
}

bool IsModifierKey(int key)
{
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU;
}

} // namespace

QString HotKeyFilePath()
{
    return TApplication::SettingsFile(QStringLiteral("HotKey.ini"));
}

TKeyOptionForm::TKeyOptionForm(QWidget *owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Keyboard Option"));
    // The dialog has a fixed size because every control below is placed at absolute pixel
    // positions.
    setFixedSize(504, 417);
    setFont(ProgramFont());

    // The groups are stacked top to bottom as Record, Pause/Resume, Stop, Snapshot, which is not
    // slot order. This is why Edit2 (the Stop box) sits in the third group and Edit3 (the
    // Pause/Resume box) in the second.
    GroupBox1 = CreateGroup(QStringLiteral("Record Key"), 16, 481, hsRecord);
    GroupBox3 = CreateGroup(QStringLiteral("Pause/Resume Key"), 104, 479, hsPauseResume);
    GroupBox2 = CreateGroup(QStringLiteral("Stop Key"), 192, 479, hsStop);
    GroupBox4 = CreateGroup(QStringLiteral("Snapshot Key"), 288, 479, hsSnapshot);
    Image1 = m_icons[hsRecord];
    Image2 = m_icons[hsPauseResume];
    Image3 = m_icons[hsStop];
    Image4 = m_icons[hsSnapshot];
    Edit1 = m_keyBoxes[hsRecord];
    Edit2 = m_keyBoxes[hsStop];
    Edit3 = m_keyBoxes[hsPauseResume];
    Edit4 = m_keyBoxes[hsSnapshot];
    SpeedButton18 = m_deleteButtons[hsRecord];
    SpeedButton19 = m_defaultButtons[hsRecord];
    SpeedButton3 = m_deleteButtons[hsPauseResume];
    SpeedButton4 = m_defaultButtons[hsPauseResume];
    SpeedButton1 = m_deleteButtons[hsStop];
    SpeedButton2 = m_defaultButtons[hsStop];
    SpeedButton5 = m_deleteButtons[hsSnapshot];
    SpeedButton6 = m_defaultButtons[hsSnapshot];

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setGeometry(301, 382, 81, 27);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setGeometry(397, 382, 81, 27);
    // Buttons that are not auto-default are not pressed by Enter, so Enter typed into a key box
    // cannot trigger OK.
    for (QPushButton *button : {Button1, Button2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    BindEvents();
}

QGroupBox *TKeyOptionForm::CreateGroup(const QString &caption, int top, int width, HotkeySlot slot)
{
    auto *group = new QGroupBox(caption, this);
    group->setGeometry(10, top, width, 81);

    auto *icon = new QLabel(group);
    icon->setGeometry(40, 32, 32, 32);
    icon->setAttribute(Qt::WA_TranslucentBackground);
    m_icons[slot] = icon;

    auto *box = new QLineEdit(group);
    box->setGeometry(112, 32, 201, 21);
    box->setReadOnly(true);
    // The dialog filters this box's key events, and eventFilter turns them into key captures. Only
    // the key boxes get this filter, which is what lets eventFilter cast the watched object to
    // QLineEdit.
    box->installEventFilter(this);
    m_keyBoxes[slot] = box;

    auto *deleteButton = new TSpeedButton(group, QStringLiteral("Delete"));
    deleteButton->setGeometry(327, 31, 67, 24);
    deleteButton->SetGlyph(Picture(QStringLiteral("key_delete")));
    m_deleteButtons[slot] = deleteButton;

    auto *defaultButton = new TSpeedButton(group, QStringLiteral("Default"));
    defaultButton->setGeometry(401, 31, 67, 24);
    defaultButton->SetGlyph(Picture(QStringLiteral("key_default")));
    m_defaultButtons[slot] = defaultButton;
    return group;
}

void TKeyOptionForm::BindEvents()
{
    const EventBinder<TKeyOptionForm> bind{this};
    bind.OnClick(Button1, &TKeyOptionForm::Button1Click);
    bind.OnClick(Button2, &TKeyOptionForm::Button2Click);
    bind.OnClick(SpeedButton18, &TKeyOptionForm::SpeedButton18Click);
    bind.OnClick(SpeedButton1, &TKeyOptionForm::SpeedButton1Click);
    bind.OnClick(SpeedButton3, &TKeyOptionForm::SpeedButton3Click);
    bind.OnClick(SpeedButton5, &TKeyOptionForm::SpeedButton5Click);
    bind.OnClick(SpeedButton19, &TKeyOptionForm::SpeedButton19Click);
    bind.OnClick(SpeedButton2, &TKeyOptionForm::SpeedButton2Click);
    bind.OnClick(SpeedButton4, &TKeyOptionForm::SpeedButton4Click);
    bind.OnClick(SpeedButton6, &TKeyOptionForm::SpeedButton6Click);
}

void TKeyOptionForm::FormCreate()
{
    // The icons come from the main window's image list, and are skipped if the main window does
    // not exist yet.
    if (Form1) {
        for (int slot = hsRecord; slot <= hsSnapshot; ++slot)
            m_icons[slot]->setPixmap(Form1->ImageList1->GetBitmap(kSlotImages[slot]));
    }
    try {
        LoadHotKeys();
    } catch (const Exception &error) {
        // A damaged HotKey.ini must not keep the program from starting: say
        // so and go on with the slots read before the bad value.
        Application->ShowException(error);
    }
}

void TKeyOptionForm::FormShow()
{
    // The first box takes focus at once, so the first key typed sets the Record key.
    Edit1->setFocus();
}

bool TKeyOptionForm::FormKeyDown(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    // Escape cancels the dialog without running Button2Click, so unlike Cancel it does not reload
    // the file.
    reject();
    return true;
}

QString TKeyOptionForm::GetKeyDisplayName(int key) const
{
    // A lone modifier gets no name, so a box that holds only modifiers ends in "+ " and Edit1KeyUp
    // can spot it.
    if (IsModifierKey(key))
        return QString();
    // Only the low 16 bits of the key are passed on to VirtualKeyName.
    return QString::fromLatin1(VirtualKeyName(key & 0xFFFF));
}

QString TKeyOptionForm::SlotText(int slot) const
{
    return ModifierPrefix(HotKeyCAS[slot]) + GetKeyDisplayName(HotKeyVK[slot]);
}

void TKeyOptionForm::Edit1KeyDown(QLineEdit *box, const QKeyEvent &event)
{
    const int slot = SlotOf(box);
    const int key = VirtualKeyOfKeyEvent(event);
    // A modifier's own press may not carry its modifier yet.
    const Qt::KeyboardModifiers held = event.modifiers()
                                       | (key == VK_CONTROL ? Qt::ControlModifier : Qt::NoModifier)
                                       | (key == VK_MENU ? Qt::AltModifier : Qt::NoModifier)
                                       | (key == VK_SHIFT ? Qt::ShiftModifier : Qt::NoModifier);
    // The mask is rebuilt from the keys held now, so letting go of a modifier and pressing again
    // cannot leave a stale bit. Ctrl adds 1, Alt adds 2 and Shift adds 4; for example, Ctrl+Alt
    // gives 3.
    HotKeyCAS[slot] = 0;
    QString text;
    if (held & Qt::ControlModifier) {
        text += QStringLiteral("Ctrl + ");
        HotKeyCAS[slot] += 1;
    }
    if (held & Qt::AltModifier) {
        text += QStringLiteral("Alt + ");
        HotKeyCAS[slot] += 2;
    }
    if (held & Qt::ShiftModifier) {
        text += QStringLiteral("Shift + ");
        HotKeyCAS[slot] += 4;
    }
    text += GetKeyDisplayName(key);
    box->setText(text);
    // A modifier press leaves the slot's key code as it was, but its mask has already been
    // replaced. For example, pressing Ctrl alone shows "Ctrl + ", and the release then clears the
    // slot.
    if (!IsModifierKey(key))
        HotKeyVK[slot] = static_cast<std::uint8_t>(key & 0xFF);
}

void TKeyOptionForm::Edit1KeyUp(QLineEdit *box)
{
    // Text ending in a space means only modifiers were pressed, as in "Alt + ", so the box is
    // emptied and the slot is then marked deleted.
    if (box->text().endsWith(u' '))
        box->clear();
    // An empty box and a live slot would disagree: the box wins.
    if (box->text().isEmpty()) {
        HotKeyCAS[SlotOf(box)] = kDeletedSlot;
        HotKeyVK[SlotOf(box)] = kDeletedSlot;
    }
}

void TKeyOptionForm::Button1Click()
{
    struct Pair
    {
        QLineEdit *first;
        QLineEdit *second;
        const char *message;
    };
    const Pair pairs[] = {
        {Edit1, Edit3, "Record Key = Pause/Resume Key!\n\nPlease use different key"},
        {Edit1, Edit2, "Record Key = Stop Key!\n\nPlease use different key"},
        {Edit2, Edit3, "Pause/Resume Key = Stop Key!\n\nPlease use different key"},
    };
    for (const Pair &pair : pairs) {
        // Only the text in the boxes is compared. Two boxes that show the same text stop the save
        // and leave the dialog open.
        if (pair.first->text() == pair.second->text()) {
            ShowMessage(QString::fromLatin1(pair.message));
            return;
        }
    }
    SaveHotKeys();
    accept();
}

void TKeyOptionForm::Button2Click()
{
    // The tables were edited in place while the dialog was open, so reading the file again
    // restores the values saved last.
    LoadHotKeys();
    reject();
}

void TKeyOptionForm::SpeedButton18Click() { DeleteSlot(hsRecord); }
void TKeyOptionForm::SpeedButton1Click() { DeleteSlot(hsStop); }
void TKeyOptionForm::SpeedButton3Click() { DeleteSlot(hsPauseResume); }
void TKeyOptionForm::SpeedButton5Click() { DeleteSlot(hsSnapshot); }
void TKeyOptionForm::SpeedButton19Click() { DefaultSlot(hsRecord); }
void TKeyOptionForm::SpeedButton2Click() { DefaultSlot(hsStop); }
void TKeyOptionForm::SpeedButton4Click() { DefaultSlot(hsPauseResume); }
void TKeyOptionForm::SpeedButton6Click() { DefaultSlot(hsSnapshot); }

void TKeyOptionForm::DeleteSlot(HotkeySlot slot)
{
    // The value 255 is above every mask the matcher can build (0 to 7), so a deleted slot never
    // fires.
    HotKeyCAS[slot] = kDeletedSlot;
    HotKeyVK[slot] = kDeletedSlot;
    KeyBox(slot)->clear();
}

void TKeyOptionForm::DefaultSlot(HotkeySlot slot)
{
    // HotKeyDefaults is indexed by slot number, so its order has to match the HotkeySlot values.
    HotKeyCAS[slot] = HotKeyDefaults[slot].mask;
    HotKeyVK[slot] = HotKeyDefaults[slot].key;
    KeyBox(slot)->setText(SlotText(slot));
}

void TKeyOptionForm::LoadHotKeys()
{
    const IniFile hotKeys(HotKeyFilePath());
    // A missing file or a missing Count reads "0", which loads no slots. A value that StrToInt
    // cannot read throws the exception that FormCreate reports.
    HotKeyCount = StrToInt(hotKeys.ReadString(kSection, QStringLiteral("Count"), QStringLiteral("0")));
    // A larger count than the table holds reads the slots it holds.
    for (int i = 0; i < HotKeyCount && i < kHotKeySlotCount; ++i) {
        HotKeyVK[i] = KeyCodeOf(hotKeys.ReadString(kSection, SlotKey("HotKey", i), QStringLiteral("0")));
        // The mask is cut to one byte, so "-1", as SaveHotKeys writes the deleted mark, reads back
        // as 255.
        HotKeyCAS[i] = static_cast<std::uint8_t>(
            StrToInt(hotKeys.ReadString(kSection, SlotKey("CASKey", i), QStringLiteral("0"))) & 0xFF);
        // Only the four slots that have boxes are shown. Any later slots are kept only in the
        // tables.
        if (i <= hsSnapshot)
            KeyBox(i)->setText(SlotText(i));
    }
}

void TKeyOptionForm::SaveHotKeys()
{
    IniFile hotKeys(HotKeyFilePath());
    hotKeys.WriteString(kSection, QStringLiteral("Count"), QString::number(HotKeyCount));
    for (int i = 0; i < HotKeyCount && i < kHotKeySlotCount; ++i) {
        // One byte a key, as the 8-bit files have it (a deleted key's mark is 0xFF).
        hotKeys.WriteCp1252String(kSection, SlotKey("HotKey", i), KeyValue(HotKeyVK[i]));
        // The mask is written as a signed byte, so 5 is written "5" and the deleted mark 255 is
        // written "-1".
        hotKeys.WriteString(kSection, SlotKey("CASKey", i), QString::number(static_cast<std::int8_t>(HotKeyCAS[i])));
    }
}

QLineEdit *TKeyOptionForm::KeyBox(int slot) const
{
    return m_keyBoxes[slot];
}

int TKeyOptionForm::SlotOf(const QObject *box) const
{
    // A box that is not one of the four returns hsRecord.
    for (int slot = hsRecord; slot <= hsSnapshot; ++slot) {
        if (m_keyBoxes[slot] == box)
            return slot;
    }
    return hsRecord;
}

void TKeyOptionForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TKeyOptionForm::keyPressEvent(QKeyEvent *event)
{
    // Keys that did not close the dialog are ignored, so they go on to the parent widget.
    if (!FormKeyDown(event->key()))
        event->ignore();
}

// The key boxes' key handlers; the form sees each key first (key preview).
bool TKeyOptionForm::eventFilter(QObject *watched, QEvent *event)
{
    const bool keyPress = event->type() == QEvent::KeyPress;
    const bool keyRelease = event->type() == QEvent::KeyRelease;
    if (!keyPress && !keyRelease)
        return QDialog::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    // Tab and Backtab are passed straight through, so they move focus instead of being recorded as
    // a hotkey.
    if (keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab)
        return false;
    auto *box = static_cast<QLineEdit *>(watched);
    if (keyPress) {
        // Escape closes the dialog and is consumed here, so it is never recorded as a hotkey.
        if (FormKeyDown(keyEvent->key()))
            return true;
        Edit1KeyDown(box, *keyEvent);
    } else {
        Edit1KeyUp(box);
    }
    // The box still receives the key after it is recorded here. Because the box is read-only, no
    // typed character is added to the text set above.
    return false;
}
