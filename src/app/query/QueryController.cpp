/*
 * Sends parameter queries and sets for the selected booster and for roll-call requests, and
 * handles the relayed replies. In remote mode a command is split into pieces: the first goes out
 * at once, the rest wait in lstSendData, and one is sent as each reply for that code arrives. In
 * local mode the pieces go to the local link one after another, with waits in between. Replies are
 * unframed, checked and resolved, then emitted as readingsResolved, shown in the test box or the
 * active panel, and filed in the history cache. timIntervalClick acts as a busy guard against
 * overlapping panel commands, while m_asked, m_newQuery and m_userCode/m_userSent record whose
 * request a reply answers.
 */
#include "app/query/QueryController.h"

#include "core/Dialogs.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "locallink/TLocalCom.h"
#include "panels/PanelHost.h"
#include "panels/TPanelForm.h"
#include "platform/Waits.h"
#include "protocol/conversionerror.h"
#include "protocol/deviceframe.h"
#include "protocol/frameacceptance.h"
#include "protocol/querysplit.h"
#include "protocol/serverframes.h"
#include "protocol/valueconv.h"
#include "serverlink/ServerLink.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

Q_LOGGING_CATEGORY(lcQuery, "orvane.query")

namespace {

// Parses trimmed hex text, with 0 for anything unparsable: "1A" gives 26 and "zz" gives 0.
int hexNumber(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 16);
    return ok ? v : 0;
}

} // namespace

QueryController::QueryController(TfrmMain *main)
    : QObject(main)
    , m_main(main)
{
    setObjectName(QStringLiteral("QueryController"));
    // Log lines go to the main window's hint line.
    m_log = [main](const QString &text, quint32 colour) { main->CommInfoHint(text, colour); };

    // The link may outlive this object while the window tears down.
    QPointer<QueryController> self(this);
    main->serverLink()->registerHandler(0x01, [self](const QString &payload) {
        if (self)
            self->NetPackageShow(payload);
    });

    connect(main->timIntervalClick, &QTimer::timeout, this, &QueryController::timIntervalClickTimer);
    connect(main->edtParameterCode, &QLineEdit::textChanged, this, &QueryController::edtParameterCodeChange);
    connect(main->edtParameterCode, &QLineEdit::returnPressed, this, &QueryController::btnQueryParamClick);
    connect(main->btnQueryParam, &QAbstractButton::clicked, this, &QueryController::btnQueryParamClick);
    connect(main->btnSetParam, &QAbstractButton::clicked, this, &QueryController::btnSetParamClick);
    // The close button is found by name; when it is missing, nothing is connected.
    if (auto *close = main->pnParam2->findChild<QAbstractButton *>(QStringLiteral("SpeedButton1")))
        connect(close, &QAbstractButton::clicked, this, &QueryController::SpeedButton1Click);
    for (const char *name : {"miTestParameter2", "miTestParameter"})
        if (QAction *item = main->menuItem(QLatin1String(name)))
            connect(item, &QAction::triggered, this, &QueryController::miTestParameter2Click);

    if (PanelHost *host = main->panelHost())
        attachPanels(host);
}

QueryController::~QueryController() = default;

QueryController *QueryController::of(const TfrmMain *main)
{
    // Looks only among the main window's direct children, by the name the constructor sets.
    return main ? main->findChild<QueryController *>(QStringLiteral("QueryController"), Qt::FindDirectChildrenOnly)
                : nullptr;
}

void QueryController::attachPanels(PanelHost *host)
{
    // Attaching the same host again does nothing. Switching hosts first disconnects every signal
    // from the old one, so a panel request is not handled twice.
    if (!host || host == m_attached)
        return;
    if (m_attached)
        disconnect(m_attached, nullptr, this, nullptr);
    m_attached = host;
    connect(host, &PanelHost::queryRequested, this, &QueryController::CheckOperateEquipment);
    connect(host, &PanelHost::setRequested, this, &QueryController::CheckOperateBooster);
}

PanelHost *QueryController::panels() const
{
    return m_main->panelHost();
}

