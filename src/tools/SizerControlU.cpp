/*
 * Puts a frame widget over a control, in the control's own parent, 2 px larger on every side. The
 * frame paints eight 5 px black handles and finds which handle is under the mouse. A drag computes
 * the new frame geometry from the geometry and global mouse position recorded at the press. Every
 * move or resize of the frame pushes the frame minus the margin back onto the control, so the
 * control follows. The frame deletes itself when it loses the focus, which is why the constructor
 * takes the focus.
 */
#include "tools/SizerControlU.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// How far the frame reaches past the control on each side; followFrame takes the same amount back
// off.
constexpr int Margin = 2;
constexpr int MinSide = 12;   // room for the handles

// Edge handles give the matching one-way resize cursor and corners a diagonal one; HtClient and
// any unknown code give the move cursor.
Qt::CursorShape cursorFor(int code)
{
    switch (code) {
    case TSizerControl::HtLeft:
    case TSizerControl::HtRight:
        return Qt::SizeHorCursor;
    case TSizerControl::HtTop:
    case TSizerControl::HtBottom:
        return Qt::SizeVerCursor;
    case TSizerControl::HtTopLeft:
    case TSizerControl::HtBottomRight:
        return Qt::SizeFDiagCursor;
    case TSizerControl::HtTopRight:
    case TSizerControl::HtBottomLeft:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::SizeAllCursor;
    }
}

} // namespace

// FPosList runs clockwise from the top-left, the same order handleRects fills FRectList, so index
// i pairs a square with its code; owner is not used.
TSizerControl::TSizerControl(QWidget *owner, QWidget *control)
    : QWidget(control->parentWidget()), FControl(control),
      FPosList{HtTopLeft, HtTop, HtTopRight, HtRight, HtBottomRight, HtBottom, HtBottomLeft, HtLeft}
{
    Q_UNUSED(owner);
    setObjectName(QStringLiteral("SizerControl"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Example: a control at (10,10) sized 40x20 gives a frame at (8,8) sized 44x24; the handles
    // must be computed after this because they read width() and height().
    setGeometry(control->geometry().adjusted(-Margin, -Margin, Margin, Margin));
    handleRects(width(), height(), FRectList);
    // Raised above the control so the handles get the mouse, and focused because losing the focus
    // ends the frame.
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

// Each square is 5x5 px; with w = 44 the top-middle one spans x 19..23 (44/2-3 to 44/2+2
// exclusive) and the top-right one x 39..43.
void TSizerControl::handleRects(int w, int h, QRect out[8])
{
    // Left, top, right, bottom with right and bottom exclusive.
    auto r = [](int l, int t, int rr, int b) { return QRect(QPoint(l, t), QPoint(rr - 1, b - 1)); };
    out[0] = r(0, 0, 5, 5);
    out[1] = r(w / 2 - 3, 0, w / 2 + 2, 5);
    out[2] = r(w - 5, 0, w, 5);
    out[3] = r(w - 5, h / 2 - 3, w, h / 2 + 2);
    out[4] = r(w - 5, h - 5, w, h);
    out[5] = r(w / 2 - 3, h - 5, w / 2 + 2, h);
    out[6] = r(0, h - 5, 5, h);
    out[7] = r(0, h / 2 - 3, 5, h / 2 + 2);
}

// All eight squares are tested, so where squares overlap on a small frame the later one in list
// order wins.
int TSizerControl::hitTest(const QPoint &p) const
{
    int code = HtClient;
    for (int i = 0; i < 8; ++i)
        if (FRectList[i].contains(p))
            code = FPosList[i];
    return code;
}

// Edges are clamped against the opposite edge of start so each side stays at least MinSide px;
// example: HtLeft with left 8, right 51 and d.x = +50 gives min(58, 40) = 40, a width of 12.
QRect TSizerControl::dragged(int code, const QRect &start, const QPoint &d)
{
    QRect r = start;
    switch (code) {
    case HtClient:
        r.translate(d);
        return r;
    case HtLeft: r.setLeft(qMin(start.left() + d.x(), start.right() - MinSide + 1)); break;
    case HtRight: r.setRight(qMax(start.right() + d.x(), start.left() + MinSide - 1)); break;
    case HtTop: r.setTop(qMin(start.top() + d.y(), start.bottom() - MinSide + 1)); break;
    case HtBottom: r.setBottom(qMax(start.bottom() + d.y(), start.top() + MinSide - 1)); break;
    // A corner applies its vertical edge first, then passes that rectangle on for the horizontal
    // edge; each edge is clamped on its own.
    case HtTopLeft:
        return dragged(HtLeft, dragged(HtTop, start, d), d);
    case HtTopRight:
        return dragged(HtRight, dragged(HtTop, start, d), d);
    case HtBottomLeft:
        return dragged(HtLeft, dragged(HtBottom, start, d), d);
    case HtBottomRight:
        return dragged(HtRight, dragged(HtBottom, start, d), d);
    // Unknown codes leave the geometry as it was at the press.
    default:
        break;
    }
    return r;
}

void TSizerControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (const QRect &r : FRectList)
        painter.fillRect(r, Qt::black);
}

// Keeps the control exactly Margin px inside the frame on every side.
void TSizerControl::followFrame()
{
    FControl->setGeometry(geometry().adjusted(Margin, Margin, -Margin, -Margin));
}

// The control follows first, then the squares are recomputed for the new size and repainted.
void TSizerControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    followFrame();
    handleRects(width(), height(), FRectList);
    update();
}

void TSizerControl::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    FControl->update();
    followFrame();
}

// Only the left button starts a drag; the press state is kept so each move is computed from the
// start, and global coordinates are used because the frame itself moves under the cursor.
void TSizerControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_dragCode = hitTest(event->position().toPoint());
    m_pressGlobal = event->globalPosition().toPoint();
    m_startGeometry = geometry();
}

// Without a left-button drag in progress only the cursor shape is updated; mouse tracking set in
// the constructor delivers these hover moves.
void TSizerControl::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_dragCode == 0) {
        setCursor(cursorFor(hitTest(event->position().toPoint())));
        return;
    }
    setGeometry(dragged(m_dragCode, m_startGeometry, event->globalPosition().toPoint() - m_pressGlobal));
}

// Clearing the code makes later moves change only the cursor.
void TSizerControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragCode = 0;
    QWidget::mouseReleaseEvent(event);
}

// The control keeps its last geometry, as followFrame has already applied it on each move and
// resize.
void TSizerControl::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Not from inside the event itself: the widget still takes part in it.
    deleteLater();
}
