/*
 * Builds the main window and connects every control to its handler. The constructor makes the
 * image lists first, then the pop-up menus, then the main menu. The toolbar and tray menu take
 * their pictures from the lists, and two toolbar buttons take their drop-downs from the pop-up
 * menus. Next come the toolbar, video area, file panel and status bar, stacked as bands with no
 * spacing, and then the timers, with BindEvents last so that every widget exists. Window messages
 * come from a quiet-time timer fed by move and resize events and from a window-class listener.
 * Dispatch routes both.
 */
#include "app/Unit1.h"

#include "library/ScanProgress.h"
#include "library/filelist/BackgroundFolderScan.h"
#include "library/filelist/FileListRow.h"
#include "platform/capture/TVideoGrabber.h"
#include "platform/tray/TCoolTrayIcon.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/views/ImageList.h"
#include "platform/ui/views/ListView.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

// Set by the TForm1 constructor.
TForm1 *Form1 = nullptr;

namespace {

// Every band is this wide. Stacked with no spacing, the band heights give a client 54 + 486 + 168
// + 21 = 729 pixels high.
constexpr int kClientWidth = 650;
constexpr int kToolBarHeight = 54;
constexpr int kVideoAreaHeight = 486;
constexpr int kFilePanelHeight = 168;
constexpr int kStatusStripHeight = 21;
// The face of the small panels laid over the live picture.
constexpr QRgb kPanelFace = 0xF0F0F0;
// The quiet time after the last move or resize event that ends a move.
constexpr int kSizeMoveQuietMs = 250;

// Appends a captioned action to the menu, disabled when enabled is false.
QAction *AddItem(QMenu *menu, const QString &caption, bool enabled = true)
{
    QAction *item = menu->addAction(caption);
    item->setEnabled(enabled);
    return item;
}

// Makes the item checkable and adds it to the group, whose exclusion policy decides how checking
// one item affects the others.
QAction *AddRadioItem(QMenu *menu, QActionGroup *group, const QString &caption, bool checked)
{
    QAction *item = AddItem(menu, caption);
    item->setCheckable(true);
    item->setChecked(checked);
    group->addAction(item);
    return item;
}

// The captions in a font small enough for the widest to fit its button, as it
// does in the system font the buttons were sized for.
void FitCaptions(const QList<QToolButton *> &buttons, const QString &widest)
{
    // The first button's font and width stand for all, so the list must not be empty; a 56-pixel
    // button leaves 56 - 8 = 48 pixels for the widest text.
    constexpr int kCaptionMargins = 8;
    const QFont font = FontFitting(buttons.front()->font(), widest, buttons.front()->width() - kCaptionMargins);
    for (QToolButton *button : buttons)
        button->setFont(font);
}

// The template parameter lets a subclass such as TMenuButton get the same setup. A 56 by 52 button
// with a 32-pixel icon over its caption fits the 54-pixel toolbar, and it never takes keyboard
// focus.
template <class Button = QToolButton>
Button *AddToolButton(QToolBar *toolBar, const QString &caption, const QPixmap &image, bool enabled)
{
    auto *button = new Button(toolBar);
    button->setText(caption);
    button->setIcon(QIcon(image));
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(56, 52);
    button->setFocusPolicy(Qt::NoFocus);
    button->setEnabled(enabled);
    toolBar->addWidget(button);
    return button;
}

QLabel *AddCaption(QWidget *parent, const QString &caption, const QRect &geometry, bool enabled = true)
{
    auto *label = new QLabel(caption, parent);
    label->setGeometry(geometry);
    label->setEnabled(enabled);
    return label;
}

TSpeedButton *AddSpeedButton(QWidget *parent, const QString &caption, const QRect &geometry)
{
    auto *button = new TSpeedButton(parent, caption);
    button->setGeometry(geometry);
    return button;
}

// A picture that acts like a button: a click runs the handler.
class ClickablePicture : public QObject
{
public:
    ClickablePicture(QLabel *picture, std::function<void()> onClick)
        : QObject(picture), m_onClick(std::move(onClick))
    {
        picture->installEventFilter(this);
    }

protected:
    // A mouse-button release on the picture runs the handler and is consumed; every other event
    // goes on to the base filter.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_onClick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

TForm1::TForm1(QWidget *owner)
    : QMainWindow(owner)
{
    Form1 = this;
    setWindowTitle(QStringLiteral("Pelorin"));
    setWindowIcon(QIcon(Picture(QStringLiteral("application"))));
    // No maximize button is among the flags, which matches the fixed-size layout below.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(ProgramFont());

    // The image lists come first because the tray menu and toolbar read pictures from them. The
    // pop-up menus come before CreateToolBar, which attaches PopupMenu1 and PopupMenu6.
    CreateImageLists();
    CreatePopupMenus();
    CreateMenus();

    auto *client = new QWidget(this);
    setCentralWidget(client);
    auto *bands = new QVBoxLayout(client);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(0);
    // Auto size: the window follows its contents.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Created before the video area, so the video area covers it.
    Button1 = new QPushButton(QStringLiteral("Button1"), client);
    Button1->setGeometry(376, 488, 75, 25);
    Button1->setFocusPolicy(Qt::StrongFocus);
    // Outside a dialog a push button takes Enter only when it is a default one.
    Button1->setAutoDefault(true);

    // Each call adds its band to the client layout, so this order is the top-to-bottom order on
    // screen.
    CreateToolBar(client);
    CreateVideoArea(client);
    CreateFilePanel(client);
    CreateStatusBar(client);
    // The timers must exist before BindEvents connects their handlers.
    CreateTimers();
    BindEvents();

    // Restarted by each move or resize while the window is visible, this timer fires once after
    // the quiet time and sends WM_EXITSIZEMOVE through Dispatch. The window is not visible during
    // construction, so move and resize events that arrive before this line do not reach the timer.
    m_sizeMoveEnd = new QTimer(this);
    m_sizeMoveEnd->setSingleShot(true);
    m_sizeMoveEnd->setInterval(kSizeMoveQuietMs);
    connect(m_sizeMoveEnd, &QTimer::timeout, this, [this] {
        TMessage message;
        message.Msg = WM_EXITSIZEMOVE;
        Dispatch(message);
    });

    // Messages arriving on the main window's registered class name go through the same Dispatch as
    // the timer's message.
    m_windowClass = new WindowClassListener(QString::fromLatin1(kMainWindowClassName), this);
    connect(m_windowClass, &WindowClassListener::messageReceived, this, [this](TMessage message) {
        Dispatch(message);
    });
}

// Qt parents own the widgets, menus and timers, and the unique_ptr members release the scan
// objects.
TForm1::~TForm1() = default;

void TForm1::CreateImageLists()
{
    // Makes a list of the given picture size and loads pictures 0 to count - 1 of the named set.
    // Lists 3, 4 and 7 start empty.
    auto fill = [this](int width, int height, const QString &list, int count) {
        auto *images = new TImageList(width, height, this);
        for (int i = 0; i < count; ++i)
            images->Add(ImageListPicture(list, i));
        return images;
    };
    ImageList1 = fill(32, 32, QStringLiteral("imagelist1"), 14);
    ImageList2 = fill(10, 10, QStringLiteral("imagelist2"), 2);
    ImageList3 = new TImageList(16, 16, this);
    ImageList4 = new TImageList(64, 64, this);
    ImageList6 = fill(16, 16, QStringLiteral("imagelist6"), 4);
    ImageList7 = new TImageList(16, 16, this);
    ImageList8 = fill(24, 24, QStringLiteral("imagelist8"), 6);
    ImageList9 = fill(16, 16, QStringLiteral("imagelist9"), 5);
}

void TForm1::CreateMenus()
{
    // menuBar() creates the bar on its first call.
    MainMenu1 = menuBar();

    QMenu *file = MainMenu1->addMenu(QStringLiteral("File"));
    Connect1 = AddItem(file, QStringLiteral("Connect"));
    file->addSeparator();
    // The capture items start disabled.
    Recorder1 = AddItem(file, QStringLiteral("Record"), false);
    Pause1 = AddItem(file, QStringLiteral("Pause"), false);
    Stop1 = AddItem(file, QStringLiteral("Stop"), false);
    Snapshot1 = AddItem(file, QStringLiteral("Snapshot"), false);
    file->addSeparator();
    Exit1 = AddItem(file, QStringLiteral("Exit"));

    QMenu *options = MainMenu1->addMenu(QStringLiteral("Options"));
    VideoSettings1 = AddItem(options, QStringLiteral("Recorder Settings..."), false);
    ImageSettings1 = AddItem(options, QStringLiteral("Adjust Settings..."), false);
    SizeSettings1 = AddItem(options, QStringLiteral("Size Settings..."), false);
    options->addSeparator();
    Keybord1 = AddItem(options, QStringLiteral("Keybord Settings..."), false);
    Schedule1 = AddItem(options, QStringLiteral("Schedule Settings..."), false);

    QMenu *help = MainMenu1->addMenu(QStringLiteral("Help"));
    Help2 = AddItem(help, QStringLiteral("Help"));
    help->addSeparator();
    SubmitQuestion1 = AddItem(help, QStringLiteral("Submit Question"));
    HomePage1 = AddItem(help, QStringLiteral("Pelorin Website"));
    OtherProducts1 = AddItem(help, QStringLiteral("Quenvar Other Products"));
    help->addSeparator();
    About1 = AddItem(help, QStringLiteral("About"));
}

void TForm1::CreatePopupMenus()
{
    PopupMenu1 = new QMenu(this);
    auto *snapshotFormat = new QActionGroup(PopupMenu1);
    // Checked at start, so the first snapshot is a JPEG.
    Rectangle = AddRadioItem(PopupMenu1, snapshotFormat, QStringLiteral("Jpg File"), true);
    Ellipse = AddRadioItem(PopupMenu1, snapshotFormat, QStringLiteral("Bmp File"), false);

    PopupMenu6 = new QMenu(this);
    Settings1 = AddItem(PopupMenu6, QStringLiteral("Recorder"));
    Adjust1 = AddItem(PopupMenu6, QStringLiteral("Adjust"));
    Size1 = AddItem(PopupMenu6, QStringLiteral("Set Size"));

    PopupMenu7 = new QMenu(this);
    Record1 = AddItem(PopupMenu7, QStringLiteral("Record"));
    // The tray menu pictures come from ImageList8 by index: 0 record, 2 pause, 1 stop, 5 show
    // window, 4 exit.
    Record1->setIcon(ImageList8->GetIcon(0));
    Pause2 = AddItem(PopupMenu7, QStringLiteral("Pause"), false);
    Pause2->setIcon(ImageList8->GetIcon(2));
    Stop2 = AddItem(PopupMenu7, QStringLiteral("Stop"), false);
    Stop2->setIcon(ImageList8->GetIcon(1));
    PopupMenu7->addSeparator();
    ShowWindow = AddItem(PopupMenu7, QStringLiteral("Show Window"));
    ShowWindow->setIcon(ImageList8->GetIcon(5));
    PopupMenu7->addSeparator();
    Exit2 = AddItem(PopupMenu7, QStringLiteral("Exit"));
    Exit2->setIcon(ImageList8->GetIcon(4));

    PopupMenu2 = new QMenu(this);
    Openwith1 = AddItem(PopupMenu2, QStringLiteral("Open with..."));
    OpenFolder1 = AddItem(PopupMenu2, QStringLiteral("Open Folder"));

    PopupMenu4 = new QMenu(this);
    auto *viewStyle = new QActionGroup(PopupMenu4);
    // Choosing the checked item again unchecks it, so the group allows none.
    viewStyle->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    Details1 = AddRadioItem(PopupMenu4, viewStyle, QStringLiteral("Details"), false);
    Thumbnails1 = AddRadioItem(PopupMenu4, viewStyle, QStringLiteral("Thumbnails"), false);

    PopupMenu5 = new QMenu(this);
    OpenFile1 = AddItem(PopupMenu5, QStringLiteral("Open File"));
    Openwith2 = AddItem(PopupMenu5, QStringLiteral("Open With..."));
    OpenFolder2 = AddItem(PopupMenu5, QStringLiteral("Open Folder"));
    PopupMenu5->addSeparator();
    Saveas1 = AddItem(PopupMenu5, QStringLiteral("Save as..."));
    mailto1 = AddItem(PopupMenu5, QStringLiteral("Mail to..."));
    PopupMenu5->addSeparator();
    Delete1 = AddItem(PopupMenu5, QStringLiteral("Delete"));
}

void TForm1::CreateToolBar(QWidget *client)
{
    ToolBar1 = new QToolBar(client);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setFixedSize(kClientWidth, kToolBarHeight);
    ToolBar1->setContentsMargins(0, 0, 0, 0);
    ToolBar1->setIconSize(QSize(32, 32));
    client->layout()->addWidget(ToolBar1);

    // The toolbar pictures come from ImageList1 by index, from 0 to 13.
    ToolButton1 = AddToolButton(ToolBar1, QStringLiteral("Connect"), ImageList1->GetBitmap(6), true);
    ToolBar1->addSeparator();
    ToolButton4 = AddToolButton(ToolBar1, QStringLiteral("Record"), ImageList1->GetBitmap(0), false);
    ToolButton13 = AddToolButton(ToolBar1, QStringLiteral("Pause"), ImageList1->GetBitmap(2), false);
    ToolButton9 = AddToolButton(ToolBar1, QStringLiteral("Stop"), ImageList1->GetBitmap(1), false);
    ToolButton3 = AddToolButton(ToolBar1, QStringLiteral("Snapshot"), ImageList1->GetBitmap(8), false);
    // With MenuButtonPopup the main part of the button runs ToolButton3Click and the arrow opens
    // the format menu.
    ToolButton3->setMenu(PopupMenu1);
    ToolButton3->setPopupMode(QToolButton::MenuButtonPopup);
    // A drop-down button is wider by its arrow.
    ToolButton3->setFixedWidth(70);
    ToolBar1->addSeparator();
    // With InstantPopup any press opens the Settings menu, and BindEvents binds no click handler
    // to this button.
    ToolButton11 = AddToolButton<TMenuButton>(ToolBar1, QStringLiteral("Settings"), ImageList1->GetBitmap(11), false);
    ToolButton11->setMenu(PopupMenu6);
    ToolButton11->setPopupMode(QToolButton::InstantPopup);
    ToolButton14 = AddToolButton(ToolBar1, QStringLiteral("Keybord"), ImageList1->GetBitmap(12), false);
    ToolButton8 = AddToolButton(ToolBar1, QStringLiteral("Schedule"), ImageList1->GetBitmap(13), false);
    // "Disconnect" is not among the captions set here, so fitting to it leaves room for it on the
    // buttons.
    FitCaptions({ToolButton1, ToolButton4, ToolButton13, ToolButton9, ToolButton3, ToolButton11, ToolButton14, ToolButton8},
                QStringLiteral("Disconnect"));
}

void TForm1::CreateVideoArea(QWidget *client)
{
    Panel7 = new TPanel(client);
    Panel7->setFixedSize(kClientWidth, kVideoAreaHeight);
    // Opaque, so that each preview frame leaves the Button1 it covers unpainted.
    Panel7->setAutoFillBackground(true);
    client->layout()->addWidget(Panel7);

    // The black 640 by 480 video panel sits 5 and 3 pixels into its frame. The 480 by 360 idle
    // picture is centred on it: (640 - 480) / 2 = 80 and (480 - 360) / 2 = 60.
    Panel1 = new TPanel(Panel7, Qt::black);
    Panel1->setGeometry(5, 3, 640, 480);
    Image1 = AddPicture(Panel1, Picture(QStringLiteral("idle")), QRect(80, 60, 480, 360));

    // The live picture covers the whole video panel and starts hidden. The camera view and the
    // corner panels are its children, so they appear only with it.
    Panel2 = new TPanel(Panel1, Qt::black);
    Panel2->setGeometry(0, 0, 640, 480);
    Panel2->hide();
    VideoGrabber1 = new TVideoGrabber(Panel2);
    VideoGrabber1->setGeometry(0, 0, 640, 480);

    Panel4 = new TPanel(Panel2, QColor(kPanelFace));
    // At x 593 the 20-pixel corner ends at 613, 27 pixels short of the right edge.
    Panel4->setGeometry(593, 5, 20, 20);
    SpeedButton14 = AddSpeedButton(Panel4, QString(), QRect(0, 0, 20, 20));
    SpeedButton14->SetGlyph(Picture(QStringLiteral("schedule_button")));
    // The same picture at the same place, starting hidden. BindEvents makes a click on it run the
    // same handler as the button.
    Image4 = AddPicture(Panel4, Picture(QStringLiteral("schedule_button")), QRect(0, 0, 20, 20));
    Image4->hide();
    // The schedule panel spans x 448 to 633 and y 5 to 66, over the corner button. It is created
    // later, so as a later sibling it stacks on top when shown.
    CreateSchedulePanel();

    Panel5 = new TPanel(Panel2, QColor(kPanelFace));
    Panel5->setGeometry(593, 433, 20, 20);
    SpeedButton13 = AddSpeedButton(Panel5, QString(), QRect(0, 0, 20, 20));
    SpeedButton13->SetGlyph(ImageList6->GetBitmap(0));
    // Takes the button's place while sound recording is off, so that the
    // audio panel can still be opened to switch it back on.
    Image3 = AddPicture(Panel5, Picture(QStringLiteral("speaker_grey")), QRect(0, 0, 20, 20));
    Image3->hide();
    // The audio panel spans y 309 to 473, over this corner at y 433 to 453. It is created after
    // the corner, so it stacks above it.
    CreateAudioPanel();
}

void TForm1::CreateSchedulePanel()
{
    Panel11 = new TPanel(Panel2, QColor(kPanelFace));
    Panel11->setGeometry(448, 5, 185, 61);
    Panel11->hide();
    Label19 = AddCaption(Panel11, QStringLiteral("Now"), QRect(5, 4, 30, 16));
    Label16 = AddCaption(Panel11, QString(), QRect(36, 4, 129, 16));
    Label20 = AddCaption(Panel11, QStringLiteral("Start"), QRect(5, 22, 30, 16), false);
    Label17 = AddCaption(Panel11, QStringLiteral("-"), QRect(36, 22, 146, 16), false);
    Label21 = AddCaption(Panel11, QStringLiteral("Stop"), QRect(5, 40, 30, 16), false);
    Label18 = AddCaption(Panel11, QStringLiteral("-"), QRect(36, 40, 124, 16), false);
    SpeedButton15 = AddSpeedButton(Panel11, QString(), QRect(166, 2, 16, 16));
    SpeedButton15->SetGlyph(Picture(QStringLiteral("hide_button")));
    SpeedButton16 = AddSpeedButton(Panel11, QStringLiteral("..."), QRect(160, 40, 22, 18));
}

void TForm1::CreateAudioPanel()
{
    Panel3 = new TPanel(Panel2, QColor(kPanelFace));
    Panel3->setGeometry(544, 309, 89, 164);
    Panel3->hide();
    Image2 = AddPicture(Panel3, Picture(QStringLiteral("audio_panel")), QRect(4, 4, 16, 16));
    ProgressBar1 = AddLevelMeter(Panel3, QRect(10, 24, 14, 110));
    TrackBar1 = new QSlider(Qt::Vertical, Panel3);
    // The full 16-bit range; a tick every 6553 gives about ten intervals over 65535.
    TrackBar1->setRange(0, 65535);
    // Position 0 at the top: the full level.
    TrackBar1->setInvertedAppearance(true);
    TrackBar1->setTickInterval(6553);
    TrackBar1->setTickPosition(QSlider::TicksRight);
    // Set before BindEvents connects valueChanged, so this start value does not run
    // TrackBar1Change.
    TrackBar1->setValue(1);
    TrackBar1->setGeometry(34, 20, 30, 118);
    SpeedButton11 = AddSpeedButton(Panel3, QString(), QRect(66, 60, 20, 20));
    SpeedButton11->SetGroupIndex(1, true);
    SpeedButton11->SetGlyph(ImageList6->GetBitmap(0));
    CheckBox1 = new QCheckBox(QStringLiteral("Record"), Panel3);
    CheckBox1->setToolTip(QStringLiteral("Record Audio"));
    CheckBox1->setGeometry(8, 142, 70, 18);
    SpeedButton12 = AddSpeedButton(Panel3, QString(), QRect(70, 2, 16, 16));
    SpeedButton12->SetGlyph(Picture(QStringLiteral("hide_button")));
}

void TForm1::CreateFilePanel(QWidget *client)
{
    Panel6 = new TPanel(client);
    Panel6->setFixedSize(kClientWidth, kFilePanelHeight);
    client->layout()->addWidget(Panel6);
    auto *panelLayout = new QVBoxLayout(Panel6);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);

