// The main window's share of local mode: what the serial link reports.
#include "app/MainF.h"

#include "app/NetD.h"
#include "protocol/resolve.h"
#include "protocol/valueconv.h"

#include <QLabel>
#include <QLineEdit>

void TfrmMain::OnComEquipmentWin(const QString &EquipmentType, const QString &EquipmentCode)
{
    const NetD &d = netD();
    QString typeName;
    try {
        quint8 alert = 0;
        typeName = FromAscToNormal(QStringLiteral("0003"), EquipmentType, 0x30, alert, QString(), d.catalogue);
    } catch (...) {
        // An unreadable type shows without a name.
    }
    lblEquipmenAddress->setText(QStringLiteral("   Type: ") + typeName + QStringLiteral("   Orvane ID Code: ")
                                + EquipmentCode);
    // Showing the model's panel follows once the panels are hosted.
}

void TfrmMain::OnRecQueryPack(const QString &EquipmentCode, const QList<TCommPackInfo> &items)
{
    Q_UNUSED(EquipmentCode);
    // The test-parameter box shows the value of the code it asked for.
    if (!pnParam2->isHidden()) {
        for (const TCommPackInfo &item : items)
            if (item.ParamCode == edtParameterCode->text())
                lblQueryValue->setText(item.DestContent + QStringLiteral("  ") + item.ErrorHint);
    }
}
