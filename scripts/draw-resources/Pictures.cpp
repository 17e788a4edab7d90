/*
 * Builds the named list of pictures to render, each with a pixel size and a draw function taking a
 * painter and a box. Square icons go into numbered lists and are named by list and position, so
 * the order of every vector decides the names. Other pictures are added one by one after the
 * lists. Most shapes come from the shapes namespace and draw on a 32 grid inside the box they get.
 */
#include "Pictures.h"

#include "Shapes.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

using Draw = std::function<void(QPainter &, const QRectF &)>;

namespace {

// The record, stop and pause images come first in both toolbar-sized lists
// and the tray menu's list; the power symbol and the microphone follow.
std::vector<Draw> commandImages()
{
    // Lists 1 and 8 both start from this vector, so reordering it renames entries in both.
    return {
        shapes::recordDot,
        shapes::stopSquare,
        [](QPainter &p, const QRectF &box) { shapes::pauseBars(p, box, palette::yellow); },
        [](QPainter &p, const QRectF &box) { shapes::pauseBars(p, box, palette::red); },
        shapes::powerSymbol,
        shapes::microphone,
    };
}

std::vector<Draw> toolbarImages()
{
    // Entries 00 to 05 of list 1 match list 8; the remaining images follow from 06.
    std::vector<Draw> images = commandImages();
    const std::vector<Draw> more{
        shapes::webcam,
        [](QPainter &p, const QRectF &box) {
            shapes::webcam(p, box);
            // The cross covers the lower right 58% of the box: for a 32 box it starts at 13.44 and
            // is 18.56 wide.
            shapes::redCross(p, QRectF(box.x() + box.width() * 0.42, box.y() + box.height() * 0.42,
                                       box.width() * 0.58, box.height() * 0.58));
        },
        shapes::photoCamera,
        shapes::filmStrip,
        shapes::helpMark,
        shapes::gear,
        shapes::keyboard,
        [](QPainter &p, const QRectF &box) { shapes::clock(p, box, true); },
    };
    images.insert(images.end(), more.begin(), more.end());
    return images;
}

void speakerWithWaves(QPainter &p, const QRectF &box, const Tone &tone)
{
    shapes::loudspeaker(p, box, tone);
    shapes::soundWaves(p, box, tone.fill);
}

std::vector<Draw> smallStateImages()
{
    return {
        [](QPainter &p, const QRectF &box) { speakerWithWaves(p, box, palette::blue); },
        [](QPainter &p, const QRectF &box) {
            shapes::loudspeaker(p, box, palette::blue);
            shapes::noEntrySign(p, QRectF(box.x() + box.width() * 0.45, box.y() + box.height() * 0.45,
                                          box.width() * 0.55, box.height() * 0.55));
        },
        [](QPainter &p, const QRectF &box) { shapes::clock(p, box, true); },
        [](QPainter &p, const QRectF &box) { shapes::clock(p, box, false); },
    };
}

// The tray icons: the webcam with its state in the lower right corner.
std::vector<Draw> trayImages()
{
    const std::vector<Draw> badges{
        shapes::recordDot,
        shapes::stopSquare,
        [](QPainter &p, const QRectF &box) { shapes::pauseBars(p, box, palette::white); },
        [](QPainter &p, const QRectF &box) { shapes::pauseBars(p, box, palette::red); },
    };
    std::vector<Draw> images;
    for (const Draw &badge : badges) {
        images.push_back([badge](QPainter &p, const QRectF &box) {
            // The webcam moves left 8% and shrinks to 92% to make room for the badge, which takes
            // the lower right 70%. For a 16 box the webcam starts at -1.28 and is 14.72 wide; the
            // badge starts at 4.8 and is 11.2 wide.
            shapes::webcam(p, QRectF(box.x() - box.width() * 0.08, box.y(), box.width() * 0.92, box.height() * 0.92));
            badge(p, QRectF(box.x() + box.width() * 0.3, box.y() + box.height() * 0.3, box.width() * 0.7,
                            box.height() * 0.7));
        });
    }
    // The plain webcam comes after the four badged ones, as imagelist9_04.
    images.push_back(shapes::webcam);
    return images;
}

std::vector<Draw> foldGlyphs()
{
    return {
        [](QPainter &p, const QRectF &box) { shapes::triangle(p, box, shapes::Direction::Right, palette::ink); },
        [](QPainter &p, const QRectF &box) { shapes::triangle(p, box, shapes::Direction::Down, palette::ink); },
    };
}

void addList(std::vector<Picture> &pictures, int list, int side, const std::vector<Draw> &images)
{
    for (std::size_t index = 0; index < images.size(); ++index) {
        // The index is padded to two digits: list 9, index 3 gives "imagelist9_03". An index of
        // 100 or more would give three digits.
        pictures.push_back({QStringLiteral("imagelist%1_%2").arg(list).arg(index, 2, 10, QLatin1Char('0')),
                            QSize(side, side), images[index]});
    }
}

// White sky over blue waves, with a soft light where the camera stands.
void blueAndWhite(QPainter &p, const QRectF &area, const QPointF &light)
{
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, Qt::white);
    sky.setColorAt(1, QColor(0xd6, 0xea, 0xfb));
    p.fillRect(area, sky);

