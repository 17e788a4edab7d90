#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QSystemTrayIcon;
class TImageList;

// The notification-area icon. Its picture is IconList's image IconIndex; a
// right click shows PopupMenu, a double click runs OnDblClick; a left click
// does nothing.
class TCoolTrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit TCoolTrayIcon(QObject *owner);
    ~TCoolTrayIcon() override;

    TImageList *IconList() const { return m_iconList; }
    void SetIconList(TImageList *iconList);
    int IconIndex() const { return m_iconIndex; }
    void SetIconIndex(int index);
    QMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu *menu);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool show);
    QString Hint() const { return m_hint; }
    void SetHint(const QString &hint);
    bool IconVisible() const { return m_iconVisible; }
    void SetIconVisible(bool visible);
    // The icon is there to be clicked: visible, and the desktop has a
    // notification area to show it in.
    bool IconShown() const;

    std::function<void()> OnDblClick;

    // The system tray icon underneath, for tests.
    QSystemTrayIcon *SystemTrayIcon() const { return m_trayIcon; }

private:
    void refreshIcon();
    void refreshToolTip();

    QSystemTrayIcon *m_trayIcon;
    TImageList *m_iconList = nullptr;
    int m_iconIndex = 0;
    QMenu *m_popupMenu = nullptr;
    bool m_showHint = false;
    QString m_hint;
    bool m_iconVisible = false;
};
