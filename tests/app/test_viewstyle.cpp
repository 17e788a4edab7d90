// The main window's creation reads the save folder and the list's view style
// from Config.ini; a damaged value must not stop the window from being built.

#include "app/Unit1.h"
#include "OwnProgramFolder.h"
#include "platform/tray/TCoolTrayIcon.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ListView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestViewStyle : public QObject
{
    Q_OBJECT

private:
    // Config.ini in the folder TApplication reports as the program's, the file creation reads.
    QString ConfigPath() const { return TApplication::ProgramFolder() + QStringLiteral("/Config.ini"); }

private Q_SLOTS:
    // Runs after each row: removes the written file so a later "no file" row has none, and drops
    // the responder that captured this row's boxes.
    void cleanup()
    {
        QFile::remove(ConfigPath());
        SetMessageBoxResponder({});
    }

    // An empty config means no file is written; an empty error means no box is expected.
    void creationReadsTheStoredSettings_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("details");
        QTest::addColumn<QString>("error");

        QTest::newRow("no file") << QByteArray() << true << QString();
        QTest::newRow("0: details") << QByteArray("[Other]\nViewStyle=0\n") << true << QString();
        // Lower-case section and key must still be found.
        QTest::newRow("1: thumbnails") << QByteArray("[other]\nviewstyle=1\n") << false << QString();
        // Any value other than 0 gives thumbnails, not only 1.
        QTest::newRow("7: thumbnails") << QByteArray("[Other]\nViewStyle=7\n") << false << QString();
        QTest::newRow("not a number: details, and said")
            << QByteArray("[Other]\nViewStyle=abc\n") << true << QStringLiteral("'abc' is not a valid integer value");
    }

    void creationReadsTheStoredSettings()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, details);
        QFETCH(QString, error);

        QTemporaryDir home;
        // A space, a dollar sign, quotes and a non-ASCII letter must survive the trip through the
        // file; the folder does not exist yet, and creation must make it.
        const QString saveFolder = home.filePath(QStringLiteral("Saved $ 'clips' ü"));
        if (!config.isEmpty()) {
            QFile file(ConfigPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // FileDir follows the row's text, so it lands in the same section; UTF-8 carries the
            // ü.
            file.write(config + "FileDir=" + saveFolder.toUtf8() + "\n");
        }
        // Without a file the built-in folder stays.
        SaveFolder = config.isEmpty() ? saveFolder : QStringLiteral("/nonexistent/built-in");
        QStringList errors;
        // Answers every box with OK and keeps its text, so no box waits and the texts can be
        // compared.
        SetMessageBoxResponder([&errors](const MessageBoxRequest &request) {
            errors << request.text;
            return int(IDOK);
        });

        auto form = std::make_unique<TForm1>();
        // Creation's reading of Config.ini happens here, not in the constructor.
        form->FormCreate();

        QCOMPARE(SaveFolder, saveFolder);
        QVERIFY(QDir(saveFolder).exists());
        QCOMPARE(form->Edit1->text(), saveFolder);
        QCOMPARE(form->ListView1->ViewStyle(), details ? TViewStyle::vsReport : TViewStyle::vsIcon);
        QCOMPARE(form->Details1->isChecked(), details);
        QCOMPARE(form->Thumbnails1->isChecked(), !details);
        QCOMPARE(errors, error.isEmpty() ? QStringList() : QStringList({error}));
        // Creation went on to the end: the tray icon is there.
        QVERIFY(TrayIcon && TrayIcon->IconVisible());
    }
};

// OwnProgramFolder is declared first, so it exists before the application and is destroyed after
// it.
int main(int argc, char **argv)
{
    const OwnProgramFolder programFolder;
    TApplication application(argc, argv);
    TestViewStyle test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_viewstyle.moc"