void QueryController::log(const QString &text, quint32 colour) const
{
    if (m_log)
        m_log(text, colour);
}

void QueryController::restartKeepConnect() const
{
    // A request counts as traffic: the keep-alive waits a full period again.
    if (netD().RemoteMode) {
        // Stopping and then starting restarts the keep-alive from its full interval.
        m_main->timKeepConnect->stop();
        m_main->timKeepConnect->start();
    }
}

int QueryController::visiblePanelTab() const
{
    const PanelHost *host = panels();
    if (!host)
        return -1;
    const TPanelForm *form = host->panel(host->visibleIndex());
    // -1 when there is no host or no visible form.
    return form ? form->activeTab() : -1;
}

// ---- Requests ----

void QueryController::SendDataToAdd(const QString &OperateFlag, const QString &Dictate)
{
    NetD &d = netD();
    const QStringList pieces = querysplit::splitDictate(Dictate, d.MaxPackageLen);

    if (!d.RemoteMode) {
        QPointer<TLocalCom> link(d.LocalCom);
        if (!link) {
            qCDebug(lcQuery) << "no local link: command" << OperateFlag << "not sent";
            return;
        }
        QPointer<QueryController> self(this);
        // A guard started for this command holds while the pieces go out: events run
        // between them, and a second Refresh or Apply then would interleave its frames.
        const bool guarded = m_main->timIntervalClick->isActive();
        // wasSending restores the flag for a send nested inside another one's waits, so only the
        // outermost send restarts the guard.
        const bool wasSending = m_localSending;
        if (guarded)
            m_localSending = true;
        for (const QString &piece : pieces) {
            link->SendToEquipment(OperateFlag, piece);
            // Replies to earlier pieces are handled while later ones wait.
            Waits::wait(qMax(0, m_main->ComIntervalTime - 50));
            // If this object was destroyed during the wait, the method returns without touching
            // members. If only the link went away, sending stops but the flag is still restored.
            if (!self)
                return;
            if (!link)
                break;
        }
        m_localSending = wasSending;
        if (guarded && !m_localSending)
            m_main->timIntervalClick->start(); // the usual pause after the last piece
        return;
    }

    const QString code = d.OperateEquipmentCode;
    const QString name = d.OperateEquipmentName;
    // A user command takes the code out of m_asked, so its replies are shown and filed as the
    // user's.
    m_asked.remove(code);
    m_userCode = code;
    // m_userCode and m_userSent feed userRequestPending, which tells the roll-call to hold off.
    m_userSent.start();
    // The panel's query sent again (Refresh, or the automatic refresh on whatever path it
    // comes): its first reply replaces the cached readings instead of adding to them.
    if (OperateFlag == QLatin1String("02") && !Dictate.isEmpty() && Dictate == m_main->RepeatQueryStr)
        m_newQuery.insert(code);
    // A new command replaces whatever was left of the last one.
    TSendDataInfo &info = d.lstSendData[code];
    // AllRecord counts the pieces and RecRecord the replies; lstValue holds the frames for pieces
    // two onwards, ready to send one per reply.
    info.AllRecord = qint32(pieces.size());
    info.RecRecord = 0;
    info.lstValue.clear();
    // An empty dictate leaves the entry reset to zero pieces, and nothing goes out.
    if (pieces.isEmpty())
        return;
    for (qsizetype i = 1; i < pieces.size(); ++i)
        info.lstValue.append(ServerFrames::deviceRequest(code, OperateFlag, pieces.at(i), name));
    if (!m_main->serverLink()->send(ServerFrames::deviceRequest(code, OperateFlag, pieces.first(), name)))
        qCDebug(lcQuery) << "command" << OperateFlag << "for" << code << "did not go out";
}

