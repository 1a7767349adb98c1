#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

class QLabel;
class QPushButton;
class RouterBrowserView;
class RouterStore;
class TfrmRouterManagement;

// "Router Operate": the current router's web page in an embedded browser.
class TfrmRouterOperate : public QDialog
{
    Q_OBJECT
public:
    // programDir: where the browser module is looked for (the program's folder when empty).
    explicit TfrmRouterOperate(RouterStore *store, QWidget *parent = nullptr, const QString &programDir = QString());
    ~TfrmRouterOperate() override;

    void FormShow();
    void RouterOperateWindowTextDisplay();
    void btnAddRouterClick();
    void btnBackClick();
    void btnForwardClick();
    void btnRefreshClick();

    // Steered by the router list.
    void navigate(const QString &host);
    void setRouterInfo(const QString &text);

    // The address the browser was last sent to (empty before the first).
    QUrl requestedUrl() const { return m_requested; }
    TfrmRouterManagement *routerManagement() const { return m_management; }
    // The browser; created at the first navigation so that start-up never pays for it.
    // nullptr while there is none, or when its module could not be loaded.
    RouterBrowserView *browser() const { return WebBrowser1; }

    // The browser's last status text: the link under the mouse.
    QString NewURL;

    QLabel *lblRouterInfo = nullptr;
    QPushButton *btnAddRouter = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnForward = nullptr;
    QPushButton *btnRefresh = nullptr;

signals:
    // Every navigation the browser finished, for whoever waits on a page.
    void pageFinished(bool ok);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ensureBrowser();

    RouterStore *m_store;
    TfrmRouterManagement *m_management = nullptr;
    RouterBrowserView *WebBrowser1 = nullptr;   // owned by its widget
    QString m_programDir;
    bool m_browserTried = false;
    QWidget *m_browserPlace = nullptr;
    QLabel *m_noBrowser = nullptr;
    QUrl m_requested;
};
