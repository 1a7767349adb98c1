/*
 * Runs the TCP test. A click opens the local link's socket, fills the main window's repeat query
 * from the visible panel, and starts a TRepeatQueryThread whose callback sends that query again
 * each period. A second click, a login or the strip's destruction stops the test. Whether a test
 * is running is kept in the button's tag property, and the thread is shared through
 * netD().RepeatQueryThread. Callbacks hold a QPointer to the strip, so calls that arrive after it
 * is gone are dropped.
 */
#include "app/TcpTestStrip.h"

#include "app/MainF.h"
#include "app/tree/TreePanels.h"
#include "core/NetD.h"
#include "locallink/TLocalCom.h"
#include "locallink/TRepeatQueryThread.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
const char *const kTag = "tag";
constexpr quint32 kWhite = 0xFFFFFF;
} // namespace

TcpTestStrip::TcpTestStrip(TfrmMain *main, TreePanels *panels, std::function<void()> executeQuery)
    : QObject(main)
    , m_main(main)
    , m_panels(panels)
    , m_executeQuery(std::move(executeQuery))
{
    connect(m_main->btnTcpTest, &QPushButton::clicked, this, &TcpTestStrip::btnTcpTestClick);
    // A test belongs to the session that started it: a change of user or a new login
    // (remote or local) ends it, so its thread stops sending and the unit's link is
    // left in serial mode.
    connect(m_main, &TfrmMain::loginShowing, this, [this] {
        if (running())
            stopTest();
    });
}

TcpTestStrip::~TcpTestStrip()
{
    // Terminates the thread before QObject deletes it as a child of this strip.
    stopThread();
}

void TcpTestStrip::log(const QString &text, quint32 colour) const
{
    m_main->CommInfoHint(text, colour);
}

bool TcpTestStrip::running() const
{
    // The tag is 1 from a successful start until stopTest sets it back to 0.
    return m_main->btnTcpTest->property(kTag).toInt() == 1;
}

int TcpTestStrip::packetsFor(qsizetype queryLength, int maxPackageLen)
{
    // Example: a frame limit of 100 gives pieces of 166 characters, so a 400-character query needs
    // 2 full pieces plus one for the remaining 68, which is 3 packets. A limit of 17 or less gives
    // a piece of zero or less, and then one packet.
    const qsizetype piece = qsizetype(maxPackageLen) * 2 - 34;
    if (piece <= 0)
        return 1;
    const qsizetype packets = queryLength / piece + (queryLength % piece ? 1 : 0);
    // With nothing to send the thread still pauses a whole interval between runs.
    return int(qBound(qsizetype(1), packets, qsizetype(1000)));
}

void TcpTestStrip::stopThread()
{
    NetD &d = netD();
    if (m_thread)
        m_thread->Terminate();
    // Clears the shared pointer only when it still names this strip's thread, so a thread
    // registered there by other code is left in place.
    if (d.RepeatQueryThread == m_thread.data())
        d.RepeatQueryThread = nullptr;
    m_thread.clear();
}

void TcpTestStrip::btnTcpTestClick()
{
    NetD &d = netD();
    QPushButton *button = m_main->btnTcpTest;
    QAction *openQuery = m_main->menuItem(QStringLiteral("miOpenQuery"));
    m_main->lblTcpCount->clear();
    // The timer repeat and its menu check are turned off on every click, before the start or stop
    // decision.
    m_main->timRepeatQuery->stop();
    if (openQuery)
        openQuery->setChecked(false);
    log(QStringLiteral("Check Network......"), kWhite);

    if (running()) {
        stopTest();
        return;
    }

    // Stays disabled while the socket opens, so the button cannot be clicked again until set-up
    // ends; each later path that keeps the strip enables it again.
    button->setEnabled(false);
    QPointer<TcpTestStrip> self(this);
    QPointer<TLocalCom> link(d.LocalCom);
    const bool ready = link && link->SetOpenSocket([self](const QString &text) {
        if (self)
            self->OnTcpCount(text);
    });
    // The strip may be gone once SetOpenSocket returns, and the QPointer then reads null; nothing
    // below may touch members in that case.
    if (!self)
        return;
    if (!ready) {
        log(QStringLiteral("Network check fail"), kWhite);
        button->setEnabled(true);
        return;
    }

    // Cleared before the panel's query button is clicked, because its size afterwards decides the
    // packet count. When no query runs it stays empty, and packetsFor gives 1.
    m_main->RepeatQueryStr.clear();
    if (!m_main->pnParam1->isHidden() && m_panels) {
        const int shown = m_panels->visibleIndex();
        if (QAbstractButton *query = shown >= 0 ? m_panels->btnQuery2(shown) : nullptr)
            query->click();
        if (!self)
            return;
    }
    const int packets = packetsFor(m_main->RepeatQueryStr.size(), d.MaxPackageLen);
    bool ok = false;
    // Only a positive whole number replaces ComIntervalTime; an empty or non-numeric entry keeps
    // the last value.
    const int interval = m_main->cboIntervalSeconds->currentText().toInt(&ok);
    if (ok && interval > 0)
        m_main->ComIntervalTime = interval;
    // The old thread is stopped first, so the strip holds at most one repeat thread.
    stopThread();
    // The period is the interval times the packets: an interval of 2 and 3 packets give 6, so
    // longer queries are sent less often.
    m_thread = new TRepeatQueryThread(quint32(m_main->ComIntervalTime) * quint32(packets),
                                      [self] {
                                          if (self)
                                              self->OnExecuteQuery();
                                      },
                                      this);
    d.RepeatQueryThread = m_thread;
    button->setText(QStringLiteral("Stop Tcp Test"));
    button->setProperty(kTag, 1);
    log(QStringLiteral("Start Network Tcp Test......"), kWhite);
    button->setEnabled(true);
}

void TcpTestStrip::stopTest()
{
    NetD &d = netD();
    stopThread();
    if (d.LocalCom)
        d.LocalCom->StopCloseSocket();
    if (QAction *openQuery = m_main->menuItem(QStringLiteral("miOpenQuery")))
        openQuery->setChecked(false);
    m_main->btnTcpTest->setText(QStringLiteral("Tcp Test Start"));
    m_main->btnTcpTest->setProperty(kTag, 0);
    log(QStringLiteral("Stop Network Tcp Test"), kWhite);
}

void TcpTestStrip::OnTcpCount(const QString &text)
{
    m_main->lblTcpCount->setText(text);
}

void TcpTestStrip::OnExecuteQuery()
{
    // The thread's callback lands here; an empty function from the constructor makes each tick do
    // nothing.
    if (m_executeQuery)
        m_executeQuery();
}
