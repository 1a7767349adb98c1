/*
 * Paints the alarm mark as an antialiased ellipse in its fill and outline colours; each setter
 * repaints only when the colour actually changes.
 */
#include "panels/PanelShape.h"

#include <QPainter>

PanelShape::PanelShape(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(sizeHint());
}

void PanelShape::setFillColour(const QColor &c)
{
    if (m_fill == c)
        return;
    m_fill = c;
    update();
}

void PanelShape::setOutlineColour(const QColor &c)
{
    if (m_outline == c)
        return;
    m_outline = c;
    update();
}

void PanelShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_outline, 1));
    p.setBrush(m_fill);
    // The half-pixel inset keeps the 1-pixel outline stroke inside the widget rather than clipped
    // at its edges.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
