#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/sysutils/SysUtils.h"
#include "platform/ui/WindowClass.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QToolBar;
class QFileDialog;
class TCoolTrayIcon;
class TImageList;
class TListView;
class TVideoGrabber;
struct TListItem;
struct FolderScanRequest;
struct ScannedFile;
class BackgroundFolderScan;
class ScanProgressWindow;

// The registered class of the main window: the key of the single-instance check.
inline constexpr char kMainWindowClassName[] = "Quenvar Webcam Recorder";

enum class TCloseAction { caNone, caHide, caFree, caMinimize };

class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *owner = nullptr);
    ~TForm1() override;

    // Toolbar
    QToolBar *ToolBar1;  // Toolbar
    QToolButton *ToolButton1;  // Connect
    QToolButton *ToolButton4;  // Record
    QToolButton *ToolButton13;  // Pause
    QToolButton *ToolButton9;  // Stop
    QToolButton *ToolButton3;  // Snapshot
    QToolButton *ToolButton11;  // Settings
    QToolButton *ToolButton14;  // Keyboard
    QToolButton *ToolButton8;  // Schedule

    // Main menu
    QMenuBar *MainMenu1;  // Menu bar
    QAction *Connect1;  // Connect
    QAction *Recorder1;  // Record
    QAction *Pause1;  // Pause
    QAction *Stop1;  // Stop
    QAction *Snapshot1;  // Snapshot
    QAction *Exit1;  // Exit
    QAction *VideoSettings1;  // Settings
    QAction *ImageSettings1;  // Adjust
    QAction *SizeSettings1;  // Size
    QAction *Keybord1;  // Keyboard
    QAction *Schedule1;  // Schedule
    QAction *Help2;  // Help
    QAction *SubmitQuestion1;  // Question
    QAction *HomePage1;  // Home page
    QAction *OtherProducts1;  // Products
    QAction *About1;  // About

    // Pop-up menus
    QMenu *PopupMenu1;  // Snapshot drop-down
    QAction *Rectangle;
    QAction *Ellipse;
    QMenu *PopupMenu6;  // Settings drop-down
    QAction *Settings1;  // Settings
    QAction *Adjust1;  // Adjust
    QAction *Size1;  // Size
    QMenu *PopupMenu7;  // Tray menu
    QAction *Record1;  // Record
    QAction *Pause2;  // Pause
    QAction *Stop2;  // Stop
    QAction *ShowWindow;
    QAction *Exit2;  // Exit
    QMenu *PopupMenu2;  // Open drop-down
    QAction *Openwith1;  // Open with
    QAction *OpenFolder1;  // Open folder
    QMenu *PopupMenu4;  // View drop-down
    QAction *Details1;  // Details
    QAction *Thumbnails1;  // Thumbnails
    QMenu *PopupMenu5;  // File list menu
    QAction *OpenFile1;  // Open
    QAction *Openwith2;  // Open with
    QAction *OpenFolder2;  // Open folder
    QAction *Saveas1;  // Save as
    QAction *mailto1;  // Mail to
    QAction *Delete1;  // Delete

    // Hidden button under the video area; the first tab stop.
    QPushButton *Button1;

    // Video area
    TPanel *Panel7;  // Video frame
    TPanel *Panel1;  // Video
    QLabel *Image1;  // Idle picture
    TPanel *Panel2;  // Live picture
    TVideoGrabber *VideoGrabber1;  // Camera
    TPanel *Panel4;  // Schedule corner
    TSpeedButton *SpeedButton14;  // Schedule panel
    QLabel *Image4;  // Schedule picture
    TPanel *Panel11;  // Schedule panel
    QLabel *Label16;  // Now
    QLabel *Label17;  // Start time
    QLabel *Label18;  // Stop time
    QLabel *Label19;  // "Now"
    QLabel *Label20;  // "Start"
    QLabel *Label21;  // "Stop"
    TSpeedButton *SpeedButton15;  // Schedule close
    TSpeedButton *SpeedButton16;  // Schedule dialog
    TPanel *Panel5;  // Sound corner
    TSpeedButton *SpeedButton13;  // Sound panel
    QLabel *Image3;  // Sound picture
    TPanel *Panel3;  // Sound panel
    TProgressBar *ProgressBar1;  // Level
    QSlider *TrackBar1;  // Volume
    TSpeedButton *SpeedButton11;  // Mute
    QCheckBox *CheckBox1;  // Record sound
    TSpeedButton *SpeedButton12;  // Sound close
    QLabel *Image2;  // Sound picture

    // File panel
    TPanel *Panel6;  // File panel
    TPanel *Panel10;  // File bar
    TSpeedButton *SpeedButton1;  // Files Manager
    TSpeedButton *SpeedButton10;  // View drop-down
    TPanel *Panel12;  // Save folder
    QLabel *Label1;  // "Save Folder:"
    QLineEdit *Edit1;  // Save folder
    TSpeedButton *SpeedButton6;  // Browse
    TSpeedButton *SpeedButton7;  // Open folder
    TSpeedButton *SdButton1;  // Hidden
    TSpeedButton *SdButton2;  // Hidden
    TSpeedButton *SdButton3;  // Hidden
    TSpeedButton *SdButton4;  // Hidden
    QLabel *Unknow;  // Unknown-file picture
    TPanel *Panel9;  // File buttons
    TSpeedButton *SpeedButton8;  // Open
    TSpeedButton *SpeedButton9;  // Open drop-down
    TSpeedButton *SpeedButton2;  // Delete
    TSpeedButton *SpeedButton3;  // Save as
    TSpeedButton *SpeedButton5;  // Mail to
    TSpeedButton *SpeedButton4;  // Rename
    TPanel *Panel13;  // List margin
    TListView *ListView1;  // File list

    // Status bar
    TPanel *Panel8;  // Status frame
    TStatusBar *StatusBar1;  // Status bar

    // Timers
    TTimer *Timer1;  // Stopped only
    TTimer *Timer2;  // Elapsed time
    TTimer *Timer3;  // Stopped only
    TTimer *Timer4;  // Level meter
    TTimer *Timer5;  // Title clock
    TTimer *Timer6;  // Schedule clock

    // Image lists
    TImageList *ImageList1;  // Toolbar pictures
    TImageList *ImageList2;  // Fold arrows
    TImageList *ImageList3;  // File icons
    TImageList *ImageList4;  // Thumbnails
    TImageList *ImageList6;  // Sound pictures
    TImageList *ImageList7;  // Type icons
    TImageList *ImageList8;  // Tray menu pictures
    TImageList *ImageList9;  // Tray icons

    // Save dialogs, built by the first Save as
    QFileDialog *SaveDialog2 = nullptr;  // Save snapshot
    QFileDialog *SaveDialog3 = nullptr;  // Save video

    // Message map: routes the window messages this window handles.
    void Dispatch(TMessage &message);
    void WMShowInstance(TMessage &message);
    void WMExitSizeMove(TMessage &message);
    void WMHookKey(TMessage &message);

    // Lifecycle
    void FormCreate();
    // Centres the window on the screen before it is shown the first time.
    void PlaceOnFirstShow();
    // The start shows the window before the other windows are made; what the
    // window does on being shown needs them, so it waits until
    // OtherFormsMade().
    void ShowBeforeOtherForms();
    void OtherFormsMade();
    // For an end of the process that takes no window down: finishes what
    // would outlive it, a running recording and the window class's socket.
    void FinishBeforeAbruptEnd();
    void FormShow();
    void FormClose(TCloseAction &action);
    void Exit1Click();  // Exit
    void ShowWindowClick();
    void setVisible(bool visible) override;

    // Capture commands
    void ToolButton1Click();  // Connect
    void ToolButton4Click();  // Record
    void ToolButton13Click();  // Pause
    void ToolButton9Click();  // Stop
    void ToolButton3Click();  // Snapshot
    void Settings1Click();  // Settings
    void Adjust1Click();  // Adjust
    void Size1Click();  // Size
    void Timer2Timer();  // Elapsed time
    void Timer5Timer();  // Title clock
    void VideoGrabber1DeviceLost();
    void VideoGrabber1RecordingFailed(const QString &reason);

