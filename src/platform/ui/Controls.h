#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVector>

// Small controls the windows are built from: each adds to a Qt widget the
// piece of state the windows rely on (a Tag, a group of speed buttons).

// The font every window is drawn in.
QFont ProgramFont();
// Reads the system's fonts and finds ProgramFont() in them, on any thread: the
// font database is shared, so the windows' first text then finds them read.
void ReadProgramFont();

// A dialog of fixed size in the program font, with a title bar and a close
// button beside the flags given.
void SetUpDialog(QDialog *dialog, const QString &title, const QSize &size, Qt::WindowFlags flags = {});

class TTimer : public QTimer
{
    Q_OBJECT

public:
    TTimer(int intervalMs, QObject *parent);
    int Tag = 0;
};

class TPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TPanel(QWidget *parent, const QColor &colour = QColor());
    int Tag = 0;
};

// A flat button that takes no keyboard focus. With a group index it stays down
// when clicked (AllowAllUp: a second click lets it up again).
class TSpeedButton : public QToolButton
{
    Q_OBJECT

public:
    TSpeedButton(QWidget *parent, const QString &caption = QString());
    void SetGroupIndex(int groupIndex, bool allowAllUp);
    void SetGlyph(const QPixmap &glyph);
    // A glyph with a mark (an arrow) drawn in the button's text colour, so
    // that it shows on a dark palette as on a light one: the mark's shape is
    // the opaque part of `mark`, laid over `picture` (none: the mark alone)
    // at `markAt`.
    void SetMarkedGlyph(const QPixmap &mark, const QPixmap &picture = {}, QPoint markAt = {});
    bool Down() const { return isChecked(); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void DrawMarkedGlyph();

    QPixmap m_mark;
    QPixmap m_markedPicture;
    QPoint m_markAt;
};

// A toolbar button that drops its menu down when pressed and, like a plain
// button, shows no arrow for it. Drawn by the style alone, so its caption
// follows the palette as the other buttons' do.
class TMenuButton : public QToolButton
{
    Q_OBJECT

public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A smooth progress bar: one bar filled in proportion to the position, every
// change of position painted (the style's own bar repaints only whole chunks,
// so a meter moving by a few points would look frozen).
class TProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit TProgressBar(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect FilledPart(const QRect &inside) const;
};

// A vertical level meter of 0 to 100 at the given place.
TProgressBar *AddLevelMeter(QWidget *parent, const QRect &geometry);

// A picture centred in a label at the given place.
QLabel *AddPicture(QWidget *parent, const QPixmap &picture, const QRect &geometry);

// The font, made smaller in half points (down to 6) until the text fits in
// `room` pixels: the windows were laid out for a narrower system font.
QFont FontFitting(QFont font, const QString &text, int room);

// A status bar of fixed-width text panels.
class TStatusBar : public QFrame
{
    Q_OBJECT

public:
    TStatusBar(QWidget *parent, int panelCount, int panelWidth);
    QString PanelText(int panel) const;
    void SetPanelText(int panel, const QString &text);

private:
    QVector<QLabel *> m_panels;
};

// Connects controls' events to one form's handlers. Combo boxes answer only
// the user's choices (a selection made in code raises nothing); sliders answer
// every change of position, made in code too.
template <class Form>
struct EventBinder
{
    using Handler = void (Form::*)();
    Form *form;

    void OnClick(QAbstractButton *button, Handler handler) const
    {
        QObject::connect(button, &QAbstractButton::clicked, form, handler);
    }
    void OnTrigger(QAction *item, Handler handler) const { QObject::connect(item, &QAction::triggered, form, handler); }
    void OnTimer(QTimer *timer, Handler handler) const { QObject::connect(timer, &QTimer::timeout, form, handler); }
    void OnChoice(QComboBox *combo, Handler handler) const
    {
        QObject::connect(combo, &QComboBox::activated, form, handler);
    }
    void OnSlider(QSlider *slider, Handler handler) const
    {
        QObject::connect(slider, &QSlider::valueChanged, form, handler);
    }
};
