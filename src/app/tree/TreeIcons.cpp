/*
 * Draws the tree's node pictures with QPainter and keeps each one after the first request.
 * picture() rejects indices outside 0..Count-1, asks draw() to map the index to a booster, user or
 * folder painting, and stores the result in a function-static hash. icon() builds a QIcon from two
 * such pictures, one for the normal state and one for the selected state, and caches that icon
 * under a key made from both indices. A picture that comes back null is left out of the icon, so
 * an out-of-range selected index gives an icon with only its normal state.
 */
#include "app/tree/TreeIcons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace TreeIcons {

namespace {

// A booster: a cabinet with an antenna; the body colour tells the line state and
// the selected variant carries a small dot.
QPixmap booster(const QColor &body, bool selected)
{
    QPixmap pm(16, 16);
    // The pixmap starts with undefined contents, so it is cleared to transparent and only the
    // painted shapes show in the tree.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(body.darker(160), 1));
    // Coordinates ending in .5 put the 1-pixel antialiased strokes on pixel centres, so the mast
    // and its crossbar stay sharp instead of smearing over two pixels.
    p.drawLine(QPointF(11.5, 1.5), QPointF(11.5, 6.5));
    p.drawLine(QPointF(9.5, 2.5), QPointF(13.5, 2.5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2.5, 6.5, 11, 8), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    // A translucent white stripe across the cabinet, painted with no pen so it has no outline.
    p.drawRect(QRectF(4, 8.5, 8, 2));
    if (selected) {
        p.setBrush(QColor(0x20, 0x40, 0xC0));
        // The dot sits in the top-left corner, clear of the antenna on the right.
        p.drawEllipse(QRectF(1, 1, 5, 5));
    }
    return pm;
}

QPixmap user(bool suspended)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = suspended ? QColor(0x90, 0x90, 0x90) : QColor(0x2A, 0x6F, 0xC9);
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(c);
    p.drawEllipse(QRectF(5, 1.5, 6, 6));
    QPainterPath body;
    body.moveTo(2.5, 15);
    // The curve bulges upward between the two bottom corners, and closeSubpath() draws the
    // straight base back to (2.5, 15).
    body.cubicTo(2.5, 9, 13.5, 9, 13.5, 15);
    body.closeSubpath();
    p.drawPath(body);
    if (suspended) {
        p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 2));
        // The red bar is drawn last so it lies across both the head and the body.
        p.drawLine(QPointF(2, 14), QPointF(14, 2));
    }
    return pm;
}

QPixmap folder()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xB0, 0x88, 0x20), 1));
    p.setBrush(QColor(0xF2, 0xC9, 0x4C));
    QPainterPath path;
    path.moveTo(1.5, 3.5);
    path.lineTo(6.5, 3.5);
    path.lineTo(8, 5.5);
    path.lineTo(14.5, 5.5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
    p.setBrush(QColor(0xF8, 0xDC, 0x7A));
    // A lighter front flap over the lower part of the folder, drawn after the back so it covers
    // it.
    p.drawRect(QRectF(1.5, 7, 13, 6.5));
    return pm;
}

QPixmap draw(int index)
{
    const QColor offline(0x9A, 0x9A, 0x9A);
    const QColor online(0x2E, 0xA0, 0x43);
    const QColor other(0x2B, 0x8C, 0xB8);
    switch (index) {
    case 0: return booster(offline, false);
    case 1: return booster(offline, true);
    case 2: return booster(online, false);
    case 3: return booster(online, true);
    case 4: return booster(other, false);
    case 5: return booster(other, true);
    case 6: return user(false);
    case 7: return user(true);
    case 8: return folder();
    // Any index with no painting gives a null pixmap.
    default: return {};
    }
}

} // namespace

QPixmap picture(int index)
{
    static QHash<int, QPixmap> cache;
    // The range check comes before the cache, so invalid indices are never stored.
    if (index < 0 || index >= Count)
        return {};
    auto it = cache.find(index);
    // Each picture is drawn on the first request only; later calls copy the cached pixmap.
    if (it == cache.end())
        it = cache.insert(index, draw(index));
    return *it;
}

QIcon icon(int image, int selectedImage)
{
    static QHash<int, QIcon> cache;
    // For example, image 2 with selected image 3 gives the key 2 * 16 + 3 = 35.
    const int key = image * 16 + selectedImage;
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    QIcon i;
    const QPixmap normal = picture(image);
    // A null picture is skipped rather than added as an empty state.
    if (!normal.isNull())
        i.addPixmap(normal, QIcon::Normal);
    const QPixmap selected = picture(selectedImage);
    if (!selected.isNull())
        i.addPixmap(selected, QIcon::Selected);
    // insert() returns an iterator to the stored icon, so the new entry is cached and returned in
    // one step.
    return *cache.insert(key, i);
}

} // namespace TreeIcons
