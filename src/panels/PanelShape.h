#pragma once

#include <QColor>
#include <QWidget>

// A coloured mark: alarm indicators of the model panels ("shp" controls). The value
// display sets its fill and outline from the alert level; flashing toggles it.
class PanelShape : public QWidget
{
    Q_OBJECT
public:
    explicit PanelShape(QWidget *parent = nullptr);

    QColor fillColour() const { return m_fill; }
    QColor outlineColour() const { return m_outline; }
    void setFillColour(const QColor &c);
    void setOutlineColour(const QColor &c);

    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill = Qt::white;
    QColor m_outline = Qt::black;
};
