#pragma once

// What the file commands' tests share: a main window over a save folder of
// real pictures, and recorders in place of everything the commands launch.

#include "app/Unit1.h"
#include "platform/image/ImageEn.h"
#include "platform/shell/FileDialogDriver.h"
#include "platform/shell/OpenWith.h"
#include "platform/shell/Programs.h"
#include "platform/shell/Shell.h"
#include "platform/shell/Trash.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ListView.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

inline QString ConfigPath()
{
    return TApplication::ProgramFolder() + QStringLiteral("/Config.ini");
}

inline void WriteConfig(const QByteArray &contents)
{
    QFile config(ConfigPath());
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) || config.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(ConfigPath()));
}

inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A real picture file, JPEG or BMP by its extension.
inline void WritePicture(const QString &path, const QColor &colour = QColor(200, 30, 40), QSize size = {48, 32})
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    TImageEn image;
    image.SetBitmap(picture);
    image.GetImageEnIO()->SaveToFile(path);
}

// The main window made as at start, over the save folder.
inline std::unique_ptr<TForm1> MakeMainWindow(const QString &saveFolder)
{
    WriteConfig("[Other]\nFileDir=" + saveFolder.toUtf8() + "\nAutoConnect=0\n");
    AutoConnectOnStart = false; // no settings dialog here to connect through
    auto form = std::make_unique<TForm1>();
    form->FormCreate();
    // The start's rows join once its scan has read the folder.
    if (!QTest::qWaitFor([&] { return !form->FileListScanRunning(); }, 30000))
        QTest::qFail("the start's scan never ended", __FILE__, __LINE__);
    return form;
}

inline int RowOf(const TListView &list, const QString &caption)
{
    for (int row = 0; row < list.Count(); ++row) {
        if (list.Item(row).Caption == caption)
            return row;
    }
    return -1;
}

inline QStringList Captions(const TListView &list)
{
    QStringList captions;
    for (int row = 0; row < list.Count(); ++row)
        captions << list.Item(row).Caption;
    return captions;
}

// Everything the commands hand to the desktop, recorded instead.
struct CommandRecord
{
    QList<MessageBoxRequest> boxes;
    QStringList opened;
    QStringList openedWith;
    QStringList trashed;
    QList<QStringList> started;
    QStringList dialogs;

    bool Empty() const
    {
        return boxes.isEmpty() && opened.isEmpty() && openedWith.isEmpty() && trashed.isEmpty() && started.isEmpty()
               && dialogs.isEmpty();
    }
};

// Installs the recorders for its lifetime. File dialogs that show are recorded
// by title and cancelled.
class CommandRecorders : public QObject
{
public:
    explicit CommandRecorders(int boxAnswer = IDOK)
    {
        SetMessageBoxResponder([this, boxAnswer](const MessageBoxRequest &request) {
            record.boxes << request;
            return boxAnswer;
        });
        SetShellRecorder([this](const QUrl &url) {
            record.opened << (url.isLocalFile() ? url.toLocalFile() : url.toString());
            return true;
        });
        SetOpenWithRecorder([this](const QString &path) { record.openedWith << path; });
        SetTrashRecorder([this](const QString &path) {
            record.trashed << path;
            return TrashResult{TrashResult::Outcome::Moved, QString()};
        });
        SetProgramRecorder([this](const QString &program, const QStringList &arguments) {
            record.started << (QStringList{program} + arguments);
            return true;
        });
        m_dialogWatch.setInterval(10);
        connect(&m_dialogWatch, &QTimer::timeout, this, [this] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                record.dialogs << dialog->windowTitle();
                dialog->reject();
            }
        });
        m_dialogWatch.start();
    }

    ~CommandRecorders() override
    {
        SetMessageBoxResponder({});
        SetShellRecorder({});
        SetOpenWithRecorder({});
        SetTrashRecorder({});
        SetProgramRecorder({});
    }

    CommandRecord record;

private:
    QTimer m_dialogWatch;
};


// Puts a program of that name and script first on PATH for the test's run.
inline void PutFirstOnPath(const QString &folder, const QString &name, const QByteArray &script)
{
    QFile program(folder + QLatin1Char('/') + name);
    if (!program.open(QIODevice::WriteOnly | QIODevice::Truncate) || program.write(script) != script.size())
        qFatal("cannot write %s", qPrintable(program.fileName()));
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!qgetenv("PATH").startsWith(folder.toUtf8() + ':'))
        qputenv("PATH", folder.toUtf8() + ':' + qgetenv("PATH"));
}

// An xdg-email that writes its arguments, each ended by a NUL byte, to the
// file named by PELORIN_MAIL_RECORD.
inline const QByteArray kRecordingMailProgram =
    "#!/bin/sh\n"
    "for argument in \"$@\"; do printf '%s\\0' \"$argument\"; done > \"$PELORIN_MAIL_RECORD.part\"\n"
    "mv \"$PELORIN_MAIL_RECORD.part\" \"$PELORIN_MAIL_RECORD\"\n";
