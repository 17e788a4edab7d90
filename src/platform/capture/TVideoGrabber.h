#pragma once

#include <QString>
#include <QWidget>

#include <memory>

// Where the component takes its pictures from.
enum TVideoSource { vs_VideoCaptureDevice };

// How a recording is compressed: always while it is recorded, picture and sound
// with the chosen compressors.
enum TCompressionMode { cm_CompressOnTheFly };
enum TCompressionType { ct_AudioVideo };

enum TFrameCaptureDest { fc_BmpFile, fc_JpegFile };

enum TDialog { dlg_VideoDevice = 0, dlg_VideoCompressor = 1, dlg_AudioCompressor = 2, dlg_StreamConfig = 3 };

// The capture component: lists the cameras, microphones and compressors, shows the
// live picture of the chosen camera, records it with sound into ".avi" (or, for a
// ".wmv" name, ASF with WMV 8 and WMA 8) while the picture goes on, pauses without
// leaving a gap, saves the current picture as BMP or JPEG, opens files in a small
// player and reads their facts.
//
// Lists are newline-separated texts; every choice is an index into its list, −1
// for none. The sound device is kept by its identity: its index follows the
// device in the list AudioDevices() returned last. Operations report failure
// only through their results. Everything is called on the GUI thread, and both
// signals arrive there.
class TVideoGrabber : public QWidget
{
    Q_OBJECT

public:
    explicit TVideoGrabber(QWidget *owner = nullptr);
    ~TVideoGrabber() override;

    // Starts GStreamer and the listing of the devices on a thread of their own,
    // so that windows can be built meanwhile; the first use of the devices
    // waits for them.
    static void StartDeviceListing();

    QString VideoDevices() const;
    int VideoDevice() const;
    void SetVideoDevice(int index);

    QString AudioDevices() const;
    int AudioDevice() const;
    void SetAudioDevice(int index); // raises AudioDeviceSelected
    // The chosen sound device has gone (unplugged) and is not back. Its index
    // still names it until AudioDevices() is read again; recordings with sound
    // are refused meanwhile.
    bool AudioDeviceLost() const;

    QString AudioInputs() const; // of the current audio device
    int AudioInput() const;      // kept per audio device
    void SetAudioInput(int index);

    QString AudioFormats() const; // "44100 Hz, 16-bit Stereo", ...
    int AudioFormat() const;
    void SetAudioFormat(int index);

    QString VideoCompressors() const;
    int VideoCompressor() const;
    void SetVideoCompressor(int index);

    QString AudioCompressors() const;
    int AudioCompressor() const;
    void SetAudioCompressor(int index);

    bool AudioRecording() const;
    void SetAudioRecording(bool on);

    // 0 (silent) to 65535 (full), kept per input of each audio device.
    int AudioInputLevel() const;
    void SetAudioInputLevel(int level);

    // −32768 (left) to 32767 (right).
    int AudioInputBalance() const;
    void SetAudioInputBalance(int balance);

    // Frames per second of recordings, whatever the camera delivers; 0: as delivered.
    double FrameRate() const;
    void SetFrameRate(double framesPerSecond);

    TVideoSource VideoSource() const;
    void SetVideoSource(TVideoSource source);

    // False when no camera is chosen or it gives no picture. With the preview
    // already running on the same settings it is left alone.
    bool StartPreview();
    void StopPreview();

    int VideoWidth() const;
    int VideoHeight() const;

    bool RecordingCanPause() const;
    void SetRecordingCanPause(bool canPause);
    TCompressionMode CompressionMode() const;
    void SetCompressionMode(TCompressionMode mode);
    TCompressionType CompressionType() const;
    void SetCompressionType(TCompressionType type);
    QString RecordingFileName() const;
    void SetRecordingFileName(const QString &fileName);
    // A recording started while held waits, paused, until the hold is released.
    bool HoldRecording() const;
    void SetHoldRecording(bool hold);

    // False, leaving no file, when the file cannot be written or the camera cannot
    // start; false too, leaving it untouched, when a file of that name is already
    // there. Starts the camera when the preview does not run.
    bool StartRecording();
    bool PauseRecording();
    bool ResumeRecording();
    // Returns when the file is closed: true when it holds a whole, playable
    // recording, false when nothing usable was recorded (the file it created is
    // then removed) or the file could not be finished.
    bool StopRecording();
    // 1024-byte units written by the running (or the last) recording.
    quint32 RecordingKBytesWrittenToDisk();
    // Where the last stopped recording's file is: its name, another path when it
    // or its folder was moved or renamed while recording, empty when it was deleted
    // (or nothing was kept).
    QString RecordedFilePlace() const;

    // The picture of the running preview, or the one the player stands on, written
    // to path before it returns; true only when the file was written.
    bool CaptureFrameSyncTo(TFrameCaptureDest destination, const QString &path);
    // The same for a file deleted a moment later: not waited for on the disk.
    bool CaptureFrameToTemporaryFile(TFrameCaptureDest destination, const QString &path);

    QString PlayerFileName() const;
    void SetPlayerFileName(const QString &fileName);
    bool AutoStartPlayer() const;
    void SetAutoStartPlayer(bool autoStart);
    bool OpenPlayer();
    void ClosePlayer();

    // The facts of a media file with a video stream; duration in 100-nanosecond
    // units. False, and every fact 0 or empty, for anything else.
    bool AVIInfo(const QString &path, qint64 &duration, qint64 &frameCount, int &videoWidth, int &videoHeight,
                 double &frameRate, int &bitRate, int &audioChannels, int &audioSampleRate, int &audioBits,
                 QString &videoCodec, QString &audioCodec);

    // Modal; what it changes is in force for the next preview or recording. True on OK.
    bool ShowDialog(TDialog dialog);

Q_SIGNALS:
    void AudioDeviceSelected();
    // The camera (or microphone) of the running preview failed or went away. A
    // running recording has already been ended where the device was lost; the
    // next StopRecording gives its result.
    void DeviceLost();
    // The running recording could not go on (its file could not be written, for
    // example a full disk); the preview goes on. The recording has already been
    // ended with what was written, as StopRecording ends it.
    void RecordingFailed(const QString &reason);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    QSize sizeHint() const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
