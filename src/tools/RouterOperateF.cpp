/*
 * Shows the current router's web page in a browser embedded under an info label and an add button,
 * with back, forward and refresh buttons below it. Each show the program itself asks for reads the
 * router list afresh through the RouterStore and navigates to the current entry's host. The
 * browser is made at the first navigate by ensureBrowser, which tries to load its module only
 * once; when that fails, a centred label in the browser's place shows the error and the address to
 * open by hand. Browser callbacks fill NewURL, emit pageFinished and ask the user about untrusted
 * certificates.
 */
#include "tools/RouterOperateF.h"

#include "core/Dialogs.h"
#include "protocol/routerfile.h"
#include "tools/RouterBrowser.h"
#include "tools/RouterBrowserLoader.h"
#include "tools/RouterManagementF.h"
#include "tools/RouterStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QCoreApplication>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>


Q_LOGGING_CATEGORY(lcRouter, "orvane.router")

TfrmRouterOperate::TfrmRouterOperate(RouterStore *store, QWidget *parent, const QString &programDir)
    : QDialog(parent), m_store(store), m_programDir(programDir)
{
    setObjectName(QStringLiteral("frmRouterOperate"));
    resize(900, 640);

    lblRouterInfo = new QLabel(this);
    lblRouterInfo->setObjectName(QStringLiteral("lblRouterInfo"));
    lblRouterInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnAddRouter = new QPushButton(this);
    btnAddRouter->setObjectName(QStringLiteral("btnAddRouter"));
    btnAddRouter->setFixedWidth(32);
    btnBack = new QPushButton(this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnForward = new QPushButton(this);
    btnForward->setObjectName(QStringLiteral("btnForward"));
    btnRefresh = new QPushButton(this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    // Enter in the page must never press a button of the window.
    for (QPushButton *b : {btnAddRouter, btnBack, btnForward, btnRefresh})
        b->setAutoDefault(false);

    // m_browserPlace holds the failure label and, once it is made, the browser widget, with no
    // margins so the page fills it.
    m_browserPlace = new QWidget(this);
    m_browserPlace->setObjectName(QStringLiteral("WebBrowser1Place"));
    auto *browserLayout = new QVBoxLayout(m_browserPlace);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    m_noBrowser = new QLabel(m_browserPlace);
    m_noBrowser->setAlignment(Qt::AlignCenter);
    m_noBrowser->setWordWrap(true);
    m_noBrowser->hide();
    browserLayout->addWidget(m_noBrowser);

    auto *top = new QHBoxLayout;
    top->addWidget(lblRouterInfo, 1);
    top->addWidget(btnAddRouter);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnBack);
    bottom->addWidget(btnForward);
    bottom->addWidget(btnRefresh);
    bottom->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_browserPlace, 1);
    layout->addLayout(bottom);

    connect(btnAddRouter, &QPushButton::clicked, this, &TfrmRouterOperate::btnAddRouterClick);
    connect(btnBack, &QPushButton::clicked, this, &TfrmRouterOperate::btnBackClick);
    connect(btnForward, &QPushButton::clicked, this, &TfrmRouterOperate::btnForwardClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TfrmRouterOperate::btnRefreshClick);

    // Made once, with this window as both its page and its parent; btnAddRouterClick only shows
    // this same dialog again modally.
    m_management = new TfrmRouterManagement(store, this, this);
    RouterOperateWindowTextDisplay();
}

TfrmRouterOperate::~TfrmRouterOperate() = default;

void TfrmRouterOperate::RouterOperateWindowTextDisplay()
{
    setWindowTitle(QStringLiteral("Router Operate"));
    btnAddRouter->setText(QStringLiteral("+"));
    btnAddRouter->setToolTip(QStringLiteral("Add Router"));
    btnBack->setText(QStringLiteral("<-Back"));
    btnForward->setText(QStringLiteral("Forward->"));
    btnRefresh->setText(QStringLiteral("Refresh"));
}

void TfrmRouterOperate::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only shows the program asks for reload the list and navigate again.
    if (!event->spontaneous())
        FormShow();
}

void TfrmRouterOperate::FormShow()
{
    RouterOperateWindowTextDisplay();
    // With no file there is no current router, so the page and info label stay as they are and no
    // error is shown.
    if (!m_store->exists())
        return;
    QStringList lines;
    if (!m_store->read(lines)) {
        dialogs().error(this, m_store->error());
        return;
    }
    const int current = routerfile::findCurrent(lines);
    routerfile::Router router;
    // When findCurrent finds no entry (below zero) or the line fails to parse, the page is left
    // unchanged as well.
    if (current >= 0 && routerfile::parseLine(lines.at(current), router)) {
        navigate(router.host);
        setRouterInfo(routerfile::infoLine(router));
    }
}

void TfrmRouterOperate::btnAddRouterClick()
{
    dialogs().showModal(m_management);
}

void TfrmRouterOperate::btnBackClick()
{
    if (WebBrowser1)
        WebBrowser1->back();
}

void TfrmRouterOperate::btnForwardClick()
{
    if (WebBrowser1)
        WebBrowser1->forward();
}

void TfrmRouterOperate::btnRefreshClick()
{
    if (WebBrowser1)
        WebBrowser1->reload();
}

void TfrmRouterOperate::setRouterInfo(const QString &text)
{
    lblRouterInfo->setText(text);
}

void TfrmRouterOperate::navigate(const QString &host)
{
    // A bare host ("192.168.1.1") opens as http; about:blank stays itself.
    m_requested = host == QLatin1String("about:blank") ? QUrl(host) : QUrl::fromUserInput(host.trimmed());
    ensureBrowser();
    if (WebBrowser1)
        WebBrowser1->setUrl(m_requested);
    else
        m_noBrowser->setText(m_noBrowser->text().section(u'\n', 0, 0) + QStringLiteral("\nOpen %1 in a web browser.")
                                                                           .arg(m_requested.toDisplayString()));
}

void TfrmRouterOperate::ensureBrowser()
{
    // m_browserTried makes one failed load final: later calls return at once, and navigate only
    // rewrites the label.
    if (WebBrowser1 || m_browserTried)
        return;
    m_browserTried = true;
    QString error;
    // An empty program folder falls back to the folder of the running executable.
    RouterBrowserFactory *factory = routerbrowser::load(
        m_programDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_programDir, &error);
    if (!factory) {
        m_noBrowser->setText(error);
        m_noBrowser->show();
        return;
    }
    WebBrowser1 = factory->create(m_browserPlace);
    m_browserPlace->layout()->addWidget(WebBrowser1->widget());
    // The question is queued with self as its timer context, so it does not run if the window is
    // destroyed before then.
    QPointer<TfrmRouterOperate> self(this);
    WebBrowser1->linkHovered = [this](const QString &url) { NewURL = url; };
    WebBrowser1->loadFinished = [this](bool ok) { emit pageFinished(ok); };
    // A router's self-signed certificate is common; the user decides, never us.
    WebBrowser1->certificateError = [self](const QUrl &url, const QString &description, std::function<void(bool)> answer) {
        // The question runs from the event loop after the browser's callback has returned, and
        // answer receives the user's choice only at that point.
        QTimer::singleShot(0, self, [self, url, description, answer] {
            const QString text = QStringLiteral("The certificate of %1 is not trusted:\n%2\n\nOpen the page anyway?")
                                     .arg(url.host(), description);
            const bool accept = dialogs().confirm(self, text, QStringLiteral("Router Operate"));
            if (accept)
                qCInfo(lcRouter) << "certificate accepted by the user for" << url.host();
            answer(accept);
        });
    };
}
