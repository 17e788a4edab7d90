// The completion, open and rename dialogs: their layouts and the completion
// dialog's handlers.

#include "FileCommandsSupport.h"
#include "WindowTestMain.h"

#include "library/AuxiliaryUnits.h"
#include "platform/ui/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

class TestAuxiliaryDialogs : public QObject
{
    Q_OBJECT

private:
    // Holds the file the handler test creates and deletes; it is removed with the test object.
    QTemporaryDir m_home;

private Q_SLOTS:
    // Runs after each test function, so settings one test saves do not reach the next.
    void cleanup() { QFile::remove(ConfigPath()); }

    void outputFormLayout()
    {
        TOutputForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Complete"));
        QCOMPARE(form.size(), QSize(442, 121));
        // Each control with its expected geometry and caption. SpeedButton4 (Delete) sits left of
        // SpeedButton3 (Mail to), so the numbers do not follow the row.
        const QList<std::tuple<QWidget *, QRect, QString>> controls = {
            {form.SpeedButton1, QRect(16, 56, 75, 25), "Open File"},
            {form.SpeedButton2, QRect(96, 56, 75, 25), "Open Folder"},
            {form.SpeedButton4, QRect(176, 56, 75, 25), "Delete"},
            {form.SpeedButton3, QRect(256, 56, 75, 25), "Mail to"},
            {form.Button1, QRect(352, 56, 75, 25), "Close"},
            {form.CheckBox1, QRect(16, 96, 169, 17), "Don't show this dialog again."},
        };
        for (const auto &[control, geometry, caption] : controls) {
            QCOMPARE(control->geometry(), geometry);
            // Every entry, the check box included, is a QAbstractButton, which the cast relies on.
            QCOMPARE(static_cast<QAbstractButton *>(control)->text(), caption);
        }
        QCOMPARE(form.Edit1->geometry(), QRect(16, 16, 411, 21));
        QVERIFY(form.Edit1->text().isEmpty());
        QVERIFY(!form.CheckBox1->isChecked());
    }

    void openAndRenameFormLayouts()
    {
        TOpenForm open;
        QCOMPARE(open.windowTitle(), QStringLiteral("OpenForm"));
        QCOMPARE(open.size(), QSize(423, 273));
        QCOMPARE(open.Label1->text(), QStringLiteral("You have chosen to open"));
        QCOMPARE(open.GroupBox1->title(), QStringLiteral("What should program do with this file?"));
        QCOMPARE(open.RadioButton1->parentWidget(), open.GroupBox1);
        QCOMPARE(open.ComboBox1->currentText(), QStringLiteral("ComboBox1"));
        QCOMPARE(open.CheckBox1->text(), QStringLiteral("Do this automatically for files like this from now on."));
        QCOMPARE(open.Button1->geometry(), QRect(248, 240, 75, 25));
        QCOMPARE(open.Button2->text(), QStringLiteral("Cancel"));

        TRenameForm rename;
        QCOMPARE(rename.windowTitle(), QStringLiteral("Rename"));
        QCOMPARE(rename.Edit1->geometry(), QRect(32, 32, 321, 21));
        QCOMPARE(rename.Button1->geometry(), QRect(176, 80, 75, 25));
        QCOMPARE(rename.Button2->geometry(), QRect(272, 80, 75, 25));
    }

    void outputFormHandlers()
    {
        // The name carries spaces and single quotes, which the mail command must pass on as one
        // argument.
        const QString path = m_home.filePath(QStringLiteral("Video clip 'one'.avi"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QTemporaryDir programs;
        // The script named xdg-email only exits 0, and the recorders below capture what the
        // handlers open and start.
        PutFirstOnPath(programs.path(), QStringLiteral("xdg-email"), "#!/bin/sh\nexit 0\n");
        CommandRecorders recorders;
        TOutputForm form;
        form.Edit1->setText(path);

        form.SpeedButton1->click();
        form.SpeedButton2->click();
        // Opening the folder gives the file's folder with a trailing slash.
        QCOMPARE(recorders.record.opened, QStringList({path, m_home.path() + QLatin1Char('/')}));

        form.SpeedButton3->click();
        QCOMPARE(recorders.record.started.size(), 1);
        // mid(1) skips the first entry and checks only the arguments; the path with its spaces and
        // quotes stays one argument.
        QCOMPARE(recorders.record.started[0].mid(1),
                 QStringList({"--utf8", "--subject", "Pelorin", "--attach", path}));

        form.show();
        // With the box checked, Delete removes the file, hides the form and saves showoutput=0
        // under [general].
        form.CheckBox1->setChecked(true);
        form.SpeedButton4->click();
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!form.isVisible());
        QVERIFY(ReadAll(ConfigPath()).contains("[general]\nshowoutput=0"));

        // Close saves the box's state as well, now unchecked, and ends the dialog with result 1.
        form.CheckBox1->setChecked(false);
        form.show();
        form.Button1->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), 1);
        QVERIFY(ReadAll(ConfigPath()).contains("showoutput=1"));
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestAuxiliaryDialogs>(argc, argv);
}

#include "test_auxiliarydialogs.moc"
