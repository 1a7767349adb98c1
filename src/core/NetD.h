#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "protocol/catalogue.h"
#include "protocol/equipmentlists.h"

#include <memory>

class IniFile;
class QWidget;
class TLocalCom;
class TRepeatQueryThread;

// The user's account record (filled by the accounts windows).
struct TUserRegisterField
{
    QString UserName;
    QString Password;
    QString Email;
    QString Phone;
    QString PurchaseFlag;
    QString PurchaseText;
};

// TUserEquipmentField and TEquipmentRegisterField (the rows of the equipment
// lists) live with their parsers.

// Pieces of a split command still to be sent to one booster (server mode).
struct TSendDataInfo
{
    qint32 AllRecord = 0;   // pieces of the booster's last command
    qint32 RecRecord = 0;   // replies received since that command was sent
    QStringList lstValue;   // complete server frames of the pieces still to send, in order
};

// Process-wide state of the client. Field names are the ones the rest of the
// program and its documentation use. The parameter catalogue lives in its own
// object (NetD::catalogue) so protocol code can be handed exactly what it needs.
struct NetD
{
    // Settings table of LocalData.mdb.
    QString SoftWareNameEnglish;
    QString SoftWareVerNumber;
    QString ServerPortStr;
    int CanvasSelect = 0;
    QString DefaultDomainName;

    // "DefaultVersion" section of ClientConfig.ini.
    QString DefaultVersion1, DefaultVersion2, DefaultVersion3,
            DefaultVersion4, DefaultVersion5, DefaultVersion6;

    IniFile *FParamIni = nullptr;   // owned by the main window
    QString FilePathStr;

    int ServerPort = 5212;
    bool RemoteMode = true;

    QString OperateUserName;
    QString OperatePassword;
    QString SuperOperateUserName;
    bool SuperUser = false;

    QString OperateEquipmentCode;
    QString OperateEquipmentName;
    QString OperateEquipmentType = QStringLiteral("00");
    QString OperateInstallAddress;

    int MaxPackageLen = 500;
    bool DictateTest = false;

    QStringList lstAlertImage;
    QList<TUserEquipmentField> lstUserEquipmentTable;
    // The super user's lists can hold a million rows: kept as the reply text with spans.
    equipmentlists::RecordTable lstAllUserEquipmentTable;      // UserEquipmentColumn
    equipmentlists::RecordTable lstAllEquipmentRegisterTable;  // RegisterColumn
    QList<QWidget *> lstTypeForm;               // model panels, not owned here
    QMap<QString, TSendDataInfo> lstSendData;

    // lstParamProperty, lstUnitNameParam, ... lstParameterHint2.
    Catalogue catalogue;

    TUserRegisterField UserRegisterField;
    int HandPackFlagNumber = 0;

    TLocalCom *LocalCom = nullptr;
    TRepeatQueryThread *RepeatQueryThread = nullptr;

    // Back to the start values of a fresh process (tests use this between cases).
    void reset() { *this = NetD(); }
};

// The one instance.
NetD &netD();