    Panel10 = new TPanel(Panel6);
    Panel10->setFixedHeight(28);
    panelLayout->addWidget(Panel10);
    SpeedButton1 = AddSpeedButton(Panel10, QStringLiteral("   Files Manager"), QRect(4, 2, 113, 22));
    SpeedButton1->SetGroupIndex(3, true);
    SpeedButton1->SetMarkedGlyph(ImageList2->GetBitmap(0));
    SpeedButton10 = AddSpeedButton(Panel10, QString(), QRect(517, 2, 33, 22));
    SpeedButton10->SetMarkedGlyph(Picture(QStringLiteral("open_arrow")), Picture(QStringLiteral("view_button")),
                                  QPoint(21, 7));
    SpeedButton10->hide();

    Panel12 = new TPanel(Panel10);
    Panel12->setGeometry(152, 3, 337, 23);
    Label1 = AddCaption(Panel12, QStringLiteral("Save Folder:"), QRect(0, 4, 70, 16));
    Edit1 = new QLineEdit(Panel12);
    Edit1->setGeometry(72, 1, 214, 21);
    Edit1->setReadOnly(true);
    Edit1->setEnabled(false);
    SpeedButton6 = AddSpeedButton(Panel12, QStringLiteral("..."), QRect(289, 1, 23, 21));
    SpeedButton7 = AddSpeedButton(Panel12, QString(), QRect(314, 1, 23, 21));
    SpeedButton7->SetGlyph(Picture(QStringLiteral("open_folder")));

