// On a real X server: the drop-down of the Open button and the view button's
// menu pop up where the main window's layout puts them.

#include "FileCommandsSupport.h"
#include "WindowTestMain.h"

#include <QMenu>
#include <QTemporaryDir>

class TestFilePanelMenus : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    std::unique_ptr<TForm1> m_form;

private Q_SLOTS:
    void initTestCase()
    {
        WritePicture(m_home.filePath(QStringLiteral("Snapshot1.jpg")));
        m_form = MakeMainWindow(m_home.path());
        m_form->move(100, 80);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->SpeedButton1->click();
        QTRY_VERIFY(m_form->SpeedButton10->isVisible());
    }

    void cleanupTestCase()
    {
        m_form.reset();
        QFile::remove(ConfigPath());
    }

    void viewMenuBelowTheViewButton()
    {
        QCOMPARE(m_form->Panel6->y(), 540);
        m_form->SpeedButton10->click();
        QTRY_VERIFY(m_form->PopupMenu4->isVisible());
        QCOMPARE(m_form->PopupMenu4->pos(), m_form->pos() + QPoint(517, 2 + 540 + 65));
        m_form->PopupMenu4->hide();
    }

    void openDropDownLeftOfItsArrow()
    {
        m_form->ListView1->SetSelected(0);
        m_form->ListView1Click();
        // The arrow's left 88 plus its panel's left 549 (650 - 101, aligned
        // right) less the Open button's width 84; its top 4 in the file panel.
        QCOMPARE(m_form->Panel9->x(), 549);
        m_form->SpeedButton9->click();
        QTRY_VERIFY(m_form->PopupMenu2->isVisible());
        QCOMPARE(m_form->PopupMenu2->pos(), m_form->pos() + QPoint(88 + 549 - 84, 4 + 540 + 65));
        QCOMPARE(m_form->PopupMenu2->actions().size(), 2);
        m_form->PopupMenu2->hide();
    }
};

int main(int argc, char **argv)
{
    return RunWindowTest<TestFilePanelMenus>(argc, argv);
}

#include "test_filepanelmenus.moc"
