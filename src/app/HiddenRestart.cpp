/*
 * Wires the hidden restart command into the main window. An event filter on the label counts
 * double clicks in its "tag" property, the menu action sends the restart frame, and a handler
 * registered on the server link shows the reply. Parented to the main window, it is deleted with
 * it.
 */
#include "app/HiddenRestart.h"

#include "app/MainF.h"
#include "core/Dialogs.h"
#include "protocol/serverframes.h"
#include "serverlink/ServerLink.h"

#include <QAction>
#include <QEvent>
#include <QLabel>

namespace {
const char *const kTag = "tag";
}

HiddenRestart::HiddenRestart(TfrmMain *main)
    : QObject(main)
    , m_main(main)
    , m_label(main->lblShowRestart)
{
    // No caption, but a place to click.
    m_main->lblShowRestart->setMinimumSize(24, 16);
    m_main->lblShowRestart->installEventFilter(this);
    if (QAction *item = m_main->menuItem(QStringLiteral("miRestartComputer")))
        connect(item, &QAction::triggered, this, &HiddenRestart::miRestartComputerClick);
    m_main->serverLink()->registerHandler(0x50, [this](const QString &p) { OperateServerComputer(p); });
}

bool HiddenRestart::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_label) {
        lblShowRestartDblClick();
        // Consumes the double click so the label does nothing more with it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void HiddenRestart::lblShowRestartDblClick()
{
    QLabel *label = m_main->lblShowRestart;
    const int count = label->property(kTag).toInt() + 1;
    // Example: with tag 5, the sixth double click gives count 6, shows the item and resets tag to
    // 0.
    if (count >= RevealClicks) {
        if (QAction *item = m_main->menuItem(QStringLiteral("miRestartComputer")))
            item->setVisible(true);
        label->setProperty(kTag, 0);
    } else {
        label->setProperty(kTag, count);
    }
}

void HiddenRestart::miRestartComputerClick()
{
    // Hides the item and resets the count whether or not the send succeeds.
    m_main->serverLink()->send(ServerFrames::restartServerComputer());
    if (QAction *item = m_main->menuItem(QStringLiteral("miRestartComputer")))
        item->setVisible(false);
    m_main->lblShowRestart->setProperty(kTag, 0);
}

void HiddenRestart::OperateServerComputer(const QString &payload)
{
    if (payload == QLatin1String("01"))
        dialogs().information(m_main, QStringLiteral("Restart the computer successed"), QStringLiteral("hint"));
}