    SdButton1 = AddSpeedButton(Panel10, QString(), QRect(624, 5, 19, 19));
    SdButton2 = AddSpeedButton(Panel10, QString(), QRect(546, 5, 19, 19));
    SdButton3 = AddSpeedButton(Panel10, QString(), QRect(572, 5, 19, 19));
    SdButton4 = AddSpeedButton(Panel10, QString(), QRect(596, 5, 19, 19));
    // The four buttons share group index 1 and start hidden.
    for (TSpeedButton *button : {SdButton1, SdButton2, SdButton3, SdButton4}) {
        button->SetGroupIndex(1, true);
        button->hide();
    }
    Unknow = AddPicture(Panel10, Picture(QStringLiteral("unknow")), QRect(0, 0, 64, 64));
    Unknow->hide();

    // With the 6-pixel margin on the left and the 101-pixel side panel, the list gets the
    // remaining stretch: 650 - 6 - 101 = 543 pixels wide. It is 168 - 28 = 140 pixels high below
    // the file bar.
    auto *listRow = new QHBoxLayout;
    listRow->setContentsMargins(0, 0, 0, 0);
    listRow->setSpacing(0);
    panelLayout->addLayout(listRow, 1);
    Panel13 = new TPanel(Panel6);
    Panel13->setFixedWidth(6);
    listRow->addWidget(Panel13);
    ListView1 = new TListView(Panel6);
    ListView1->AddColumn(QStringLiteral("FileName"), 150);
    ListView1->AddColumn(QStringLiteral("Date"), 120);
    ListView1->AddColumn(QStringLiteral("Size"), 150);
    ListView1->AddColumn(QStringLiteral("Type"), 100);
    ListView1->AddColumn(QStringLiteral("State"), 70);
    ListView1->SetViewStyle(TViewStyle::vsReport);
    ListView1->SetLargeImages(ImageList4);
    ListView1->SetSmallImages(ImageList3);
    ListView1->SetPopupMenu(PopupMenu5);
    ListView1->SetCaptionClasses(CaptionKindOf, CaptionKinds);
    // The list starts hidden.
    ListView1->hide();
    listRow->addWidget(ListView1, 1);
    CreateSidePanel();
    listRow->addWidget(Panel9);
}

void TForm1::CreateSidePanel()
{
    Panel9 = new TPanel(Panel6);
    Panel9->setFixedWidth(101);
    // The buttons step down by 26 pixels with 24-pixel heights, leaving 2-pixel gaps. The 84-pixel
    // Open plus its 9-pixel arrow match the 93-pixel width of the others.
    SpeedButton8 = AddSpeedButton(Panel9, QStringLiteral("Open        "), QRect(4, 4, 84, 24));
    SpeedButton8->SetGlyph(Picture(QStringLiteral("open_file")));
    SpeedButton9 = AddSpeedButton(Panel9, QString(), QRect(88, 4, 9, 24));
    SpeedButton9->SetMarkedGlyph(Picture(QStringLiteral("open_arrow")));
    SpeedButton2 = AddSpeedButton(Panel9, QStringLiteral(" Delete     "), QRect(4, 30, 93, 24));
    SpeedButton2->SetGlyph(Picture(QStringLiteral("delete_file")));
    SpeedButton3 = AddSpeedButton(Panel9, QStringLiteral("Save as..."), QRect(4, 56, 93, 24));
    SpeedButton3->SetGlyph(Picture(QStringLiteral("save_as")));
    SpeedButton5 = AddSpeedButton(Panel9, QStringLiteral("Mail to... "), QRect(4, 82, 93, 24));
    SpeedButton5->SetGlyph(Picture(QStringLiteral("mail_to")));
    SpeedButton4 = AddSpeedButton(Panel9, QStringLiteral("Rename..."), QRect(4, 108, 93, 24));
    SpeedButton4->hide();
    // The file buttons start disabled.
    for (TSpeedButton *button : {SpeedButton8, SpeedButton9, SpeedButton2, SpeedButton3, SpeedButton5})
        button->setEnabled(false);
}

void TForm1::CreateStatusBar(QWidget *client)
{
    Panel8 = new TPanel(client);
    Panel8->setFixedSize(kClientWidth, kStatusStripHeight);
    client->layout()->addWidget(Panel8);
    StatusBar1 = new TStatusBar(Panel8, 4, 150);
    StatusBar1->setGeometry(0, 0, kClientWidth, kStatusStripHeight);
}

void TForm1::CreateTimers()
{
    // BindEvents gives Timer1 and Timer3 no handler.
    Timer1 = new TTimer(1000, this);
    Timer2 = new TTimer(1000, this);
    Timer3 = new TTimer(1000, this);
    Timer4 = new TTimer(100, this);
    Timer4->Tag = 1;
    Timer5 = new TTimer(500, this);
    Timer6 = new TTimer(500, this);
}

void TForm1::CreateSaveDialogs()
{
    // Qt's own dialog, so that the type change can reach the file-name box.
    // Each filter is its bare pattern, which the dialog shows as it stands.
    // "Save as..." asks about replacing the file it really writes, whose
    // extension the filter decides, so the dialog asks nothing itself.
    const auto makeDialog = [this] {
        // Each dialog is parented to the window, so the window frees it.
        auto *dialog = new QFileDialog(this);
        dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        return dialog;
    };
    SaveDialog2 = makeDialog();
    SaveDialog2->setNameFilters({QStringLiteral("*.jpg"), QStringLiteral("*.bmp")});
    SaveDialog3 = makeDialog();
    SaveDialog3->setNameFilters({QStringLiteral("*.avi")});
    // Only the snapshot dialog reacts to a change of file type.
    connect(SaveDialog2, &QFileDialog::filterSelected, this, &TForm1::SaveDialog2TypeChange);
}

void TForm1::BindEvents()
{
    const EventBinder<TForm1> bind{this};
    // Several controls share one handler. For example, Record runs ToolButton4Click from the
    // toolbar, from the File menu and from the tray menu.
    bind.OnClick(ToolButton1, &TForm1::ToolButton1Click);
    bind.OnClick(ToolButton4, &TForm1::ToolButton4Click);
    bind.OnClick(ToolButton13, &TForm1::ToolButton13Click);
    bind.OnClick(ToolButton9, &TForm1::ToolButton9Click);
    bind.OnClick(ToolButton3, &TForm1::ToolButton3Click);
    bind.OnClick(ToolButton14, &TForm1::ToolButton14Click);
    bind.OnClick(ToolButton8, &TForm1::ToolButton8Click);

    bind.OnTrigger(Connect1, &TForm1::ToolButton1Click);
    bind.OnTrigger(Recorder1, &TForm1::ToolButton4Click);
    bind.OnTrigger(Pause1, &TForm1::ToolButton13Click);
    bind.OnTrigger(Stop1, &TForm1::ToolButton9Click);
    bind.OnTrigger(Snapshot1, &TForm1::ToolButton3Click);
    bind.OnTrigger(Exit1, &TForm1::Exit1Click);
    bind.OnTrigger(VideoSettings1, &TForm1::Settings1Click);
    bind.OnTrigger(ImageSettings1, &TForm1::Adjust1Click);
    bind.OnTrigger(SizeSettings1, &TForm1::Size1Click);
    bind.OnTrigger(Schedule1, &TForm1::ToolButton8Click);
    bind.OnTrigger(Help2, &TForm1::Help2Click);
    bind.OnTrigger(SubmitQuestion1, &TForm1::SubmitQuestion1Click);
    bind.OnTrigger(HomePage1, &TForm1::HomePage1Click);
    bind.OnTrigger(OtherProducts1, &TForm1::OtherProducts1Click);
    bind.OnTrigger(About1, &TForm1::About1Click);

    bind.OnTrigger(Settings1, &TForm1::Settings1Click);
    bind.OnTrigger(Adjust1, &TForm1::Adjust1Click);
    bind.OnTrigger(Size1, &TForm1::Size1Click);
    bind.OnTrigger(Record1, &TForm1::ToolButton4Click);
    bind.OnTrigger(Pause2, &TForm1::ToolButton13Click);
    bind.OnTrigger(Stop2, &TForm1::ToolButton9Click);
    bind.OnTrigger(ShowWindow, &TForm1::ShowWindowClick);
    bind.OnTrigger(Exit2, &TForm1::Exit1Click);
    bind.OnTrigger(Openwith1, &TForm1::Openwith1Click);
    bind.OnTrigger(OpenFolder1, &TForm1::OpenFolder1Click);
    bind.OnTrigger(Details1, &TForm1::Details1Click);
    bind.OnTrigger(Thumbnails1, &TForm1::Thumbnails1Click);
    bind.OnTrigger(OpenFile1, &TForm1::SpeedButton8Click);
    bind.OnTrigger(Openwith2, &TForm1::Openwith1Click);
    bind.OnTrigger(OpenFolder2, &TForm1::OpenFolder1Click);
    bind.OnTrigger(Saveas1, &TForm1::SpeedButton3Click);
    bind.OnTrigger(mailto1, &TForm1::SpeedButton5Click);
    bind.OnTrigger(Delete1, &TForm1::SpeedButton2Click);

    bind.OnClick(Button1, &TForm1::Button1Click);
    bind.OnClick(SpeedButton14, &TForm1::SpeedButton14Click);
    // The filter object is owned by Image4, so this new does not need a matching delete.
    new ClickablePicture(Image4, [this] { SpeedButton14Click(); });
    bind.OnClick(SpeedButton15, &TForm1::SpeedButton15Click);
    // The schedule panel's "..." button opens the same schedule command as the toolbar.
    bind.OnClick(SpeedButton16, &TForm1::ToolButton8Click);
    bind.OnClick(SpeedButton13, &TForm1::SpeedButton13Click);
    new ClickablePicture(Image3, [this] { SpeedButton13Click(); });
    bind.OnClick(SpeedButton11, &TForm1::SpeedButton11Click);
    bind.OnClick(SpeedButton12, &TForm1::SpeedButton12Click);
    // valueChanged also fires on programmatic changes; it is connected after the start value was
    // set.
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm1::TrackBar1Change);
    connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);

    bind.OnClick(SpeedButton1, &TForm1::SpeedButton1Click);
    bind.OnClick(SpeedButton10, &TForm1::SpeedButton10Click);
    bind.OnClick(SpeedButton6, &TForm1::SpeedButton6Click);
    bind.OnClick(SpeedButton7, &TForm1::SpeedButton7Click);
    bind.OnClick(SpeedButton8, &TForm1::SpeedButton8Click);
    bind.OnClick(SpeedButton9, &TForm1::SpeedButton9Click);
    bind.OnClick(SpeedButton2, &TForm1::SpeedButton2Click);
    bind.OnClick(SpeedButton3, &TForm1::SpeedButton3Click);
    bind.OnClick(SpeedButton5, &TForm1::SpeedButton5Click);
    bind.OnClick(SpeedButton4, &TForm1::SpeedButton4Click);
    bind.OnClick(SdButton1, &TForm1::SdButton1Click);
    bind.OnClick(SdButton2, &TForm1::SdButton2Click);

    connect(ListView1, &TListView::Click, this, &TForm1::ListView1Click);
    // A double-click runs the same command as the Open button.
    connect(ListView1, &TListView::DblClick, this, &TForm1::SpeedButton8Click);
    connect(ListView1, &TListView::KeyDown, this, &TForm1::ListView1KeyDown);
    connect(ListView1, &TListView::ColumnClick, this, &TForm1::ListView1ColumnClick);
    // The view asks this callback for each item's colour as it draws.
    ListView1->SetCustomDrawItem([this](const TListItem &item) { return ListView1CustomDrawItem(item); });

    bind.OnTimer(Timer2, &TForm1::Timer2Timer);
    bind.OnTimer(Timer4, &TForm1::Timer4Timer);
    bind.OnTimer(Timer5, &TForm1::Timer5Timer);
    bind.OnTimer(Timer6, &TForm1::Timer6Timer);

    connect(VideoGrabber1, &TVideoGrabber::AudioDeviceSelected, this, &TForm1::VideoGrabber1AudioDeviceSelected);
    connect(VideoGrabber1, &TVideoGrabber::DeviceLost, this, &TForm1::VideoGrabber1DeviceLost);
    connect(VideoGrabber1, &TVideoGrabber::RecordingFailed, this, &TForm1::VideoGrabber1RecordingFailed);
}