void QueryController::askBooster(const QString &code, const QString &name, const QString &Dictate)
{
    NetD &d = netD();
    // Works like the remote branch of SendDataToAdd, but always sends query "02" and marks the
    // code in m_asked so its replies are not filed in the panel cache. It leaves the user's
    // tracking alone and does nothing in local mode.
    if (!d.RemoteMode || code.isEmpty())
        return;
    const QStringList pieces = querysplit::splitDictate(Dictate, d.MaxPackageLen);
    if (pieces.isEmpty())
        return;
    TSendDataInfo &info = d.lstSendData[code];
    info.AllRecord = qint32(pieces.size());
    info.RecRecord = 0;
    info.lstValue.clear();
    for (qsizetype i = 1; i < pieces.size(); ++i)
        info.lstValue.append(ServerFrames::deviceRequest(code, QStringLiteral("02"), pieces.at(i), name));
    m_asked.insert(code);
    if (!m_main->serverLink()->send(ServerFrames::deviceRequest(code, QStringLiteral("02"), pieces.first(), name)))
        qCDebug(lcQuery) << "roll-call query for" << code << "did not go out";
}

bool QueryController::userRequestPending() const
{
    // Pending while the guard runs, or within UserReplyMsecs of the user's last send while that
    // code still has pieces unanswered and the roll-call has not taken it over. For example
    // AllRecord 3 and RecRecord 1 is still pending.
    if (m_main->timIntervalClick->isActive())
        return true;
    if (!m_userSent.isValid() || m_userSent.hasExpired(UserReplyMsecs))
        return false;
    const auto it = netD().lstSendData.constFind(m_userCode);
    return it != netD().lstSendData.cend() && !m_asked.contains(m_userCode) && it->RecRecord < it->AllRecord;
}

void QueryController::CheckOperateEquipment(int index)
{
    if (m_main->timIntervalClick->isActive())
        return;
    PanelHost *host = panels();
    TPanelForm *form = host ? host->panel(index) : nullptr;
    if (!form)
        return;
    // The panel is cleared and the cached readings for this booster and tab are dropped before the
    // query goes out.
    host->UsualTextClear(form->pnParam1, true);
    querysplit::dropCacheEntry(m_main->lstHistoryQueryPack,
                               querysplit::cacheKey(netD().OperateEquipmentCode, form->activeTab()));
    const QString s = host->EParameterSum(index);
    // SendDataToAdd can wait in local mode, and this object may be destroyed during that wait.
    QPointer<QueryController> self(this);
    m_main->RepeatQueryStr = s;
    // Marks the code so that the first reply replaces the cache entry instead of adding to it.
    m_newQuery.insert(netD().OperateEquipmentCode);
    // Busy from the first piece on, not from the last.
    m_main->timIntervalClick->start();
    SendDataToAdd(QStringLiteral("02"), s);
    if (!self)
        return;
    restartKeepConnect();
}

void QueryController::CheckOperateBooster(int index)
{
    if (m_main->timIntervalClick->isActive())
        return;
    m_main->lblParameterHint->clear();
    PanelHost *host = panels();
    if (!host || !host->panel(index))
        return;
    QString s;
    const bool ok = host->BParameterSum(index, s);
    // When BParameterSum fails, nothing is sent and no message is shown here; the prompt appears
    // only for a successful but empty sum.
    if (ok && !s.isEmpty()) {
        QPointer<QueryController> self(this);
        m_main->timIntervalClick->start(); // busy from the first piece on
        SendDataToAdd(QStringLiteral("03"), s);
        if (!self)
            return;
    } else if (ok) {
        dialogs().information(m_main, QStringLiteral("Please input set parameters."));
    }
    restartKeepConnect();
}

void QueryController::queryVisiblePanel()
{
    const PanelHost *host = panels();
    if (!host || m_main->pnParam1->isHidden())
        return;
    // The panel's Refresh carries the index of the form's first entry in the list.
    if (const TPanelForm *form = host->panel(host->visibleIndex()))
        CheckOperateEquipment(form->index());
}

void QueryController::OnExecuteQuery()
{
    if (m_main->RepeatQueryStr.isEmpty())
        return;
    // Sends without checking or starting the busy guard.
    m_newQuery.insert(netD().OperateEquipmentCode);
    SendDataToAdd(QStringLiteral("02"), m_main->RepeatQueryStr);
}

