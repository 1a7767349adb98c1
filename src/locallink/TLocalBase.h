#pragma once

#include "protocol/resolve.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Base of a direct link to one unit: the callbacks into the windows, the identification
// poll timer, the receive mode, and the header fields of the frames the link composes.
class TLocalBase : public QObject
{
    Q_OBJECT

public:
    // Replies to a query or set; the receiver uses the items only during the call.
    using RecQueryPackFn = std::function<void(const QString &EquipmentCode, const TCommPackList &items)>;
    // The attached unit's identity became known (or was lost: "00" and "").
    using ComEquipmentWinFn = std::function<void(const QString &EquipmentType, const QString &EquipmentCode)>;
    // Result of opening the serial port: 0 opened, 1 failed.
    using ChannelOpenFn = std::function<void(quint8 ReturnFlag)>;
    // One line for the communication log; colour as blue-green-red (0xBBGGRR).
    using CommInfoHintFn = std::function<void(const QString &text, quint32 colour)>;

    static constexpr quint32 ColourWhite = 0xFFFFFF;
    static constexpr quint32 ColourRed = 0x0000FF;
    static constexpr int PropertyIntervalMs = 2000;

    TLocalBase(ChannelOpenFn ChannelOpen, ComEquipmentWinFn ComEquipmentWin, RecQueryPackFn RecQueryPack,
               CommInfoHintFn CommInfoHint, QObject *parent = nullptr);
    ~TLocalBase() override;

    // The identification timer's tick; the base link polls nothing.
    virtual void timGetPropertyTimer();
    // Sends one command ("02" query, "03" set, "01" acknowledgement of a report).
    virtual void SendToEquipment(const QString &OperateFlag, const QString &BodyDictate) = 0;

    // The whole frame before escaping, from the link's header fields, the command and the
    // data objects (for "01": the report's serial bytes). Takes the next serial number from
    // the process-wide counter, except for an acknowledgement. "" when a field is not hex
    // of its width or the objects are not whole bytes.
    QString CombinationDataPackage(const QString &OperateFlag, const QString &BodyDictate);

    RecQueryPackFn FRecQueryPack;
    ComEquipmentWinFn FComEquipmentWin;
    QTimer *timGetProperty; // owned; 2000 ms, created disabled
    // Receive mode: 0 normal, 1 identifying the unit, 2 reading its network settings.
    quint8 CheckGetEquipmentProperty = 0;
    ChannelOpenFn FChannelOpen;
    QString CommTypeFlag = QStringLiteral("01");
    QString CommChildTypeFlag = QStringLiteral("01");
    CommInfoHintFn FCommInfoHint;
    QString OperateSiteNumber = QStringLiteral("00000000"); // wire order
    QString OperateEquipmentNumber = QStringLiteral("00");
    QString OperateServerIp;
    QString OperateEquipmentIp;
    qint32 OperateServerPort = 0;

protected:
    void CommInfoHint(const QString &text, quint32 colour = ColourWhite) const;
};
