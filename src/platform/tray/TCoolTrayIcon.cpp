/*
 * Wraps a system tray icon. Its image is fetched from an image list at an index, and fetched again
 * whenever the list changes, the index changes or the list is destroyed. The tooltip shows the
 * hint only while hints are switched on, and a double-click calls OnDblClick when it is set.
 */
#include "platform/tray/TCoolTrayIcon.h"

#include "platform/ui/views/ImageList.h"

#include <QMenu>
#include <QSystemTrayIcon>

TCoolTrayIcon::TCoolTrayIcon(QObject *owner) : QObject(owner), m_trayIcon(new QSystemTrayIcon(this))
{
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick && OnDblClick)
            OnDblClick();
    });
}

TCoolTrayIcon::~TCoolTrayIcon() = default;

void TCoolTrayIcon::SetIconList(TImageList *iconList)
{
    // The old list's connections are dropped first, so its Changed signal no longer refreshes this
    // icon.
    if (m_iconList)
        disconnect(m_iconList, nullptr, this, nullptr);
    m_iconList = iconList;
    if (m_iconList) {
        connect(m_iconList, &TImageList::Changed, this, &TCoolTrayIcon::refreshIcon);
        // The pointer is cleared on destruction so that refreshIcon never reads a destroyed list;
        // the icon then goes blank.
        connect(m_iconList, &QObject::destroyed, this, [this] {
            m_iconList = nullptr;
            refreshIcon();
        });
    }
    refreshIcon();
}

void TCoolTrayIcon::SetIconIndex(int index)
{
    m_iconIndex = index;
    refreshIcon();
}

void TCoolTrayIcon::SetPopupMenu(QMenu *menu)
{
    m_popupMenu = menu;
    m_trayIcon->setContextMenu(menu);
}

void TCoolTrayIcon::SetShowHint(bool show)
{
    m_showHint = show;
    refreshToolTip();
}

void TCoolTrayIcon::SetHint(const QString &hint)
{
    m_hint = hint;
    refreshToolTip();
}

void TCoolTrayIcon::SetIconVisible(bool visible)
{
    m_iconVisible = visible;
    m_trayIcon->setVisible(visible);
}

bool TCoolTrayIcon::IconShown() const
{
    // The icon counts as shown only when it was made visible and the desktop has a system tray.
    return m_iconVisible && QSystemTrayIcon::isSystemTrayAvailable();
}

void TCoolTrayIcon::refreshIcon()
{
    // With no list the icon is an empty QIcon.
    m_trayIcon->setIcon(m_iconList ? m_iconList->GetIcon(m_iconIndex) : QIcon());
}

void TCoolTrayIcon::refreshToolTip()
{
    m_trayIcon->setToolTip(m_showHint ? m_hint : QString());
}
