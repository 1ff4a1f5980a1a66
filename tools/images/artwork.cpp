/*
 * Paints the editor's images with QPainter onto transparent premultiplied ARGB images.
 * setTypefaces stores two family names in file-level strings that letteringFont reads, so it must
 * run before any lettered image is painted. The public painters share four helpers: blank for the
 * canvas, drawField for square borders, drawCentredText for lettering and lightPen for strokes.
 * Each painter returns a new image, sized by its arguments or by fixed sizes.
 */
#include "artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

QString plainFace;
QString boldFace;

QImage blank(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so it is cleared before anything is painted.
    image.fill(Qt::transparent);
    return image;
}

// Text placed by its ink, not by the font's line box, so capitals sit truly in the middle.
void drawCentredText(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& colour)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    // The text is laid out with its baseline at y 0, so the ink's top is negative. The offset
    // moves the ink's centre onto the box's centre.
    const QRectF ink = path.boundingRect();
    const QPointF offset = box.center() - ink.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shift is rounded to whole pixels, so the same text lands on the same pixels wherever it
    // is placed.
    painter.translate(qRound(offset.x()), qRound(offset.y()));
    painter.fillPath(path, colour);
    painter.restore();
}

// A square-cornered field: a border of the given width around the fill, as the forms draw theirs.
void drawField(QPainter& painter, const QRect& rect, const Look& look, int borderWidth)
{
    // The whole rect is painted in the border colour and the fill covers all but the edge. A 103
    // by 27 button with width 2 keeps a 99 by 23 fill.
    painter.fillRect(rect, look.border);
    painter.fillRect(rect.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth), look.fill);
}