private:
    void SetConnectedControls(bool connected);
    void SetRecordingControls(bool recording);
    void SetPauseControls(const QString &caption, int image);
    void ClearDoneMark();
    void InsertRecordingRow(const QString &firstFrame);
    void FinishRecording(bool playable, const QString &failure);
    QString RecordingWhereabouts(bool playable) const;
    void InsertSnapshotRow(const QString &path);

    // The recording's start as date and time, so the elapsed time holds past midnight.
    TDateTime m_recordingStartedAt = 0;

    // The message for a chosen sound device that has gone, named as the
    // Settings dialog shows it.
    QString SoundDeviceLostText() const;
    // Whether the level meter's sound device is gone, and the user told so.
    enum class SoundDeviceLoss { None, Seen, Told };
    void TellOfLostSoundDevice(bool lost);
    SoundDeviceLoss m_soundDeviceLoss = SoundDeviceLoss::None;

public:

    // Help and About
    void Help2Click();  // Help
    void SubmitQuestion1Click();  // Question
    void HomePage1Click();  // Home page
    void OtherProducts1Click();  // Products
    void About1Click();  // About

    // Audio input panel
    void VideoGrabber1AudioDeviceSelected();
    void Timer4Timer();  // Level meter
    void TrackBar1Change();  // Volume
    void CheckBox1Click();  // Record sound
    void SpeedButton11Click();  // Mute
    void SpeedButton12Click();  // Sound close
    void SpeedButton13Click();  // Sound panel
    void SetAudioControlsEnabled(bool on);
    // TrackBar1's tag: its position kept by the last mute click.
    int TrackBar1Tag = 0;

    // Schedule panel
    void ToolButton8Click();  // Schedule
    void Timer6Timer();  // Schedule clock
    void SpeedButton14Click();  // Schedule panel
    void SpeedButton15Click();  // Schedule close

    // Hotkeys
    void ToolButton14Click();  // Keyboard
    void InstallHotkeyHook();
    void RemoveHotkeyHook();
    void RunHotkeyAction(int slot);

    // File list: scan, thumbnails, icons
    void RefreshFileList(bool rebuild);
    void RefreshFileListInBackground(bool rebuild);
    bool FileListScanRunning() const;
    void ReloadFileList();
    QString FormatSeconds(int seconds);
    void UpdateFileCounts();
    void MakeThumbnail(const QString &path, int &width, int &height);
    void AddThumbnail(const QString &path);
    void BuildFileTypeIcons();
    void AddShellIcon(const QString &path);
    void AddFileTypeIcon(const QString &path, int row);

    // File list view
    void SpeedButton1Click();  // Files Manager
    void SpeedButton10Click();  // View drop-down
    void Details1Click();  // Details
    void Thumbnails1Click();  // Thumbnails
    void ListView1ColumnClick(int column);
    int ListView1Compare(const TListItem &item1, const TListItem &item2);
    static int CompareRows(const TListItem &item1, const TListItem &item2, int column, bool ascending);
    QColor ListView1CustomDrawItem(const TListItem &item);
    void SortFileList();

    // File commands
    void ListView1Click();  // File list
    void ListView1KeyDown(int key, Qt::KeyboardModifiers shift);
    void SpeedButton8Click();  // Open
    void SpeedButton9Click();  // Open drop-down
    void Openwith1Click();  // Open with
    void OpenFolder1Click();  // Open folder
    void SpeedButton2Click();  // Delete
    void SpeedButton3Click();  // Save as
    void SpeedButton5Click();  // Mail to
    void SpeedButton4Click();  // Rename
    void SpeedButton6Click();  // Browse
    void SpeedButton7Click();  // Open folder
    void SaveDialog2TypeChange();
    void CreateSaveDialogs();
    void SdButton1Click();  // Hidden
    void SdButton2Click();  // Hidden

    // File-list host window
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateImageLists();
    void CreateMenus();
    void CreatePopupMenus();
    void CreateToolBar(QWidget *client);
    void CreateVideoArea(QWidget *client);
    void CreateSchedulePanel();
    void CreateAudioPanel();
    void CreateFilePanel(QWidget *client);
    void CreateSidePanel();
    void CreateStatusBar(QWidget *client);
    void CreateTimers();
    void BindEvents();

    void CentreOnScreen();
    void CentreOnceFramed();
    void RunHeldShowWork();

    WindowClassListener *m_windowClass;
    QTimer *m_sizeMoveEnd;
    bool m_everShown = false;
    bool m_otherFormsPending = false;
    bool m_showWorkHeld = false;
    bool m_exposedSinceShow = false;
    bool m_centreWhenFramed = false;
    std::unique_ptr<BackgroundFolderScan> m_folderScan;
    std::unique_ptr<ScanProgressWindow> m_scanProgress;
    struct RowSort
    {
        int column;
        bool ascending;
        bool listWasEmpty;
    };
    // The last sort made while the scan ran.
    std::optional<RowSort> m_sortWhileScanning;
    FolderScanRequest FileListScanRequest(bool rebuild) const;
    void DropFolderScan();
    void AddScannedRows(QVector<ScannedFile> scanned, const std::optional<RowSort> &sortWhileScanning);
    void AddRowsInSortOrder(QVector<TListItem> rows, const std::optional<RowSort> &sortWhileScanning);
};

// The main unit's globals, with their start values.
extern TForm1 *Form1;
extern QString CurrentRecordingFile;
extern QString SaveFolder;
extern std::int32_t SnapshotCounter;
extern std::int32_t VideoCounter;
extern bool MainFormShown;
extern std::int32_t SortColumn;
extern std::array<bool, 5> SortAscending;
extern bool RecordingPaused;
extern bool PlaySoundAfterCapture;
extern bool MinimizeToTrayOnClose;
extern bool ExitRequested;
extern bool AutoConnectOnStart;
extern std::int32_t RecordFrameRate;
extern std::int32_t OutputFormatIndex;
extern std::array<std::uint8_t, 99> HotKeyVK;
extern std::array<std::uint8_t, 99> HotKeyCAS;
extern std::int32_t HotKeyCount;
extern bool HotkeysEnabled;
extern void *HookLibraryHandle;
extern TCoolTrayIcon *TrayIcon;
extern TDateTime RecordStartTime;
extern TDateTime TitleClockStart;
extern TDateTime PauseStartTime;

// The settings file Config.ini, in the settings folder.
QString ConfigFilePath();