    // The glow reaches 30% of the area's width and fades to fully transparent white.
    QRadialGradient glow(light, area.width() * 0.3);
    glow.setColorAt(0, QColor(255, 255, 255, 255));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(area, glow);

    // left and right are the wave's heights at the two edges, as fractions of the area's height.
    // swell raises the first control point and lowers the second, and the shape is closed along
    // the bottom.
    const auto wave = [&](qreal left, qreal right, qreal swell, const QColor &colour) {
        QPainterPath path;
        const qreal w = area.width(), h = area.height();
        path.moveTo(area.left(), area.top() + h * left);
        path.cubicTo(area.left() + w * 0.35, area.top() + h * (left - swell), area.left() + w * 0.65,
                     area.top() + h * (right + swell), area.right(), area.top() + h * right);
        path.lineTo(area.bottomRight());
        path.lineTo(area.bottomLeft());
        path.closeSubpath();
        p.fillPath(path, colour);
    };
    // The waves are drawn back to front, each lower and darker than the last, so the nearer ones
    // cover the farther.
    wave(0.80, 0.74, 0.06, palette::skyBlue);
    wave(0.86, 0.82, 0.05, QColor(0x42, 0xa5, 0xf5));
    wave(0.92, 0.90, 0.04, palette::blue.fill);
}

void productName(QPainter &p, const QPointF &centre, qreal pixelSize)
{
    // The shadow is drawn first, 5% of the text size lower and mostly transparent, so the text
    // lies over it.
    shapes::caption(p, QStringLiteral("Pelorin"), centre + QPointF(0, pixelSize * 0.05), pixelSize,
                    QColor(0x0d, 0x47, 0xa1, 60));
    shapes::caption(p, QStringLiteral("Pelorin"), centre, pixelSize, palette::deepBlue);
}

void idlePicture(QPainter &p, const QRectF &area)
{
    // These positions are in pixels and match the 480 x 360 size given below; 240 is the
    // horizontal centre.
    blueAndWhite(p, area, QPointF(240, 120));
    shapes::webcam(p, QRectF(160, 28, 160, 160));
    productName(p, QPointF(240, 232), 56);
}

void aboutPicture(QPainter &p, const QRectF &area)
{
    // These are pixel positions for the 150 x 185 picture below; 75 is its horizontal centre.
    blueAndWhite(p, area, QPointF(75, 60));
    shapes::webcam(p, QRectF(27, 12, 96, 96));
    productName(p, QPointF(75, 128), 26);
}

void placeholder(QPainter &p, const QRectF &area)
{
    p.fillRect(area, Qt::black);
    shapes::prohibitionSign(p, area);
}

void microphoneWithLevel(QPainter &p, const QRectF &box)
{
    // The microphone moves left by 12% of the box to free the right side for the bars.
    shapes::microphone(p, QRectF(box.x() - box.width() * 0.12, box.y(), box.width(), box.height()));
    // The bars use the 32 grid, which DesignSpace sets up only after the microphone has been drawn
    // with its own box. The painter is restored when the function ends.
    DesignSpace space(p, box);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::green.fill);
    const qreal heights[] = {6, 11, 16};
    for (int bar = 0; bar < 3; ++bar) {
        // The bars stand at x 21, 24.8 and 28.6, all ending at y 29. The last ends at 31.2, inside
        // the grid.
        p.drawRect(QRectF(21 + bar * 3.8, 29 - heights[bar], 2.6, heights[bar]));
    }
}