// Messages other than these three are ignored.
void TForm1::Dispatch(TMessage &message)
{
    switch (message.Msg) {
    case WM_EXITSIZEMOVE:
        WMExitSizeMove(message);
        break;
    case WM_HOOKKEY:
        WMHookKey(message);
        break;
    case WM_SHOWINSTANCE:
        WMShowInstance(message);
        break;
    default:
        break;
    }
}

void TForm1::WMShowInstance(TMessage &)
{
    // A window hidden while the notification area is gone (or was never
    // there) has no icon to be brought back from.
    if (isHidden() && !TrayIcon->IconShown()) {
        ShowWindowClick();
        Application->BringToFront();
        return;
    }
    // Restores a minimized window; otherwise brings it to the front.
    if (Application->IsIconic())
        Application->Restore();
    else
        Application->BringToFront();
}

// CentreOnceFramed runs on every move, hidden or not. Each restart pushes the timer back, so moves
// at 0, 100 and 200 ms lead to one WM_EXITSIZEMOVE at 450 ms.
void TForm1::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    CentreOnceFramed();
    if (isVisible())
        m_sizeMoveEnd->start();
}

// Shares the quiet-time timer with moves, so mixed moves and resizes still end in a single
// WM_EXITSIZEMOVE.
void TForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (isVisible())
        m_sizeMoveEnd->start();
}
