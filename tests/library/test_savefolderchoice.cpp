// The save folder chosen in the folder browser: the list, Edit1, SaveFolder
// and "FileDir" change together on OK, not at all on Cancel, and a restart
// shows the chosen folder.

#include "FileCommandsSupport.h"
#include "WindowTestMain.h"

#include "platform/ini/IniFile.h"
#include "platform/shell/FolderBrowser.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

class TestSaveFolderChoice : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_old;
    QString m_new;
    QStringList m_asked;

    void Answer(const QString &folder)
    {
        SetFolderBrowserResponder([this, folder](const QString &title, const QString &start) {
            m_asked << title << start;
            return folder;
        });
    }

private Q_SLOTS:
    void init()
    {
        m_old = m_home.filePath(QStringLiteral("old"));
        m_new = m_home.filePath(QStringLiteral("New 'clips' $ ü"));
        QDir().mkpath(m_old);
        QDir().mkpath(m_new);
        WritePicture(m_old + QStringLiteral("/Snapshot1.jpg"));
        WritePicture(m_new + QStringLiteral("/Snapshot7.bmp"));
        WritePicture(m_new + QStringLiteral("/Snapshot8.jpg"));
        m_asked.clear();
    }

    void cleanup()
    {
        SetFolderBrowserResponder({});
        QDir(ConfigPath()).removeRecursively();
        QFile::remove(ConfigPath());
    }

    void okTakesTheFolderAndRestartKeepsIt()
    {
        auto form = MakeMainWindow(m_old);
        Answer(m_new);
        form->SpeedButton6->click();
        QTRY_VERIFY(!form->FileListScanRunning());

        QCOMPARE(m_asked, QStringList({"Please choose directory", m_old}));
        QCOMPARE(SaveFolder, m_new);
        QCOMPARE(form->Edit1->text(), m_new);
        QStringList rows = Captions(*form->ListView1);
        rows.sort();
        QCOMPARE(rows, QStringList({"Snapshot7.bmp", "Snapshot8.jpg"}));
        QCOMPARE(form->StatusBar1->PanelText(2), QStringLiteral("2 Images, 0 Videos"));
        QVERIFY(QFileInfo(m_new + QStringLiteral("/ThumbImage")).isDir());
        QVERIFY(ReadAll(ConfigPath()).contains("FileDir=" + m_new.toUtf8() + "\n"));

        form.reset();
        SaveFolder = QStringLiteral("/built-in");
        auto restarted = std::make_unique<TForm1>();
        restarted->FormCreate();
        QCOMPARE(restarted->Edit1->text(), m_new);
        QTRY_VERIFY(!restarted->FileListScanRunning());
        QCOMPARE(restarted->ListView1->Count(), 2);
    }

    // The new folder is read while the event loop goes on; its rows then
    // come in the scan's order (pictures ".jpg" then ".bmp", videos ".avi"
    // then ".wmv"), unsorted, and a second change drops the first one's scan.
    void rowsOfTheNewFolderComeInScanOrder()
    {
        const QString mixed = m_home.filePath(QStringLiteral("mixed"));
        QDir().mkpath(mixed);
        for (const char *name : {"c.bmp", "e.jpg", "a.bmp", "f.jpg"})
            WritePicture(mixed + QLatin1Char('/') + QLatin1String(name));
        for (const char *name : {"b.wmv", "d.avi"}) {
            QFile video(mixed + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(video.open(QIODevice::WriteOnly));
            video.write("no video inside");
        }
        auto form = MakeMainWindow(m_old);
        form->show();
        Answer(m_new);
        form->SpeedButton6Click();
        Answer(mixed);
        form->SpeedButton6Click();
        QCOMPARE(form->StatusBar1->PanelText(2), QString());
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(0);
        QTRY_VERIFY(!form->FileListScanRunning());
        QVERIFY(ticks > 0);

        const QStringList rows = Captions(*form->ListView1);
        QCOMPARE(rows.size(), 6);
        const QStringList kinds{"jpg", "bmp", "avi", "wmv"};
        for (int row = 1; row < rows.size(); ++row)
            QVERIFY2(kinds.indexOf(rows[row - 1].right(3)) <= kinds.indexOf(rows[row].right(3)), qPrintable(rows.join(' ')));
        QCOMPARE(form->StatusBar1->PanelText(2), QStringLiteral("4 Images, 2 Videos"));
    }

    void cancelChangesNothing()
    {
        auto form = MakeMainWindow(m_old);
        const QByteArray config = ReadAll(ConfigPath());
        Answer(QString());
        form->SpeedButton6Click();

        QCOMPARE(m_asked.size(), 2);
        QCOMPARE(SaveFolder, m_old);
        QCOMPARE(form->Edit1->text(), m_old);
        QCOMPARE(Captions(*form->ListView1), QStringList{"Snapshot1.jpg"});
        QCOMPARE(ReadAll(ConfigPath()), config);
    }

    // A folder where the settings file should be: the write is refused, the
    // error is raised for the application to show, and the list already
    // shows the folder that every command now uses.
    void refusedWriteLeavesListAndFolderAgreeing()
    {
        auto form = MakeMainWindow(m_old);
        QVERIFY(QFile::remove(ConfigPath()));
        QVERIFY(QDir().mkdir(ConfigPath()));
        Answer(m_new);

        QString error;
        try {
            form->SpeedButton6Click();
        } catch (const EIniFileException &refused) {
            error = refused.Message();
        }
        QVERIFY2(error.startsWith(QStringLiteral("Unable to write to")), qPrintable(error));
        QCOMPARE(SaveFolder, m_new);
        QCOMPARE(form->Edit1->text(), m_new);
        QTRY_COMPARE(form->ListView1->Count(), 2);
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestSaveFolderChoice>(argc, argv);
}

#include "test_savefolderchoice.moc"
