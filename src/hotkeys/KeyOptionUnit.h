#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class TSpeedButton;

// A hotkey slot: at once the action it runs, the index into the hotkey
// table, the number in HotKey.ini's keys and the key box's Tag.
enum HotkeySlot : int { hsRecord = 0, hsStop = 1, hsPauseResume = 2, hsSnapshot = 3 };

// Slots the hotkey table holds.
inline constexpr int kHotKeySlotCount = 99;
// HotKeyCAS's and HotKeyVK's mark of a deleted slot.
inline constexpr std::uint8_t kDeletedSlot = 255;

struct HotKeyDefault
{
    std::uint8_t key;
    std::uint8_t mask;
};

// Record F9, Stop F11, Pause/Resume F10, Snapshot F12, then F8 and F7.
extern const std::array<HotKeyDefault, 6> HotKeyDefaults;

// The hotkey file's path: HotKey.ini in the settings folder.
QString HotKeyFilePath();

// The keyboard options dialog.
class TKeyOptionForm : public QDialog
{
    Q_OBJECT

public:
    explicit TKeyOptionForm(QWidget *owner = nullptr);

    QGroupBox *GroupBox1;
    QLabel *Image1;
    QLineEdit *Edit1;
    TSpeedButton *SpeedButton18;
    TSpeedButton *SpeedButton19;
    QGroupBox *GroupBox3;
    QLabel *Image2;
    QLineEdit *Edit3;
    TSpeedButton *SpeedButton3;
    TSpeedButton *SpeedButton4;
    QGroupBox *GroupBox2;
    QLabel *Image3;
    QLineEdit *Edit2;
    TSpeedButton *SpeedButton1;
    TSpeedButton *SpeedButton2;
    QGroupBox *GroupBox4;
    QLabel *Image4;
    QLineEdit *Edit4;
    TSpeedButton *SpeedButton5;
    TSpeedButton *SpeedButton6;
    QPushButton *Button1;
    QPushButton *Button2;

    void FormCreate();
    void FormShow();
    // True when the key closed the dialog.
    bool FormKeyDown(int key);
    void Edit1KeyDown(QLineEdit *box, const QKeyEvent &event);
    void Edit1KeyUp(QLineEdit *box);
    void Button1Click();
    void Button2Click();
    void SpeedButton18Click();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton5Click();
    void SpeedButton19Click();
    void SpeedButton2Click();
    void SpeedButton4Click();
    void SpeedButton6Click();

    QString GetKeyDisplayName(int key) const;
    void LoadHotKeys();
    void SaveHotKeys();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGroupBox *CreateGroup(const QString &caption, int top, int width, HotkeySlot slot);
    void BindEvents();
    QString SlotText(int slot) const;
    void DeleteSlot(HotkeySlot slot);
    void DefaultSlot(HotkeySlot slot);
    QLineEdit *KeyBox(int slot) const;
    int SlotOf(const QObject *box) const;

    std::array<QLineEdit *, 4> m_keyBoxes = {};
    std::array<QLabel *, 4> m_icons = {};
    std::array<TSpeedButton *, 4> m_deleteButtons = {};
    std::array<TSpeedButton *, 4> m_defaultButtons = {};
};

extern TKeyOptionForm *KeyOptionForm;
