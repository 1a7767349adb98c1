#include "app/tree/RepeatQuery.h"

#include "core/Dialogs.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "app/query/QueryController.h"
#include "app/tree/TreeController.h"

#include <QAbstractButton>
#include <QAction>
#include <QTimer>

#include <limits>

RepeatQuery::RepeatQuery(TfrmMain *main, TreeController *tree)
    : QObject(tree)
    , m_main(main)
    , m_tree(tree)
{
    if (QAction *a = main->menuItem(QStringLiteral("miOpenQuery")))
        connect(a, &QAction::triggered, this, &RepeatQuery::miOpenQueryClick);
    if (QAction *a = main->menuItem(QStringLiteral("miIntervalTime")))
        connect(a, &QAction::triggered, this, &RepeatQuery::miIntervalTimeClick);
    connect(main->timRepeatQuery, &QTimer::timeout, this, &RepeatQuery::timRepeatQueryTimer);
    connect(main->timIntervalClick, &QTimer::timeout, this, &RepeatQuery::timIntervalClickTimer);
}

void RepeatQuery::miOpenQueryClick()
{
    m_main->RepeatQueryStr.clear();
    // A query now; the query request stores what it sent in RepeatQueryStr.
    if (!m_main->pnParam1->isHidden()) {
        TreePanels &p = m_tree->panels();
        const int shown = p.visibleIndex();
        if (shown >= 0)
            if (QAbstractButton *b = p.btnQuery2(shown))
                b->click();
    }
    QAction *open = m_main->menuItem(QStringLiteral("miOpenQuery"));
    if (open && open->isChecked()) {
        if (!m_main->timRepeatQuery->isActive())
            m_main->timRepeatQuery->start();
    } else {
        m_main->timRepeatQuery->stop();
    }
}

void RepeatQuery::miIntervalTimeClick()
{
    QAction *item = m_main->menuItem(QStringLiteral("miIntervalTime"));
    if (!item)
        return;
    QString answer = item->text().section(u' ', 0, 0);
    if (!dialogs().input(m_main, QString(), QStringLiteral("Please input interval time(seconds):"), answer))
        return;
    bool ok = false;
    const int seconds = answer.trimmed().toInt(&ok, 10);
    // A period the timer cannot hold in milliseconds is refused like any other.
    if (!ok || seconds <= 0 || seconds > std::numeric_limits<int>::max() / 1000)
        return;
    m_main->timRepeatQuery->setInterval(seconds * 1000);
    item->setText(QString::number(seconds) + QStringLiteral(" seconds"));
}

void RepeatQuery::timRepeatQueryTimer()
{
    const QString query = m_main->RepeatQueryStr;
    if (query.isEmpty())
        return;
    bool ok = false;
    const int k = netD().OperateEquipmentType.toInt(&ok, 16) & 0x7F;
    TreePanels &p = m_tree->panels();
    // A booster whose type has no panel (just added, or unknown) has nothing to show.
    if (!ok || k == 0 || p.count() < k)
        return;
    p.usualTextClear(k - 1, true);
    m_tree->SendDataToAdd(QStringLiteral("02"), query);
}

void RepeatQuery::timIntervalClickTimer()
{
    // A local command still going out piece by piece keeps the guard: a press now would
    // put its frames between the pieces.
    if (const QueryController *query = QueryController::of(m_main); query && query->holdsGuard())
        return;
    m_main->timIntervalClick->stop();
}
