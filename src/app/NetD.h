#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "protocol/catalogue.h"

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

// A row of the user's (or all users') equipment list.
struct TUserEquipmentField
{
    QString UserName;
    QString FolderClassify;
    QString EquipmentCode;
    QString EquipmentName;
    QString InstallAddress;
    QString AddTime;
    QString EquipmentType;
};

// A row of all users' registration list (super user).
struct TEquipmentRegisterField
{
    QString UserName;
    QString Password;
    QString Email;
    QString Phone;
    QString State;
    QString RegisterTime;
    QString Extra;
};

// Pieces of a split command still to be sent to one booster.
struct TSendDataInfo
{
    QString EquipmentCode;
    QString EquipmentName;
    QString OperateFlag;
    QStringList Pieces;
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
    QList<TUserEquipmentField> lstAllUserEquipmentTable;
    QList<TEquipmentRegisterField> lstAllEquipmentRegisterTable;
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
