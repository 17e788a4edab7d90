/*
 * Connects and disconnects the webcam and opens its settings dialogs. The first toolbar button's
 * caption holds the connection state. The click handler reads it to choose between stopping and
 * starting the preview, and SetConnectedControls writes it back together with every control that
 * needs a camera. A lost device is answered by stopping the recording and disconnecting through
 * the same handlers.
 */
#include "app/Unit1.h"

#include "app/CommandSupport.h"
#include "platform/capture/TVideoGrabber.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/views/ImageList.h"
#include "settings/SettingUnit.h"

#include <QAction>
#include <QComboBox>

namespace {

// The first button's caption while no camera is connected; comparisons against it decide which
// state the window is in.
const QString kConnectCaption = QStringLiteral("Connect");

} // namespace

void TForm1::ToolButton1Click()
{
    Timer4->start();
    if (ToolButton1->text() != kConnectCaption) {
        if (!CurrentRecordingFile.isEmpty()) {
            const int answer = MessageBox(QStringLiteral("The webcam is recording video now.\n\nDo you want to Stop it?"),
                                          QStringLiteral("Note"), MB_YESNO);
            if (answer != IDYES)
                return;
            // A running recording is stopped before the preview so its file is closed. Answering
            // No keeps both running.
            ToolButton9Click();
        }
        VideoGrabber1->StopPreview();
        SetConnectedControls(false);
        Timer1->stop();
        Timer2->stop();
        Timer3->stop();
        return;
    }

    Panel2->show();
    Image1->hide();
    VideoGrabber1->SetVideoSource(vs_VideoCaptureDevice);
    VideoGrabber1->SetVideoDevice(SettingForm->cboVideoDevices->currentIndex());
    // On failure the idle picture comes back, and the controls stay in the disconnected state.
    if (!VideoGrabber1->StartPreview()) {
        ShowMessage(QStringLiteral("Can't connect WebCam"));
        Panel2->hide();
        Image1->show();
        return;
    }
    SetConnectedControls(true);
}

void TForm1::SetConnectedControls(bool connected)
{
    Panel2->setVisible(connected);
    Image1->setVisible(!connected);
    const QString caption = connected ? QStringLiteral("Disconnect") : kConnectCaption;
    ToolButton1->setText(caption);
    // Image 7 of the list shows the connected state and image 6 the disconnected one.
    SetControlImage(ToolButton1, ImageList1, connected ? 7 : 6);
    Connect1->setText(caption);
    for (QWidget *control : {static_cast<QWidget *>(ToolButton4), static_cast<QWidget *>(ToolButton3),
                             static_cast<QWidget *>(ToolButton11), static_cast<QWidget *>(ToolButton14),
                             static_cast<QWidget *>(ToolButton8), static_cast<QWidget *>(SpeedButton16)})
        control->setEnabled(connected);
    for (QAction *item : {Recorder1, Snapshot1, VideoSettings1, ImageSettings1, SizeSettings1})
        item->setEnabled(connected);
    // Stop stays disabled after connecting too, since no recording is running yet.
    ToolButton9->setEnabled(false);
    Stop1->setEnabled(false);
}

void TForm1::VideoGrabber1DeviceLost()
{
    // The component has ended the recording where the device was lost; its
    // clocks stop there, the status bar's showing the time it ran.
    if (!CurrentRecordingFile.isEmpty()) {
        Timer5->stop();
        // One last status bar update shows how long the recording ran before its timer stops.
        Timer2Timer();
        Timer2->stop();
    }
    // This message tells of a lost sound device too: the level meter need not.
    if (VideoGrabber1->AudioDeviceLost())
        m_soundDeviceLoss = SoundDeviceLoss::Told;
    if (MessageBox(QStringLiteral("Device is lost.\n\nPlease Check your Webcam."), QStringLiteral("Note"), MB_OK) == 0)
        return;
    if (!CurrentRecordingFile.isEmpty())
        ToolButton9Click();
    // A late report of a camera the window no longer shows must not connect it again.
    if (ToolButton1->text() != kConnectCaption)
        ToolButton1Click();
}

void TForm1::Adjust1Click()
{
    VideoGrabber1->ShowDialog(dlg_VideoDevice);
    VideoGrabber1->StartPreview();
}

void TForm1::Size1Click()
{
    VideoGrabber1->ShowDialog(dlg_StreamConfig);
    // The stored frame rate is set again after the format dialog, then the preview restarts.
    VideoGrabber1->SetFrameRate(RecordFrameRate);
    VideoGrabber1->StartPreview();
}

void TForm1::Settings1Click()
{
    SettingForm->exec();
}
