/*
 * Lists the applications GIO registers for a file's MIME type and starts one with the file through
 * a modal chooser. ApplicationsForFile builds the list with the default first and each id once.
 * The dialog adds its rows in that same order, so a row number indexes the list directly. accept
 * launches through LaunchApplication and closes the dialog only on success. ShellOpenWith runs the
 * dialog, or, when a recorder is installed, only hands the recorder the path.
 */
#include "platform/shell/OpenWith.h"
#include "platform/shell/StandIn.h"

#include "platform/GstHandles.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/sysutils/SysUtils.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <QFile>

#include <algorithm>
#include <memory>

namespace {

struct OpenWithStandIn { using Function = OpenWithRecorder; };

using AppInfoHandle = GObjectHandle<GAppInfo>;
using FileHandle = GObjectHandle<GFile>;

QString IconName(GAppInfo *application)
{
    GIcon *icon = g_app_info_get_icon(application);
    // A non-themed icon, such as a file icon, gives "", so the row shows no theme icon.
    if (!icon || !G_IS_THEMED_ICON(icon))
        return QString();
    const gchar *const *names = g_themed_icon_get_names(G_THEMED_ICON(icon));
    return names && names[0] ? QString::fromUtf8(names[0]) : QString();
}

ShellApplication Describe(GAppInfo *application)
{
    return {QString::fromUtf8(g_app_info_get_id(application)),
            QString::fromUtf8(g_app_info_get_display_name(application)), IconName(application)};
}

} // namespace

QList<ShellApplication> ApplicationsForFile(const QString &path)
{
    const QByteArray type = QMimeDatabase().mimeTypeForFile(path).name().toUtf8();
    QList<ShellApplication> applications;
    // FALSE also accepts a default application that cannot take URIs.
    const AppInfoHandle preferred(g_app_info_get_default_for_type(type.constData(), FALSE));
    // An entry without an id is left out, since LaunchApplication finds applications by id. The
    // default is not checked with should_show.
    if (preferred && g_app_info_get_id(preferred.get()))
        applications << Describe(preferred.get());
    const GObjectListPtr all(g_app_info_get_all_for_type(type.constData()));
    for (GList *item = all.get(); item; item = item->next) {
        auto *application = static_cast<GAppInfo *>(item->data);
        // Hidden entries are dropped from the rest of the list.
        if (!g_app_info_get_id(application) || !g_app_info_should_show(application))
            continue;
        const ShellApplication described = Describe(application);
        // The default appears again in this list, and the id check keeps it once, in first place.
        const bool listed = std::any_of(applications.cbegin(), applications.cend(),
                                        [&described](const ShellApplication &known) { return known.id == described.id; });
        if (!listed)
            applications << described;
    }
    return applications;
}

bool LaunchApplication(const QString &applicationId, const QString &path, QString *error)
{
    // The id is looked up again here, so an application removed since the list was built gives the
    // not-installed message.
    const AppInfoHandle application(G_APP_INFO(g_desktop_app_info_new(applicationId.toUtf8().constData())));
    if (!application) {
        if (error)
            *error = QStringLiteral("The application %1 is not installed.").arg(applicationId);
        return false;
    }
    // The path is made absolute and passed as the bytes it names on disk.
    const FileHandle file(g_file_new_for_path(FileNameBytes(QFileInfo(path).absoluteFilePath()).constData()));
    // A single node built on the stack, with no next or previous.
    GList files{file.get(), nullptr, nullptr};
    GError *failure = nullptr;
    const bool launched = g_app_info_launch(application.get(), &files, nullptr, &failure);
    // Wrapping the error after the call frees it on every path.
    const GErrorPtr failureHandle(failure);
    if (!launched && error)
        *error = failure ? QString::fromUtf8(failure->message) : QString();
    return launched;
}

OpenWithDialog::OpenWithDialog(const QString &path, QWidget *owner)
    : QDialog(owner), m_path(path), m_applications(ApplicationsForFile(path))
{
    setWindowTitle(QStringLiteral("Open With"));
    auto *layout = new QVBoxLayout(this);
    const QString question = m_applications.isEmpty()
                                 ? QStringLiteral("No program is registered for this type of file:\n%1")
                                 : QStringLiteral("Choose the program you want to use to open this file:\n%1");
    auto *file = new QLabel(question.arg(QFileInfo(path).fileName()), this);
    // Plain text, so a file name that looks like markup shows as it is.
    file->setTextFormat(Qt::PlainText);
    layout->addWidget(file);
    m_list = new QListWidget(this);
    // Row i is m_applications[i], and accept relies on this.
    for (const ShellApplication &application : std::as_const(m_applications))
        new QListWidgetItem(QIcon::fromTheme(application.iconName), application.name, m_list);
    m_list->setCurrentRow(m_applications.isEmpty() ? -1 : 0);
    layout->addWidget(m_list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // With nothing to launch, only Cancel works.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_applications.isEmpty());
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &OpenWithDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &OpenWithDialog::reject);
    // Activating a row goes through the same launch as OK.
    connect(m_list, &QListWidget::itemActivated, this, &OpenWithDialog::accept);
    resize(360, 320);
}

void OpenWithDialog::accept()
{
    const int row = m_list->currentRow();
    // Covers the case with no current row, as when the list is empty.
    if (row < 0 || row >= m_applications.size())
        return;
    const ShellApplication &chosen = m_applications.at(row);
    QString error;
    // On failure the dialog stays open, so another application can be chosen.
    if (!LaunchApplication(chosen.id, m_path, &error)) {
        MessageBox(QStringLiteral("%1 could not be started:\n%2").arg(chosen.name, error), QStringLiteral("Wrong"),
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Set before QDialog::accept, so LaunchedId holds the id once exec returns.
    m_launchedId = chosen.id;
    QDialog::accept();
}

void ShellOpenWith(QWidget *owner, const QString &path)
{
    // The recorder replaces the chooser entirely, and nothing is launched.
    if (StandIn<OpenWithStandIn>()) {
        StandIn<OpenWithStandIn>()(path);
        return;
    }
    OpenWithDialog dialog(path, owner);
    dialog.exec();
}

void SetOpenWithRecorder(OpenWithRecorder recorder)
{
    StandIn<OpenWithStandIn>() = std::move(recorder);
}