QPen lightPen(qreal width)
{
    QPen pen(Palette::light, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

} // namespace

void setTypefaces(const QString& plainFamily, const QString& boldFamily)
{
    plainFace = plainFamily;
    boldFace = boldFamily;
}

QFont letteringFont(int pixelSize, bool bold)
{
    // With no bold face set, the plain family is used and setBold asks for its bold weight.
    QFont font(bold && !boldFace.isEmpty() ? boldFace : plainFace);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QImage labelledButton(QSize size, const QString& text, const Look& look)
{
    QImage image = blank(size);
    QPainter painter(&image);
    drawField(painter, image.rect(), look, 2);
    // The pixel size is half the height, capped at 12: a 21-high switch gets 10 and a 27-high
    // button gets 12.
    QFont font = letteringFont(qMin(12, size.height() / 2), true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    drawCentredText(painter, image.rect(), text, font, look.text);
    return image;
}

QImage groupingBracket(int height, const QList<int>& armRows, int stemRow)
{
    constexpr int width = 23;
    constexpr qreal spine = 11;
    constexpr qreal radius = 4;
    // armRows must not be empty: its first entry is the top arm and its last the bottom; entries
    // between are ignored. The two must be at least 2 * radius apart for the corners not to
    // overlap. The half pixel centres each line on its row.
    const qreal top = armRows.first() + 0.5;
    const qreal bottom = armRows.last() + 0.5;

    QPainterPath bracket;
    // The top arm runs from the right edge to the spine, turns down in a curved corner, and comes
    // back along the bottom arm. A separate subpath draws the stem from the left edge to the
    // spine.
    bracket.moveTo(width, top);
    bracket.lineTo(spine + radius, top);
    bracket.quadTo(spine, top, spine, top + radius);
    bracket.lineTo(spine, bottom - radius);
    bracket.quadTo(spine, bottom, spine + radius, bottom);
    bracket.lineTo(width, bottom);
    bracket.moveTo(0, stemRow + 0.5);
    bracket.lineTo(spine, stemRow + 0.5);

    QImage image = blank(QSize(width, height));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(bracket, lightPen(2));
    return image;
}

QImage modlineButton(bool plus, const Look& look)
{
    constexpr int side = 23;
    constexpr int arm = 11;
    constexpr int thickness = 3;
    // near = (23 - 11) / 2 = 6 and across = (23 - 3) / 2 = 10. The bar therefore covers x 6 to 16
    // and y 10 to 12, centred in the square.
    constexpr int near = (side - arm) / 2;
    constexpr int across = (side - thickness) / 2;
    QImage image = blank(QSize(side, side));
    QPainter painter(&image);
    drawField(painter, image.rect(), look, 2);
    painter.fillRect(near, across, arm, thickness, look.text);
    if (plus) {
        painter.fillRect(across, near, thickness, arm, look.text);
    }
    return image;
}

QImage divider()
{
    QImage image = blank(QSize(671, 3));
    QPainter painter(&image);
    // Alpha ramps up over the first 4% of the width and down over the last 4%, about 27 pixels at
    // each end of 671.
    QLinearGradient fade(0, 0, image.width(), 0);
    QColor clear = Palette::light;
    clear.setAlpha(0);
    fade.setColorAt(0, clear);
    fade.setColorAt(0.04, Palette::light);
    fade.setColorAt(0.96, Palette::light);
    fade.setColorAt(1, clear);
    painter.fillRect(0, 1, image.width(), 1, fade);
    // The middle row is drawn at full strength and the rows above and below at a quarter, giving a
    // soft 3-pixel line.
    painter.setOpacity(0.25);
    painter.fillRect(0, 0, image.width(), 1, fade);
    painter.fillRect(0, 2, image.width(), 1, fade);
    return image;
}

QImage keyBackground(const Look& look)
{
    QImage image = blank(QSize(58, 133));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look.border, 2));
    painter.setBrush(look.fill);
    // The 2-pixel pen is centred on the outline, so a 1-pixel inset keeps the stroke inside the
    // image.
    painter.drawRoundedRect(QRectF(image.rect()).adjusted(1, 1, -1, -1), 6, 6);
    return image;
}

QImage setlistBadge(int number, const Look& look)
{
    QImage image = blank(QSize(25, 25));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(12.5, 12.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.border);
    // An outer disc of radius 12 under an inner one of 10.5 leaves a 1.5-pixel border ring.
    painter.drawEllipse(centre, 12, 12);
    painter.setBrush(look.fill);
    painter.drawEllipse(centre, 10.5, 10.5);
    drawCentredText(painter, image.rect(), QString::number(number), letteringFont(11, true), look.text);
    return image;
}

QImage menuArrows()
{
    QImage image = blank(QSize(6, 13));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The up triangle spans y 1 to 5 and the down triangle y 8 to 12, leaving a gap between them.
    painter.drawPolygon(QPolygonF({ QPointF(0, 5), QPointF(6, 5), QPointF(3, 1) }));
    painter.drawPolygon(QPolygonF({ QPointF(0, 8), QPointF(6, 8), QPointF(3, 12) }));
    return image;
}

QImage presetsLabel()
{
    const QString word = QStringLiteral("PRESETS");
    QImage image = blank(QSize(12, 86));
    QPainter painter(&image);
    // 86 / 7 is about 12.29 pixels per letter. Each letter is centred in its own cell, stacking
    // the word downwards.
    const qreal pitch = qreal(image.height()) / word.size();
    const QFont font = letteringFont(11, true);
    for (int i = 0; i < word.size(); ++i) {
        drawCentredText(painter, QRectF(0, i * pitch, image.width(), pitch), word.mid(i, 1), font, Palette::light);
    }
    return image;
}

QImage title()
{
    // The lettering ends where the connection text below it ends (x 744 of the window), and
    // the rows the connection label shares with the title stay clear.
    constexpr int inkRight = 212;
    QImage image = blank(QSize(237, 72));
    QPainter painter(&image);
    QFont font = letteringFont(40, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    QPainterPath word;
    word.addText(0, 0, font, QStringLiteral("VANTELO"));
    const QRectF ink = word.boundingRect();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moves the ink's right edge to x 212 and its top to y 12 of the image.
    painter.translate(qRound(inkRight - ink.right()), qRound(12 - ink.top()));
    painter.fillPath(word, Palette::light);
    painter.resetTransform();

    // Thirteen keys under the name, the five sharps in blue.
    const qreal left = inkRight - ink.width();
    // The 13 keys share the word's ink width, and each leaves a 1-pixel gap on both sides. The
    // sharps at 1, 3, 6, 8 and 10 follow an octave of a keyboard from C to C.
    const qreal step = ink.width() / 13;
    for (int key = 0; key < 13; ++key) {
        const bool sharp = key == 1 || key == 3 || key == 6 || key == 8 || key == 10;
        painter.fillRect(QRectF(left + key * step + 1, 56, step - 2, 4), sharp ? Palette::blue : Palette::light);
    }
    return image;
}

QImage appIcon(int size)
{
    constexpr qreal design = 256;
    QImage image = blank(QSize(size, size));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The icon is drawn in a 256-unit design space and scaled to the requested size; at 16 the
    // factor is 0.0625.
    painter.scale(size / design, size / design);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::window);
    painter.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    QPainterPath letter;
    letter.addText(0, 0, letteringFont(168, true), QStringLiteral("V"));
    const QRectF ink = letter.boundingRect();
    // Places the letter's ink centre at (128, 112) of the design space, above the bar.
    painter.translate(QPointF(128, 112) - ink.center());
    painter.fillPath(letter, Palette::light);
    painter.resetTransform();
    // resetTransform also drops the scale, so it is applied again before the bar is drawn.
    painter.scale(size / design, size / design);
    painter.fillRect(QRectF(56, 196, 144, 14), Palette::blue);
    return image;
}
