/*
 * Tests MessageBox, ShowMessage and ShowErrorBox. With a responder installed, each call becomes a
 * recorded request, and the responder's answer is returned without a box. Without one, a real
 * QMessageBox opens. WhenBoxOpens then drives that box from a zero-time timer that runs inside the
 * box's modal loop. The flags decide the buttons and the icon. Escape or the close box answers
 * IDCANCEL, or IDOK when OK is the only button.
 */
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

// Acts on the box as soon as it is open, the way a person would.
template <typename Action>
void WhenBoxOpens(Action action)
{
    // The test is blocked in MessageBox until the box runs its modal loop, so the zero-time timer
    // fires with the box already active; the action is captured by value, so it outlives this
    // call.
    QTimer::singleShot(0, [action] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A failed QVERIFY only leaves the lambda, but QtTest still records the failure.
        QVERIFY(box);
        action(box);
    });
}

} // namespace

class DialogsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void responderAnswersInsteadOfABox()
    {
        QList<MessageBoxRequest> requests;
        SetMessageBoxResponder([&requests](const MessageBoxRequest &request) {
            requests.append(request);
            return int(IDNO);
        });
        // The call returns the responder's IDNO, and no box is shown.
        QCOMPARE(MessageBox("Delete the file?", "Warning", MB_YESNO | MB_ICONQUESTION), int(IDNO));
        ShowMessage("Can't connect WebCam");
        ShowErrorBox("Unable to write to /x/Config.ini", "Pelorin");
        // The responder is removed, so the real-box tests below open actual boxes.
        SetMessageBoxResponder({});

        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].kind, MessageBoxRequest::Kind::Box);
        QCOMPARE(requests[0].text, QStringLiteral("Delete the file?"));
        QCOMPARE(requests[0].caption, QStringLiteral("Warning"));
        QCOMPARE(requests[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION));
        QCOMPARE(requests[1].kind, MessageBoxRequest::Kind::Message);
        // Titled with the program's name, never with the clock the title shows.
        QCOMPARE(requests[1].caption, QStringLiteral("Pelorin"));
        QCOMPARE(requests[2].kind, MessageBoxRequest::Kind::Error);
        QCOMPARE(requests[2].caption, QStringLiteral("Pelorin"));
        QCOMPARE(requests[2].flags, unsigned(MB_OK | MB_ICONERROR));
    }

    void realBox_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("buttonCount");
        QTest::addColumn<int>("icon");

        QTest::newRow("OK/Cancel, Escape") << unsigned(MB_OKCANCEL | MB_ICONEXCLAMATION) << false << int(IDCANCEL) << 2
                                           << int(QMessageBox::Warning);
        QTest::newRow("OK/Cancel, close box") << unsigned(MB_OKCANCEL) << true << int(IDCANCEL) << 2
                                              << int(QMessageBox::NoIcon);
        QTest::newRow("Yes/No/Cancel, Escape") << unsigned(MB_YESNOCANCEL | MB_ICONQUESTION) << false << int(IDCANCEL)
                                               << 3 << int(QMessageBox::Question);
        QTest::newRow("OK, Escape") << unsigned(MB_OK | MB_ICONINFORMATION) << false << int(IDOK) << 1
                                    << int(QMessageBox::Information);
    }

    void realBox()
    {
        QFETCH(unsigned, flags);
        QFETCH(bool, closeBox);
        QFETCH(int, answer);
        QFETCH(int, buttonCount);
        QFETCH(int, icon);
        WhenBoxOpens([=](QMessageBox *box) {
            QCOMPARE(box->windowTitle(), QStringLiteral("Note"));
            QCOMPARE(box->text(), QStringLiteral("Please choose a file."));
            QCOMPARE(box->buttons().size(), buttonCount);
            QCOMPARE(int(box->icon()), icon);
            if (closeBox)
                box->close();
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        // Escape and the close box give the same answer; with OK alone, that answer is IDOK.
        QCOMPARE(MessageBox("Please choose a file.", "Note", flags), answer);
    }

    void realBoxAnswersWithTheButtonPressed()
    {
        WhenBoxOpens([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
        // The button clicked decides the answer: Yes gives IDYES.
        QCOMPARE(MessageBox("Delete the file?", "Warning", MB_YESNO), int(IDYES));
    }
};

QTEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
