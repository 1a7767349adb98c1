#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

// A frame with eight black handles around a control (the login logo): dragging a
// handle sizes the control, dragging elsewhere moves it. The frame goes away when
// it loses the focus; the control keeps its new place and size.
class TSizerControl : public QWidget
{
    Q_OBJECT
public:
    // Hit-test codes of the handles, as the window system names its frame parts.
    enum HitCode {
        HtClient = 1,
        HtLeft = 10,
        HtRight = 11,
        HtTop = 12,
        HtTopLeft = 13,
        HtTopRight = 14,
        HtBottom = 15,
        HtBottomLeft = 16,
        HtBottomRight = 17,
    };

    TSizerControl(QWidget *owner, QWidget *control);

    // The eight handle squares of a frame of this size, in list order.
    static void handleRects(int width, int height, QRect out[8]);
    // The handle code under a point (a later handle wins), HtClient when none.
    int hitTest(const QPoint &clientPoint) const;
    // The frame's geometry after dragging by delta from start, by handle code
    // (HtClient moves). The frame never gets smaller than its handles.
    static QRect dragged(int code, const QRect &start, const QPoint &delta);

    QWidget *FControl;
    QRect FRectList[8];
    int FPosList[8];

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;   // WmSize
    void moveEvent(QMoveEvent *event) override;       // WmMove
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;  // SizeControlExit

private:
    void followFrame();

    int m_dragCode = 0;
    QPoint m_pressGlobal;
    QRect m_startGeometry;
};