void QueryController::timIntervalClickTimer()
{
    // In local mode the guard stays up until the last piece has gone out; the timeout cannot end
    // it while m_localSending is set.
    if (m_localSending)
        return; // still sending pieces: the guard holds
    m_main->timIntervalClick->stop();
}

// ---- Replies ----

void QueryController::NetPackageShow(const QString &payload)
{
    try {
        const auto relay = querysplit::parseDeviceRelay(payload);
        if (!relay)
            return;
        NetD &d = netD();
        const QString &SourcePackage = relay->SourcePackage;
        const TReceivedFrame frame = ReceiveFrame(SourcePackage); // un-escaped and CRC checked in one pass
        const QString &TrulyPackage = frame.TrulyPackage;
        QString sSendStr = SourcePackage;
        // The log shows the raw package and, when it differs, the un-escaped one as well.
        if (TrulyPackage != SourcePackage)
            sSendStr += QStringLiteral("(Truly ") + TrulyPackage + u')';
        const QString head = QStringLiteral("Receive (Equipment:") + relay->EquipmentName
                             + QStringLiteral("  EquipmentIP:") + relay->EquipmentIp
                             + QStringLiteral("  EquipmentPort:") + relay->EquipmentPort;

        // A frame whose CRC does not match is logged and dropped.
        if (!frame.CrcMatches) {
            log(head + u')' + u'\r' + sSendStr + QStringLiteral("  Check code error"), LogWhite);
            return;
        }

        const TOnePackRecord rec = ResolveOnePackRecord(frame, &d.catalogue);
        log(head + QStringLiteral("  StationNo.:0x") + rec.SiteNum + QStringLiteral("  EquipmentNo.:")
                + QString::number(rec.EquipmentNum) + QStringLiteral("  SerialId:") + QString::number(rec.SerialId)
                + u')' + u'\r' + sSendStr,
            LogWhite);

        const FrameAcceptance acceptance = CheckFrameAcceptance(rec, false);
        if (!acceptance.NpEachFlagOk) {
            log(QStringLiteral("NP interact flag error(error code:0x") + rec.NPEachFlag + u')', LogRed);
            return;
        }
        if (acceptance.Response != ResponseOutcome::Accepted) {
            log(QStringLiteral("Response error:") + d.catalogue.GetResponseFlag(rec.ResponseFlag), LogRed);
            // Other outcomes that are not Accepted are logged, but the frame is still processed.
            if (acceptance.Response == ResponseOutcome::ReportedEnds)
                return;
        }
        if (!acceptance.SerialIdOk) {
            log(QStringLiteral("Serial number error"), LogRed);
            return;
        }

        bool ok = false;
        const int command = rec.OperateFlag.toInt(&ok, 16);
        // Only commands 1 to 3 go on; anything else is dropped silently.
        if (!ok || command < 1 || command > 3)
            return;
        QString objects = rec.ObjStr;
        // A report's leading object carries only the report type.
        if (command == 1)
            objects = objects.mid(8).trimmed();
        // The first reply to a panel's query (or its repeat) starts the booster's cache
        // entry afresh; the further pieces of that query, and a test-box reply, add to it.
        const bool newQuery = command == 2 && m_newQuery.remove(relay->EquipmentCode);
        QPointer<QueryController> self(this);
        AddToRecQueryPack(querysplit::filedReplyText(rec.OperateFlag, relay->EquipmentCode, objects), newQuery);
        // A report (command 1) answers no request, so it does not advance lstSendData.
        if (!self || command == 1)
            return;

        const auto it = d.lstSendData.find(relay->EquipmentCode);
        if (it == d.lstSendData.end())
            return;
        // Every reply counts toward RecRecord, and each reply releases the next queued piece, so
        // only one piece is outstanding at a time.
        ++it->RecRecord;
        if (!it->lstValue.isEmpty()) {
            m_main->serverLink()->send(it->lstValue.takeFirst());
        } else if (command == 3) {
            // The whole set is answered: show the values as the unit now has them.
            m_main->timIntervalClick->stop();
            queryVisiblePanel();
        }
    } catch (const std::exception &e) {
        qCDebug(lcQuery) << "relayed frame dropped:" << e.what();
    } catch (...) {
        qCDebug(lcQuery) << "relayed frame dropped";
    }
}

