// The folder browser as the user meets it: its title, the folder it opens at,
// the new-folder button, and what OK and Cancel give back.

#include "platform/shell/FolderBrowser.h"
#include "platform/shell/FileDialogDriver.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// BrowseForFolder blocks in the modal dialog's own loop, so each check runs inside a
// FileDialogDriver act and records what it saw for comparison after the call returns.
class TestFolderBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensAtTheFolderAndGivesTheChoice()
    {
        QTemporaryDir home;
        // Quotes, a blank and a non-ASCII letter in the start folder, and a dollar sign in the
        // subfolder, check that names pass through unaltered.
        const QString start = home.filePath(QStringLiteral("Saved 'clips' ü"));
        QVERIFY(QDir().mkpath(start + QStringLiteral("/Chosen $1")));
        QString title;
        QString openedAt;
        bool canMakeFolder = false;
        FileDialogDriver chooser([&](QFileDialog &dialog) {
            title = dialog.windowTitle();
            openedAt = dialog.directory().absolutePath();
            auto *newFolder = dialog.findChild<QToolButton *>(QStringLiteral("newFolderButton"));
            canMakeFolder = newFolder && newFolder->isVisible() && newFolder->isEnabled();
            // The subfolder name is typed into the name box before accepting, so the result must
            // be the start folder plus "/Chosen $1".
            dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Chosen $1"));
            static_cast<QDialog &>(dialog).accept();
        });
        const QString chosen = BrowseForFolder(nullptr, QStringLiteral("Please choose directory"), start);

        QCOMPARE(title, QStringLiteral("Please choose directory"));
        QCOMPARE(openedAt, start);
        QVERIFY(canMakeFolder);
        QCOMPARE(chosen, start + QStringLiteral("/Chosen $1"));

        FileDialogDriver canceller([](QFileDialog &dialog) { dialog.reject(); });
        QCOMPARE(BrowseForFolder(nullptr, QStringLiteral("Please choose directory"), start), QString());
        // Acted shows the empty result came from a rejected dialog rather than from a call that
        // never showed one.
        QVERIFY(canceller.Acted());
    }
};

QTEST_MAIN(TestFolderBrowser)
#include "test_folderbrowser.moc"
