/*
 * Builds the small widgets the windows share: a fixed-size dialog in the program font, a font
 * shrunk until a text fits, a progress bar that paints its own fill, speed buttons whose marked
 * glyph is tinted from the palette, and a status bar of fixed-width labels. TProgressBar's
 * paintEvent lets the style draw only the groove and then fills the rectangle FilledPart works
 * out. TSpeedButton keeps its mark, picture and offset so that changeEvent can draw the glyph
 * again when the palette changes.
 */
#include "platform/ui/Controls.h"

#include <QFontMetrics>

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionProgressBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

QFont ProgramFont()
{
    return QFont(QStringLiteral("MS Sans Serif"), 8);
}

void ReadProgramFont()
{
    // Asking for a height makes the font be matched against the system's fonts; the number itself
    // is thrown away.
    QFontMetrics(ProgramFont()).height();
}

void SetUpDialog(QDialog *dialog, const QString &title, const QSize &size, Qt::WindowFlags flags)
{
    dialog->setWindowTitle(title);
    // With CustomizeWindowHint only the hints listed here are shown, so the dialog gets a title
    // and a close button but no minimize or maximize button.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | flags);
    dialog->setFont(ProgramFont());
    dialog->setFixedSize(size);
}

TTimer::TTimer(int intervalMs, QObject *parent)
    : QTimer(parent)
{
    setInterval(intervalMs);
}

QFont FontFitting(QFont font, const QString &text, int room)
{
    // Example: an 8 pt font whose text is 130 px wide in 100 px of room goes to 7.5, then 7.0, and
    // so on until the text fits or the size reaches 6. A font sized in pixels reports -1 here and
    // comes back unchanged.
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    return font;
}

QLabel *AddPicture(QWidget *parent, const QPixmap &picture, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setPixmap(picture);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(geometry);
    return label;
}

TProgressBar::TProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    // Repaints on every change of value, however small.
    connect(this, &QProgressBar::valueChanged, this, qOverload<>(&QWidget::update));
}

void TProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    style()->drawControl(QStyle::CE_ProgressBarGroove, &option, &painter, this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    // The one-pixel inset keeps the fill inside the groove's border. A disabled bar is filled in
    // the disabled highlight colour.
    painter.fillRect(FilledPart(rect().adjusted(1, 1, -1, -1)), palette().color(group, QPalette::Highlight));
}

QRect TProgressBar::FilledPart(const QRect &inside) const
{
    // Done in 64 bits so that a range as wide as all of int cannot overflow. An empty or inverted
    // range yields an empty rectangle, so nothing is filled.
    const qint64 span = qint64(maximum()) - minimum();
    if (span <= 0)
        return {};
    // Example: range 0 to 100, value 25 and 40 px of height give a share of 0.25, so the fill is
    // 10 px high, measured up from the bottom. Values outside the range are clamped to an empty or
    // full bar.
    const double share = std::clamp(double(qint64(value()) - minimum()) / double(span), 0.0, 1.0);
    QRect filled = inside;
    if (orientation() == Qt::Vertical)
        filled.setTop(inside.bottom() + 1 - qRound(inside.height() * share));
    else
        filled.setWidth(qRound(inside.width() * share));
    return filled;
}

TProgressBar *AddLevelMeter(QWidget *parent, const QRect &geometry)
{
    auto *meter = new TProgressBar(parent);
    meter->setOrientation(Qt::Vertical);
    meter->setRange(0, 100);
    meter->setValue(0);
    meter->setTextVisible(false);
    meter->setGeometry(geometry);
    return meter;
}

TPanel::TPanel(QWidget *parent, const QColor &colour)
    : QFrame(parent)
{
    if (colour.isValid()) {
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, colour);
        setPalette(colours);
    }
}

TSpeedButton::TSpeedButton(QWidget *parent, const QString &caption)
    : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setText(caption);
    setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::SetGroupIndex(int groupIndex, bool allowAllUp)
{
    // Every speed button here that has a group is alone in it and may be all up,
    // so a group is simply a button that toggles.
    setCheckable(groupIndex != 0 && allowAllUp);
}

void TSpeedButton::SetGlyph(const QPixmap &glyph)
{
    // Clearing the mark keeps changeEvent from replacing this plain glyph when the palette
    // changes.
    m_mark = QPixmap();
    setIcon(QIcon(glyph));
    setIconSize(glyph.size());
}

void TSpeedButton::SetMarkedGlyph(const QPixmap &mark, const QPixmap &picture, QPoint markAt)
{
    m_mark = mark;
    m_markedPicture = picture;
    m_markAt = markAt;
    DrawMarkedGlyph();
}

void TSpeedButton::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_mark.isNull())
        DrawMarkedGlyph();
}

namespace {

QPixmap GlyphInColour(const QPixmap &mark, const QPixmap &picture, QPoint markAt, const QColor &colour)
{
    QPixmap tinted(mark.size());
    tinted.fill(Qt::transparent);
    QPainter tint(&tinted);
    tint.drawPixmap(0, 0, mark);
    // SourceIn keeps the colour only where the mark is opaque, so the mark's alpha becomes its
    // shape.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(tinted.rect(), colour);
    tint.end();

    // With no picture, the mark goes onto a transparent canvas of its own size.
    QPixmap glyph = picture.isNull() ? QPixmap(mark.size()) : picture;
    if (picture.isNull())
        glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.drawPixmap(markAt, tinted);
    return glyph;
}

} // namespace

void TSpeedButton::DrawMarkedGlyph()
{
    QIcon glyph;
    // The Normal and Disabled pixmaps take the Active and Disabled button-text colours; the icon's
    // other modes are left to QIcon.
    for (const auto mode : {QIcon::Normal, QIcon::Disabled}) {
        const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        glyph.addPixmap(GlyphInColour(m_mark, m_markedPicture, m_markAt, palette().color(group, QPalette::ButtonText)),
                        mode);
    }
    setIcon(glyph);
    setIconSize(m_markedPicture.isNull() ? m_mark.size() : m_markedPicture.size());
}

void TMenuButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Removing HasMenu hides the menu arrow, while pressing the button still opens its menu.
    option.features &= ~QStyleOptionToolButton::HasMenu;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

TStatusBar::TStatusBar(QWidget *parent, int panelCount, int panelWidth)
    : QFrame(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 1, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < panelCount; ++i) {
        auto *panel = new QLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setFixedWidth(panelWidth);
        m_panels.append(panel);
        layout->addWidget(panel);
    }
    // The stretch holds the panels at the left at their fixed width.
    layout->addStretch(1);
}

QString TStatusBar::PanelText(int panel) const
{
    // An index out of range makes value() return null, so an empty text comes back.
    return m_panels.value(panel) ? m_panels[panel]->text() : QString();
}

void TStatusBar::SetPanelText(int panel, const QString &text)
{
    if (QLabel *label = m_panels.value(panel))
        label->setText(text);
}
