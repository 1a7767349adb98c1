#pragma once

#include "protocol/linestate.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;
class TfrmMain;
class TreeController;

// The server's line-state reports (command 12): the packet limit MaxPackageLen, the
// on-line list lstAlertImage, the selected booster's panel and buttons (and the
// query of a booster that has just come on line), then the tree pictures. Also the
// alarm flashing of the visible panel on timAlarmFlash (the "Alarm Status Flashing"
// item starts and stops that timer). Construct it once; it registers the 12 handler
// and connects the timer.
class LineState : public QObject
{
    Q_OBJECT
public:
    LineState(TfrmMain *main, TreeController *tree);

    void SiteLineState(const QString &payload);
    void timAlarmFlashTimer();

    // Sets the visibility of the red and yellow alarm marks (shapes named "shp...",
    // non-zero tag) inside container; other shapes stay as they are. The fill colour
    // is read from the widget's "fillColour" property.
    static void AlarmFlashSum(QWidget *container, bool visible);
    // The walker the timer uses (the model panels bring their own); default the one above.
    void setAlarmFlashSum(std::function<void(QWidget *container, bool visible)> f) { m_flash = std::move(f); }
    // While this says so (the selected booster's alarm was acknowledged) the marks
    // stay shown instead of flashing.
    void setFlashHeld(std::function<bool()> held) { m_held = std::move(held); }

signals:
    // A report was applied to the list, the panel and the tree.
    void reportApplied();

private:
    void selectedBoosterStep(const QList<linestate::Item> &items);

    TfrmMain *m_main;
    TreeController *m_tree;
    std::function<void(QWidget *, bool)> m_flash;
    std::function<bool()> m_held;
};
