#ifndef ARTWORK_H
#define ARTWORK_H

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

// The editor's look: dark grey ground, near-white lines and text, one blue accent.
namespace Palette {
const QColor dark(58, 58, 60);
const QColor light(243, 243, 244);
const QColor mid(129, 130, 133);
const QColor pressedBar(109, 110, 113);
const QColor blue(0, 174, 239);
const QColor window(40, 40, 40);
const QColor black(18, 18, 19);
const QColor whiteKey(214, 214, 216);
} // namespace Palette

// The colours of one state of a button, switch or badge.
struct Look {
    QColor fill;
    QColor border;
    QColor text;
};

// The faces the images are lettered in; the bold one falls back to the plain one made bold.
void setTypefaces(const QString& plainFamily, const QString& boldFamily);
QFont letteringFont(int pixelSize, bool bold);

QImage labelledButton(QSize size, const QString& text, const Look& look);
QImage groupingBracket(int height, const QList<int>& armRows, int stemRow);
QImage modlineButton(bool plus, const Look& look);
QImage divider();
QImage keyBackground(const Look& look);
QImage setlistBadge(int number, const Look& look);
QImage menuArrows();
QImage presetsLabel();
QImage title();
QImage appIcon(int size);

#endif // ARTWORK_H
