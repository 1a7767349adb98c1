#include "tools/RouterOperateF.h"

#include "core/Dialogs.h"
#include "protocol/routerfile.h"
#include "tools/RouterManagementF.h"
#include "tools/RouterStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#ifdef ORVANE_HAVE_WEBENGINE
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>
#endif

Q_LOGGING_CATEGORY(lcRouter, "orvane.router")

#ifdef ORVANE_HAVE_WEBENGINE
namespace {

// A page that asks for a new window gets this same view instead.
class RouterBrowser : public QWebEngineView
{
public:
    using QWebEngineView::QWebEngineView;

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType) override { return this; }
};

} // namespace
#endif

TfrmRouterOperate::TfrmRouterOperate(RouterStore *store, QWidget *parent)
    : QDialog(parent), m_store(store)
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

    m_browserPlace = new QWidget(this);
    m_browserPlace->setObjectName(QStringLiteral("WebBrowser1Place"));
    auto *browserLayout = new QVBoxLayout(m_browserPlace);
    browserLayout->setContentsMargins(0, 0, 0, 0);
#ifndef ORVANE_HAVE_WEBENGINE
    m_noBrowser = new QLabel(m_browserPlace);
    m_noBrowser->setAlignment(Qt::AlignCenter);
    m_noBrowser->setWordWrap(true);
    browserLayout->addWidget(m_noBrowser);
#endif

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
    if (!event->spontaneous())
        FormShow();
}

void TfrmRouterOperate::FormShow()
{
    RouterOperateWindowTextDisplay();
    if (!m_store->exists())
        return;
    QStringList lines;
    if (!m_store->read(lines)) {
        dialogs().error(this, m_store->error());
        return;
    }
    const int current = routerfile::findCurrent(lines);
    routerfile::Router router;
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
#ifdef ORVANE_HAVE_WEBENGINE
    WebBrowser1->setUrl(m_requested);
#else
    m_noBrowser->setText(QStringLiteral("This build has no embedded browser. Open %1 in a web browser.")
                             .arg(m_requested.toDisplayString()));
#endif
}

void TfrmRouterOperate::ensureBrowser()
{
#ifdef ORVANE_HAVE_WEBENGINE
    if (WebBrowser1)
        return;
    WebBrowser1 = new RouterBrowser(m_browserPlace);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    m_browserPlace->layout()->addWidget(WebBrowser1);
    connect(WebBrowser1->page(), &QWebEnginePage::linkHovered, this, [this](const QString &url) { NewURL = url; });
    connect(WebBrowser1, &QWebEngineView::loadFinished, this, &TfrmRouterOperate::pageFinished);
    // A router's self-signed certificate is common; the user decides, never us.
    connect(WebBrowser1->page(), &QWebEnginePage::certificateError, this, [this](const QWebEngineCertificateError &e) {
        QWebEngineCertificateError error = e;
        error.defer();
        QTimer::singleShot(0, this, [this, error]() mutable {
            const QString text = QStringLiteral("The certificate of %1 is not trusted:\n%2\n\nOpen the page anyway?")
                                     .arg(error.url().host(), error.description());
            if (dialogs().confirm(this, text, QStringLiteral("Router Operate"))) {
                qCInfo(lcRouter) << "certificate accepted by the user for" << error.url().host();
                error.acceptCertificate();
            } else {
                error.rejectCertificate();
            }
        });
    });
#endif
}