void QueryController::AddToRecQueryPack(const QString &text, bool newQuery)
{
    const auto reply = querysplit::parseFiledReply(text);
    if (!reply)
        return;
    const NetD &d = netD();
    const bool selected = reply->EquipmentCode == d.OperateEquipmentCode;
    // Each booster's items are named and converted by its own model.
    const QString model = selected ? d.OperateEquipmentType
                                   : (m_modelOf ? m_modelOf(reply->EquipmentCode) : QString());
    const TCommPackList lst = model.isEmpty() ? TCommPackList()
                                              : ResolveCommPack(reply->Data, model, d.catalogue);
    if (!model.isEmpty()) {
        QPointer<QueryController> self(this);
        emit readingsResolved(reply->EquipmentCode, lst);
        if (!self)
            return;
    }
    // A query reply to a roll-call request is not filed in the panel cache.
    const bool asked = reply->OperateFlag == QLatin1String("02") && m_asked.contains(reply->EquipmentCode);
    if (selected) {
        QPointer<QueryController> self(this);
        OnRecQueryPack(reply->EquipmentCode, lst);
        if (!self)
            return;
    }
    // The cache key uses the visible panel's tab, even for a booster that is not selected.
    if (reply->OperateFlag == QLatin1String("02") && !asked)
        querysplit::fileQueryReply(m_main->lstHistoryQueryPack,
                                   querysplit::cacheKey(reply->EquipmentCode, visiblePanelTab()), reply->Data,
                                   newQuery);
}

void QueryController::OnRecQueryPack(const QString &EquipmentCode, const TCommPackList &lst)
{
    // The local link hands its replies here: they feed the alarm monitor as the
    // relayed ones do.
    if (!netD().RemoteMode && !EquipmentCode.isEmpty()) {
        QPointer<QueryController> self(this);
        emit readingsResolved(EquipmentCode, lst);
        if (!self)
            return;
    }
    // The consumers are checked in order (RSSI check, property check, test box, then panels), and
    // the first active one takes the whole list.
    if (m_main->CheckRssiPosition) {
        for (const TCommPackInfo &item : lst)
            if (m_rssiReceiver)
                m_rssiReceiver(item.ParamCode, item.DestContent);
        return;
    }
    if (m_main->CheckEquipmentProperty) {
        for (const TCommPackInfo &item : lst)
            if (m_propertyReceiver)
                m_propertyReceiver(item.ParamCode, item.DestContent);
        return;
    }
    if (!m_main->pnParam2->isHidden()) {
        for (const TCommPackInfo &item : lst)
            if (item.ParamCode == m_main->edtParameterCode->text())
                m_main->lblQueryValue->setText(item.DestContent + QStringLiteral("  ") + item.ErrorHint);
        return;
    }
    PanelHost *host = panels();
    if (!host)
        return;
    const NetD &d = netD();
    const QString switched = host->ShowReplyItems(lst, hexNumber(d.OperateEquipmentType));
    // The band selector change is forwarded only in remote mode.
    if (!switched.isEmpty() && d.RemoteMode)
        emit bandSelectorChanged(EquipmentCode, switched);
}

QString QueryController::localCaption(const QString &EquipmentType, const QString &EquipmentCode)
{
    QString typeName;
    try {
        quint8 alert = 0;
        // Only ConversionError is caught here, so the caption is still built with an empty type
        // name.
        typeName = FromAscToNormal(QStringLiteral("0003"), EquipmentType, 0x30, alert, QString(), netD().catalogue);
    } catch (const ConversionError &) {
        // An unreadable type shows without a name.
    }
    return QStringLiteral("   Type: ") + typeName + QStringLiteral("   Orvane ID Code: ") + EquipmentCode;
}

