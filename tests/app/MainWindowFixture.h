#pragma once

// The real main window with the test camera and microphone chosen, message boxes
// answered and recorded, and a clock the test sets.

#include "app/Program.h"
#include "app/Unit1.h"
#include "library/ScanProgress.h"
#include "platform/capture/CaptureTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/shell/FolderBrowser.h"
#include "platform/ui/Dialogs.h"
#include "settings/SettingUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

struct RecordedBox
{
    MessageBoxRequest::Kind kind;
    QString text;
    QString caption;
    unsigned flags;
};

class MainWindowFixture
{
public:
    QTemporaryDir folder;
    QList<RecordedBox> boxes;
    int answer = IDOK;
    std::function<void()> onBox; // runs while a box is up, before it is answered
    TDateTime now = 46000.5; // a noon in December 2025

    // Builds and shows the window on a save folder of its own.
    void Start()
    {
        QVERIFY(folder.isValid());
        QFile config(TApplication::ProgramFolder() + QStringLiteral("/Config.ini"));
        QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write("[Other]\nFileDir=" + folder.filePath(QStringLiteral("Pelorin")).toUtf8()
                     + "\nAutoConnect=0\nFrameRate=20\n[audio]\ncapture=1\n");
        config.close();
        AnswerBoxes();
        SetNowSource([this] { return now; });
        CreateForms();
        AutoConnectOnStart = false;
        MinimizeToTrayOnClose = false;
        Form1->PlaceOnFirstShow();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        UseTestDevices(*Form1->VideoGrabber1);
        SettingForm->cboVideoDevices->setCurrentIndex(Form1->VideoGrabber1->VideoDevice());
    }

    // Message boxes are recorded and answered with `answer` instead of shown.
    void AnswerBoxes()
    {
        SetMessageBoxResponder([this](const MessageBoxRequest &request) {
            boxes.append({request.kind, request.text, request.caption, request.flags});
            if (onBox)
                onBox();
            return answer;
        });
    }

    void Finish()
    {
        SetNowSource({});
        QFile::remove(TApplication::ProgramFolder() + QStringLiteral("/Config.ini"));
    }

    // A fresh save folder under the fixture's own.
    QString UseSaveFolder(const QString &name)
    {
        SaveFolder = folder.filePath(name);
        QDir().mkpath(SaveFolder);
        return SaveFolder;
    }

    // The folder chosen in the folder dialog, as the user does; its scan starts.
    void ChooseSaveFolder(const QString &chosen)
    {
        SetFolderBrowserResponder([chosen](const QString &, const QString &) { return chosen; });
        Form1->SpeedButton6->click();
        SetFolderBrowserResponder({});
    }

    void Connect()
    {
        if (Form1->ToolButton1->text() == QStringLiteral("Connect"))
            Form1->ToolButton1->click();
        QCOMPARE(Form1->ToolButton1->text(), QStringLiteral("Disconnect"));
    }

    void Advance(double seconds) { now += seconds / 86400; }

    QStringList Texts() const
    {
        QStringList texts;
        for (const RecordedBox &box : boxes)
            texts << box.text;
        return texts;
    }
};

inline void WriteFile(const QString &path, const QByteArray &contents = "not a recording")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// The window that tells how far the folder's scan has come, while it shows.
inline ScanProgressWindow *ShownScanProgress()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *progress = qobject_cast<ScanProgressWindow *>(window); progress && progress->isVisible())
            return progress;
    return nullptr;
}
