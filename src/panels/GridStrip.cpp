/*
 * Width hint: four pixels past the rightmost visible child, or 0 with no children; paints a bottom
 * line in the palette's Mid colour.
 */
#include "panels/GridStrip.h"

#include <QPainter>

GridStrip::GridStrip(int height, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(height);
    resize(width(), height);
}

QSize GridStrip::sizeHint() const
{
    const QRect r = childrenRect();
    return {r.isNull() ? 0 : r.right() + 4, height()};
}

void GridStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);
}
