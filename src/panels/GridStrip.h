#pragma once

#include <QWidget>

// A strip of the band grid (header or band row) whose controls stand at fixed places:
// it is as wide as its visible children reach, so showing the power-offset sub-panel
// widens it, and it draws the grid line below itself.
class GridStrip : public QWidget
{
    Q_OBJECT
public:
    GridStrip(int height, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
