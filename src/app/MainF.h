#pragma once

#include <QMainWindow>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>

class IniFile;
class LoginGate;
class MessagePane;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTimer;
class QTreeView;
class QWidget;
class ServerLink;
class ServerConnection;
class PanelHost;
struct TCommPackInfo;

// The main window: a hub that hosts the tree, the parameter panels, the message
// pane and the timers. Features live in their own files and helper classes.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    // Creates the window and the process-wide lists and reads ClientConfig.ini
    // from iniFolder (the executable's folder in the product).
    explicit TfrmMain(const QString &iniFolder, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Runs at the first show and after each change of user: texts, panels,
    // login, then the logged-in arrangement of remote or local mode.
    void FormShow();
    void MainWindowTextDisplay();

    // Appends a line to the message pane while the diagnostic view is on.
    void CommInfoHint(const QString &text, quint32 colourBGR);

    void setLoginGate(LoginGate *gate) { m_login = gate; }
    LoginGate *loginGate() const { return m_login; }
    // Called on the first show to fill lstTypeForm and host the model panels.
    void setPanelLoader(std::function<void()> loader) { m_loadTypeForm = std::move(loader); }
    // The model panels hosted in pnParam1 (nullptr until set at start-up).
    PanelHost *panelHost() const { return m_panelHost; }
    void setPanelHost(PanelHost *host) { m_panelHost = host; }
    // Called in remote mode after login to request the equipment tree.
    void setTreeRequester(std::function<void()> requester) { m_requestTree = std::move(requester); }

    void Panel3DblClick();
    void Panel5DblClick();
    void miChangeUserClick();
    void miExitClick();
    void PopupMenu2Popup();
    void miCommClearInfoClick();
    void miCommResolverPackClick();
    // Receives the trimmed selected text of "Agreements Analyzing".
    void setResolverOpener(std::function<void(const QString &)> opener) { m_openResolver = std::move(opener); }

    // The local link's callbacks: the unit is identified; reply items arrived.
    void OnComEquipmentWin(const QString &EquipmentType, const QString &EquipmentCode);
    void OnRecQueryPack(const QString &EquipmentCode, const QList<TCommPackInfo> &items);

    QAction *menuItem(const QString &name) const { return m_items.value(name); }
    bool loggedIn() const { return m_loggedIn; }

    // The connection to the monitoring server (owns ClientSocket, the receive
    // buffer RecServerPackStr and the cutter timer timRecPackage).
    ServerLink *serverLink() const { return m_serverLink; }
    // Opening the connection (socket tag, re-login on re-connection).
    ServerConnection *connection() const { return m_connection; }

    // Fields other windows read and write.
    QStringList lstHistoryQueryPack;
    QString RepeatQueryStr;
    int ComIntervalTime = 500;
    quint8 kFolderTag = 0;
    bool CheckRssiPosition = false;
    bool CheckEquipmentProperty = false;

    // Controls other windows address by name.
    QWidget *Panel1 = nullptr;
    QWidget *pnAddBooster = nullptr;
    QPushButton *btnAddBooster = nullptr;
    QPushButton *btnCreateFolder = nullptr;
    QTreeView *TreeView = nullptr;
    QSplitter *Splitter1 = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *Image1 = nullptr;
    QWidget *pnSite = nullptr;
    QFrame *pnEquipmenAddress = nullptr;
    QLabel *lblEquipmenAddress = nullptr;
    QFrame *Panel3 = nullptr;
    QFrame *Panel5 = nullptr;
    QWidget *pnTcpTest = nullptr;
    QLabel *lblTcpCount = nullptr;
    QComboBox *cboIntervalSeconds = nullptr;
    QPushButton *btnTcpTest = nullptr;
    QWidget *pnParam1 = nullptr;
    QWidget *pnParam2 = nullptr;
    QLineEdit *edtParameterCode = nullptr;
    QComboBox *cboSetValue = nullptr;
    QPushButton *btnQueryParam = nullptr;
    QPushButton *btnSetParam = nullptr;
    QLabel *lblQueryValue = nullptr;
    QLabel *lblShowRestart = nullptr;
    QWidget *pnSendRecHint = nullptr;
    QLabel *lblParameterHint = nullptr;
    QWidget *Panel4 = nullptr;
    QSplitter *Splitter3 = nullptr;
    MessagePane *mmoCommInfo = nullptr;
    QLabel *StatusBar1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;

    QTimer *timRecPackage = nullptr;
    QTimer *timKeepConnect = nullptr;
    QTimer *timTryConnect = nullptr;
    QTimer *timIntervalClick = nullptr;
    QTimer *timAlarmFlash = nullptr;
    QTimer *timRepeatQuery = nullptr;

signals:
    // The login window is about to be shown (start, "Change User"): what belonged to
    // the session before lets go.
    void loginShowing();
    // A login finished and the window is arranged for its mode.
    void loginDone();
    // Local mode: the attached unit was identified or lost.
    void localUnitChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate(const QString &iniFolder);
    void buildWidgets();
    void buildMenus();
    QAction *addItem(QMenu *menu, const QString &name, const QString &designCaption);
    void setLeftWidth(int width);
    bool FormCloseQuery();

    QHash<QString, QAction *> m_items;
    ServerLink *m_serverLink = nullptr;
    ServerConnection *m_connection = nullptr;
    PanelHost *m_panelHost = nullptr;
    std::unique_ptr<IniFile> m_ini;
    LoginGate *m_login = nullptr;
    std::function<void()> m_loadTypeForm;
    std::function<void()> m_requestTree;
    std::function<void(const QString &)> m_openResolver;
    bool m_typeFormLoaded = false;
    bool m_loggedIn = false;
    bool m_closing = false;
};

// The one main window (nullptr before it is created).
TfrmMain *frmMain();