void QueryController::OnComEquipmentWin(const QString &EquipmentType, const QString &EquipmentCode)
{
    m_main->lblEquipmenAddress->setText(localCaption(EquipmentType, EquipmentCode));
    if (PanelHost *host = panels())
        host->SelectPanelForType(hexNumber(EquipmentType), QString(), true);
}

// ---- Test-parameter box ----

void QueryController::edtParameterCodeChange()
{
    // Choices load only once a full four-character code has been typed.
    if (m_main->edtParameterCode->text().size() != 4)
        return;
    m_main->lblQueryValue->clear();
    AutoLoadDropDown();
}

void QueryController::AutoLoadDropDown()
{
    QComboBox *box = m_main->cboSetValue;
    box->clear();
    box->setEditable(true);
    box->setEnabled(false);
    m_main->btnSetParam->setEnabled(false);
    const Catalogue &catalogue = netD().catalogue;
    const QString code = m_main->edtParameterCode->text();
    const TParameterRecord *rec = catalogue.findParam(code);
    // Settable on the selected booster's model: a code may be read-only on one model
    // and settable on another that reuses it.
    if (!rec || !Catalogue::CanSetOnModel(*rec, netD().OperateEquipmentType))
        return;
    box->setEnabled(true);
    m_main->btnSetParam->setEnabled(true);
    const QStringList choices = querysplit::setChoices(*rec, code, catalogue);
    if (choices.isEmpty())
        return;
    box->addItems(choices);
    // With choices the box becomes a fixed list; without them it stays editable for free text.
    box->setEditable(false);
    box->setMaxVisibleItems(int(choices.size()));
}

void QueryController::btnQueryParamClick()
{
    m_main->lblQueryValue->clear();
    const QString code = m_main->edtParameterCode->text();
    if (code.isEmpty()) {
        dialogs().information(m_main, QStringLiteral("Please input parameter code."));
        m_main->edtParameterCode->setFocus();
        return;
    }
    const TParameterRecord *rec = netD().catalogue.findParam(code);
    if (!rec) {
        dialogs().information(m_main, QStringLiteral("Invalid parameter code."));
        m_main->edtParameterCode->setFocus();
        return;
    }
    const QString object = querysplit::queryObject(*rec, code);
    // An empty object means the parameter's length could not be read, so nothing is sent.
    if (object.isEmpty()) {
        qCWarning(lcQuery) << "parameter" << code << "has an unreadable length" << rec->Len;
        return;
    }
    SendDataToAdd(QStringLiteral("02"), object);
}

void QueryController::btnSetParamClick()
{
    m_main->lblQueryValue->clear();
    const QString code = m_main->edtParameterCode->text();
    if (code.isEmpty()) {
        dialogs().information(m_main, QStringLiteral("Please input parameter code."));
        m_main->edtParameterCode->setFocus();
        return;
    }
    const QString value = m_main->cboSetValue->currentText();
    if (value.isEmpty()) {
        dialogs().information(m_main, QStringLiteral("Please input set parameter."));
        m_main->cboSetValue->setFocus();
        return;
    }
    const Catalogue &catalogue = netD().catalogue;
    const TParameterRecord *rec = catalogue.findParam(code);
    if (!rec) {
        // Said as the query button says it, rather than doing nothing at all.
        dialogs().information(m_main, QStringLiteral("Invalid parameter code."));
        m_main->edtParameterCode->setFocus();
        return;
    }
    QString object;
    try {
        // A value that will not convert shows the error message and puts focus back on the value
        // box.
        object = querysplit::setObject(*rec, code, value, catalogue);
    } catch (const ConversionError &e) {
        dialogs().error(m_main, e.message());
        m_main->cboSetValue->setFocus();
        return;
    }
    SendDataToAdd(QStringLiteral("03"), object);
}

void QueryController::miTestParameter2Click()
{
    // Swaps the parameter panel for the test-parameter box; SpeedButton1Click swaps them back.
    m_main->pnParam1->hide();
    m_main->pnParam2->show();
    m_main->edtParameterCode->setFocus();
}

void QueryController::SpeedButton1Click()
{
    m_main->pnParam2->hide();
    m_main->pnParam1->show();
}
