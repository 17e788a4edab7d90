#pragma once

#include "app/Controls.h"
#include "platform/ui/SysUtils.h"
#include "platform/ui/WindowClass.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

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
    QToolBar *ToolBar1;
    QToolButton *ToolButton1;
    QToolButton *ToolButton4;
    QToolButton *ToolButton13;
    QToolButton *ToolButton9;
    QToolButton *ToolButton3;
    QToolButton *ToolButton11;
    QToolButton *ToolButton14;
    QToolButton *ToolButton8;

    // Main menu
    QMenuBar *MainMenu1;
    QAction *Connect1;
    QAction *Recorder1;
    QAction *Pause1;
    QAction *Stop1;
    QAction *Snapshot1;
    QAction *Exit1;
    QAction *VideoSettings1;
    QAction *ImageSettings1;
    QAction *SizeSettings1;
    QAction *Keybord1;
    QAction *Schedule1;
    QAction *Help2;
    QAction *SubmitQuestion1;
    QAction *HomePage1;
    QAction *OtherProducts1;
    QAction *About1;

    // Pop-up menus
    QMenu *PopupMenu1;
    QAction *Rectangle;
    QAction *Ellipse;
    QMenu *PopupMenu6;
    QAction *Settings1;
    QAction *Adjust1;
    QAction *Size1;
    QMenu *PopupMenu7;
    QAction *Record1;
    QAction *Pause2;
    QAction *Stop2;
    QAction *ShowWindow;
    QAction *Exit2;
    QMenu *PopupMenu2;
    QAction *Openwith1;
    QAction *OpenFolder1;
    QMenu *PopupMenu4;
    QAction *Details1;
    QAction *Thumbnails1;
    QMenu *PopupMenu5;
    QAction *OpenFile1;
    QAction *Openwith2;
    QAction *OpenFolder2;
    QAction *Saveas1;
    QAction *mailto1;
    QAction *Delete1;

    // Hidden button under the video area; the first tab stop.
    QPushButton *Button1;

    // Video area
    TPanel *Panel7;
    TPanel *Panel1;
    QLabel *Image1;
    TPanel *Panel2;
    TVideoGrabber *VideoGrabber1;
    TPanel *Panel4;
    TSpeedButton *SpeedButton14;
    QLabel *Image4;
    TPanel *Panel11;
    QLabel *Label16;
    QLabel *Label17;
    QLabel *Label18;
    QLabel *Label19;
    QLabel *Label20;
    QLabel *Label21;
    TSpeedButton *SpeedButton15;
    TSpeedButton *SpeedButton16;
    TPanel *Panel5;
    TSpeedButton *SpeedButton13;
    QLabel *Image3;
    TPanel *Panel3;
    TProgressBar *ProgressBar1;
    QSlider *TrackBar1;
    TSpeedButton *SpeedButton11;
    QCheckBox *CheckBox1;
    TSpeedButton *SpeedButton12;
    QLabel *Image2;

    // File panel
    TPanel *Panel6;
    TPanel *Panel10;
    TSpeedButton *SpeedButton1;
    TSpeedButton *SpeedButton10;
    TPanel *Panel12;
    QLabel *Label1;
    QLineEdit *Edit1;
    TSpeedButton *SpeedButton6;
    TSpeedButton *SpeedButton7;
    TSpeedButton *SdButton1;
    TSpeedButton *SdButton2;
    TSpeedButton *SdButton3;
    TSpeedButton *SdButton4;
    QLabel *Unknow;
    TPanel *Panel9;
    TSpeedButton *SpeedButton8;
    TSpeedButton *SpeedButton9;
    TSpeedButton *SpeedButton2;
    TSpeedButton *SpeedButton3;
    TSpeedButton *SpeedButton5;
    TSpeedButton *SpeedButton4;
    TPanel *Panel13;
    TListView *ListView1;

    // Status bar
    TPanel *Panel8;
    TStatusBar *StatusBar1;

    // Timers
    TTimer *Timer1;
    TTimer *Timer2;
    TTimer *Timer3;
    TTimer *Timer4;
    TTimer *Timer5;
    TTimer *Timer6;

    // Image lists
    TImageList *ImageList1;
    TImageList *ImageList2;
    TImageList *ImageList3;
    TImageList *ImageList4;
    TImageList *ImageList6;
    TImageList *ImageList7;
    TImageList *ImageList8;
    TImageList *ImageList9;

    // Save dialogs, built by the first Save as
    QFileDialog *SaveDialog2 = nullptr;
    QFileDialog *SaveDialog3 = nullptr;

    // Message map: routes the window messages this window handles.
    void Dispatch(TMessage &message);
    void WMShowInstance(TMessage &message);
    void WMExitSizeMove(TMessage &message);
    void WMHookKey(TMessage &message);

    // Lifecycle
    void FormCreate();
    // Centres the window on the screen before it is shown the first time.
    void PlaceOnFirstShow();
    void FormShow();
    void FormClose(TCloseAction &action);
    void Exit1Click();
    void ShowWindowClick();

    // Capture commands
    void ToolButton1Click();
    void ToolButton4Click();
    void ToolButton13Click();
    void ToolButton9Click();
    void ToolButton3Click();
    void Settings1Click();
    void Adjust1Click();
    void Size1Click();
    void Timer2Timer();
    void Timer5Timer();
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

public:

    // Help and About
    void Help2Click();
    void SubmitQuestion1Click();
    void HomePage1Click();
    void OtherProducts1Click();
    void About1Click();

    // Audio input panel
    void VideoGrabber1AudioDeviceSelected();
    void Timer4Timer();
    void TrackBar1Change();
    void CheckBox1Click();
    void SpeedButton11Click();
    void SpeedButton12Click();
    void SpeedButton13Click();
    void SetAudioControlsEnabled(bool on);
    // TrackBar1's tag: its position kept by the last mute click.
    int TrackBar1Tag = 0;

    // Schedule panel
    void ToolButton8Click();
    void Timer6Timer();
    void SpeedButton14Click();
    void SpeedButton15Click();

    // Hotkeys
    void ToolButton14Click();
    void InstallHotkeyHook();
    void RemoveHotkeyHook();
    void RunHotkeyAction(int slot);

    // File list: scan, thumbnails, icons
    void RefreshFileList(bool rebuild);
    // The same, telling how many files of how many have been looked at.
    void RefreshFileList(bool rebuild, const std::function<void(int done, int total)> &progress);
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
    void SpeedButton1Click();
    void SpeedButton10Click();
    void Details1Click();
    void Thumbnails1Click();
    void ListView1ColumnClick(int column);
    int ListView1Compare(const TListItem &item1, const TListItem &item2);
    QColor ListView1CustomDrawItem(const TListItem &item);
    void SortFileList();

    // File commands
    void ListView1Click();
    void ListView1KeyDown(int key, Qt::KeyboardModifiers shift);
    void SpeedButton8Click();
    void SpeedButton9Click();
    void Openwith1Click();
    void OpenFolder1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton5Click();
    void SpeedButton4Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SaveDialog2TypeChange();
    void CreateSaveDialogs();
    void SdButton1Click();
    void SdButton2Click();

    // File-list host window
    void Button1Click();

protected:
    void showEvent(QShowEvent *event) override;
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

    WindowClassListener *m_windowClass;
    QTimer *m_sizeMoveEnd;
    bool m_everShown = false;
    bool m_centreWhenFramed = false;
    std::unique_ptr<BackgroundFolderScan> m_folderScan;
    FolderScanRequest FileListScanRequest(bool rebuild) const;
    void AddScannedRows(QVector<ScannedFile> scanned);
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
