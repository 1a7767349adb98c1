/*
 * Holds what every direct link to a unit shares and composes its outgoing frames. The constructor
 * stores the window callbacks and makes the identification timer. CombinationDataPackage() builds
 * the frame header from the link's fields and the process-wide serial counter.
 */
#include "locallink/TLocalBase.h"

#include "core/NetD.h"
#include "protocol/framecomposition.h"
#include "protocol/handpackcounter.h"

TLocalBase::TLocalBase(ChannelOpenFn ChannelOpen, ComEquipmentWinFn ComEquipmentWin, RecQueryPackFn RecQueryPack,
                       CommInfoHintFn CommInfoHint, QObject *parent)
    : QObject(parent)
    , FRecQueryPack(std::move(RecQueryPack))
    , FComEquipmentWin(std::move(ComEquipmentWin))
    , timGetProperty(new QTimer(this))
    , FChannelOpen(std::move(ChannelOpen))
    , FCommInfoHint(std::move(CommInfoHint))
{
    // Only the interval is set; the timer is not started here.
    timGetProperty->setInterval(PropertyIntervalMs);
    connect(timGetProperty, &QTimer::timeout, this, [this] { timGetPropertyTimer(); });
}

TLocalBase::~TLocalBase() = default;

void TLocalBase::timGetPropertyTimer()
{
}

QString TLocalBase::CombinationDataPackage(const QString &OperateFlag, const QString &BodyDictate)
{
    FrameLinkFields link;
    link.CommTypeFlag = CommTypeFlag;
    link.CommChildTypeFlag = CommChildTypeFlag;
    link.OperateSiteNumber = OperateSiteNumber;
    link.OperateEquipmentNumber = OperateEquipmentNumber;
    // The process-wide counter is a plain number; the codec's counter object wraps it.
    HandPackCounter counter;
    counter.setValue(netD().HandPackFlagNumber);
    const QString frame = ::CombinationDataPackage(link, OperateFlag, BodyDictate, counter);
    netD().HandPackFlagNumber = counter.value();
    return frame;
}

void TLocalBase::CommInfoHint(const QString &text, quint32 colour) const
{
    // With no log callback the line is dropped.
    if (FCommInfoHint)
        FCommInfoHint(text, colour);
}
