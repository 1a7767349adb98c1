// The main window's share of what the local link reports; the query controller
// does the work once it has been made.
#include "app/MainF.h"

#include "app/query/QueryController.h"

#include <QLabel>

void TfrmMain::OnComEquipmentWin(const QString &EquipmentType, const QString &EquipmentCode)
{
    if (QueryController *query = QueryController::of(this))
        query->OnComEquipmentWin(EquipmentType, EquipmentCode);
    else
        lblEquipmenAddress->setText(QueryController::localCaption(EquipmentType, EquipmentCode));
    emit localUnitChanged();
}

void TfrmMain::OnRecQueryPack(const QString &EquipmentCode, const QList<TCommPackInfo> &items)
{
    if (QueryController *query = QueryController::of(this))
        query->OnRecQueryPack(EquipmentCode, items);
}
