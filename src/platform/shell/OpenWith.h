#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QListWidget;

// An application the desktop has registered for a type of file.
struct ShellApplication
{
    QString id;   // the desktop entry's id, "org.example.Viewer.desktop"
    QString name; // the name the desktop shows
    QString iconName;
};

// The applications registered for the file's type, the default one first.
QList<ShellApplication> ApplicationsForFile(const QString &path);

// Starts the application with the path as its one file argument (never
// through a shell). On failure returns false and says why in error.
bool LaunchApplication(const QString &applicationId, const QString &path, QString *error);

// The Open With chooser: the file's name, the applications for its type with
// the default one selected; OK starts the chosen one with the file.
class OpenWithDialog : public QDialog
{
    Q_OBJECT

public:
    OpenWithDialog(const QString &path, QWidget *owner = nullptr);

    QListWidget *Applications() const { return m_list; }
    // The application launched by the last OK, "" before.
    QString LaunchedId() const { return m_launchedId; }

    void accept() override;

private:
    QString m_path;
    QList<ShellApplication> m_applications;
    QListWidget *m_list;
    QString m_launchedId;
};

// Shows the chooser for the file, modal.
void ShellOpenWith(QWidget *owner, const QString &path);

// Tests install a recorder in place of the chooser (empty: the chooser again).
using OpenWithRecorder = std::function<void(const QString &path)>;
void SetOpenWithRecorder(OpenWithRecorder recorder);