// Drawn the right way round first and flipped as pixels, so that the two
// pictures are exact mirror images of each other.
void mirrored(QPainter &p, const QRectF &box, const Draw &draw)
{
    // A transparent start leaves everything the drawing does not touch clear once it is composed
    // onto p.
    QImage picture(box.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // The same render hints keep anti-aliasing the same as in a direct drawing.
    painter.setRenderHints(p.renderHints());
    draw(painter, QRectF(QPointF(0, 0), box.size()));
    painter.end();
    // The image is flipped left to right only.
    p.drawImage(box.topLeft(), picture.mirrored(true, false));
}

void balanceSpeaker(QPainter &p, const QRectF &box)
{
    // boxShowing crops the left part of the grid. For the 11 x 16 picture: scale min(0.6875,
    // 0.667) = 0.667, and the grid becomes a 21.3 square starting at (-1.83, -2.67), so only the
    // speaker shows.
    shapes::loudspeaker(p, boxShowing(QRectF(3, 4, 16, 24), box), palette::amber);
}

void greySpeaker(QPainter &p, const QRectF &box)
{
    speakerWithWaves(p, boxShowing(QRectF(3, 3.5, 27, 25), box), palette::grey);
}

void openArrow(QPainter &p, const QRectF &box)
{
    p.setPen(Qt::NoPen);
    p.setBrush(palette::ink);
    // A triangle pointing down that fills the whole box.
    p.drawPolygon(QPolygonF({box.topLeft(), box.topRight(), QPointF(box.center().x(), box.bottom())}));
}

} // namespace

void applicationIcon(QPainter &p, const QRectF &box)
{
    DesignSpace space(p, box);
    // The gradient is in grid units, from the top to the bottom of the tile drawn below.
    QLinearGradient tile(QPointF(0, 1), QPointF(0, 31));
    tile.setColorAt(0, QColor(0x42, 0xa5, 0xf5));
    tile.setColorAt(1, QColor(0x15, 0x65, 0xc0));
    // One grid unit of edge; at 48 pixels one unit is 1.5 pixels, above the one-pixel minimum.
    p.setPen(edgePen(p, palette::deepBlue, 1.0));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    shapes::webcam(p, QRectF(4, 3.5, 24, 24));
}

std::vector<Picture> allPictures()
{
    std::vector<Picture> pictures;
    addList(pictures, 1, 32, toolbarImages());
    addList(pictures, 2, 10, foldGlyphs());
    addList(pictures, 6, 16, smallStateImages());
    addList(pictures, 8, 24, commandImages());
    addList(pictures, 9, 16, trayImages());

    // Sizes are in pixels. Shapes scaled by DesignSpace fit any size, but the idle and about
    // pictures use fixed positions that assume these exact sizes.
    const std::vector<Picture> singles{
        {QStringLiteral("idle"), QSize(480, 360), idlePicture, true},
        {QStringLiteral("about"), QSize(150, 185), aboutPicture, true},
        {QStringLiteral("unknow"), QSize(64, 64), placeholder, true},
        {QStringLiteral("application"), QSize(48, 48), applicationIcon},
        {QStringLiteral("view_button"), QSize(28, 18), shapes::thumbnailWindow},
        {QStringLiteral("audio_button"), QSize(16, 16), microphoneWithLevel},
        {QStringLiteral("schedule_button"), QSize(16, 16), shapes::alarmClock},
        {QStringLiteral("audio_panel"), QSize(16, 16), shapes::microphone},
        {QStringLiteral("hide_button"), QSize(10, 10), shapes::closeCross},
        {QStringLiteral("open_file"), QSize(16, 16), shapes::openDocument},
        {QStringLiteral("open_arrow"), QSize(7, 4), openArrow},
        {QStringLiteral("delete_file"), QSize(16, 16), shapes::trashCan},
        {QStringLiteral("save_as"), QSize(16, 16), shapes::floppyDisk},
        {QStringLiteral("mail_to"), QSize(16, 16), shapes::envelope},
        {QStringLiteral("open_folder"), QSize(16, 16), shapes::openFolder},
        {QStringLiteral("compressor_settings"), QSize(16, 16), shapes::gear},
        {QStringLiteral("key_delete"), QSize(16, 16), shapes::redCross},
        {QStringLiteral("key_default"), QSize(16, 16), shapes::resetArrow},
        {QStringLiteral("balance_left"), QSize(11, 16),
         [](QPainter &p, const QRectF &box) { mirrored(p, box, balanceSpeaker); }},
        {QStringLiteral("balance_right"), QSize(11, 16), balanceSpeaker},
        {QStringLiteral("speaker_grey"), QSize(15, 13), greySpeaker},
    };
    // The single pictures come after all the numbered lists.
    pictures.insert(pictures.end(), singles.begin(), singles.end());
    return pictures;
}
