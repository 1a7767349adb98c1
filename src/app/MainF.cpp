/*
 * Builds the main monitoring window, reads the client configuration into the shared netD() state,
 * and arranges the window for remote or local mode after the login gate has run. The constructor's
 * order matters: buildWidgets creates the panes, timers and server link; buildMenus wires them
 * into menus and signals; FormCreate then fills netD() from the ini file. FormShow runs the modal
 * login through m_login and shows or hides the tree, the site panel and menu items according to
 * netD().RemoteMode and SuperUser. A hidden diagnostic pane is toggled by double-clicking the
 * caption strip's end panels, and every log line passes through CommInfoHint, which drops it
 * unless that pane is on.
 */
#include "app/MainF.h"

#include "core/Dialogs.h"
#include "app/IniFile.h"
#include "app/LoginGate.h"
#include "app/MessagePane.h"
#include "core/NetD.h"
#include "serverlink/ServerConnection.h"
#include "serverlink/ServerLink.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Moves the given actions back to the end of a menu whenever another is added.
class KeepLastItems : public QObject
{
public:
    // Parented to the menu, so the filter is deleted with it. The tail keeps its given order,
    // separator first.
    KeepLastItems(QMenu *menu, QList<QAction *> tail) : QObject(menu), m_menu(menu), m_tail(std::move(tail)) {}

protected:
    // Example: with the menu ending [separator, Exit], adding X gives [separator, Exit, X]; the
    // tail is removed and appended again, giving [X, separator, Exit]. Adding a tail action, or
    // the re-adds done here while m_moving is set, does not start another pass.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ActionAdded && !m_moving
            && !m_tail.contains(static_cast<QActionEvent *>(event)->action())) {
            m_moving = true;
            for (QAction *a : std::as_const(m_tail)) {
                m_menu->removeAction(a);
                m_menu->addAction(a);
            }
            m_moving = false;
        }
        // The event is never consumed, so the menu still handles the added action normally.
        return false;
    }

private:
    QMenu *m_menu;
    QList<QAction *> m_tail;
    bool m_moving = false;
};
// Set by the constructor and cleared by the destructor only while it still points at that window,
// so a newer window is never unset by an older one.
TfrmMain *g_frmMain = nullptr;

// The timer belongs to its owner and is not started here; the object name makes it findable by
// name.
QTimer *makeTimer(QObject *owner, const char *name, int interval)
{
    auto *t = new QTimer(owner);
    t->setObjectName(QLatin1String(name));
    t->setInterval(interval);
    return t;
}

QFrame *makeFrame(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    return f;
}
} // namespace

TfrmMain *frmMain()
{
    return g_frmMain;
}

TfrmMain::TfrmMain(const QString &iniFolder, QWidget *parent)
    : QMainWindow(parent)
{
    // From here on frmMain() returns this window, even while it is still being built.
    g_frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    buildWidgets();
    buildMenus();
    // buildMenus connects to mmoCommInfo and cboIntervalSeconds created by buildWidgets, and
    // FormCreate uses the miAlarmFlash item and m_serverLink, so this order cannot change.
    FormCreate(iniFolder);
}

TfrmMain::~TfrmMain()
{
    NetD &d = netD();
    // netD() keeps a raw pointer to this window's ini file; it is cleared only if it is still
    // ours, so a pointer set by another owner survives and none is left dangling.
    if (d.FParamIni == m_ini.get())
        d.FParamIni = nullptr;
    if (g_frmMain == this)
        g_frmMain = nullptr;
}

void TfrmMain::buildWidgets()
{
    // Left column: the add/create strip and the tree.
    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *left = new QVBoxLayout(Panel1);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    pnAddBooster = new QWidget(Panel1);
    pnAddBooster->setObjectName(QStringLiteral("pnAddBooster"));
    pnAddBooster->setFixedHeight(26);
    auto *strip = new QHBoxLayout(pnAddBooster);
    strip->setContentsMargins(1, 1, 1, 1);
    strip->setSpacing(2);
    btnAddBooster = new QPushButton(pnAddBooster);
    btnAddBooster->setObjectName(QStringLiteral("btnAddBooster"));
    btnAddBooster->setProperty("tag", 1);
    btnCreateFolder = new QPushButton(pnAddBooster);
    btnCreateFolder->setObjectName(QStringLiteral("btnCreateFolder"));
    btnCreateFolder->setProperty("tag", 1);
    strip->addWidget(btnAddBooster);
    strip->addWidget(btnCreateFolder);
    TreeView = new QTreeView(Panel1);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    // The tree is read-only; its pop-up menu is driven by the customContextMenuRequested signal
    // rather than a default menu.
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setHeaderHidden(true);
    TreeView->setUniformRowHeights(true);
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(pnAddBooster);
    left->addWidget(TreeView);

    // Work area: background picture with the site panel over it.
    Panel2 = new QWidget;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *work = new QGridLayout(Panel2);
    work->setContentsMargins(0, 0, 0, 0);
    // Image1 and pnSite share grid cell (0,0), so the site panel covers the picture whenever it is
    // shown.
    Image1 = new QLabel(Panel2);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #dfe9f5, stop:1 #9fb8d6);"));
    work->addWidget(Image1, 0, 0);

    pnSite = new QWidget(Panel2);
    pnSite->setObjectName(QStringLiteral("pnSite"));
    pnSite->setAutoFillBackground(true);
    auto *site = new QVBoxLayout(pnSite);
    site->setContentsMargins(0, 0, 0, 0);
    site->setSpacing(0);
    work->addWidget(pnSite, 0, 0);
    pnSite->hide();

    // Caption strip of the site panel: Panel3 on the left and Panel5 on the right are double-click
    // hotspots handled in eventFilter.
    pnEquipmenAddress = makeFrame(pnSite, "pnEquipmenAddress");
    pnEquipmenAddress->setFixedHeight(32);
    pnEquipmenAddress->setFrameShape(QFrame::StyledPanel);
    auto *caption = new QHBoxLayout(pnEquipmenAddress);
    caption->setContentsMargins(0, 0, 0, 0);
    caption->setSpacing(0);
    Panel3 = makeFrame(pnEquipmenAddress, "Panel3");
    Panel3->setFixedWidth(12);
    Panel3->installEventFilter(this);
    lblEquipmenAddress = new QLabel(pnEquipmenAddress);
    lblEquipmenAddress->setObjectName(QStringLiteral("lblEquipmenAddress"));
    lblEquipmenAddress->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pnTcpTest = new QWidget(pnEquipmenAddress);
    pnTcpTest->setObjectName(QStringLiteral("pnTcpTest"));
    auto *tcp = new QHBoxLayout(pnTcpTest);
    tcp->setContentsMargins(2, 0, 2, 0);
    lblTcpCount = new QLabel(pnTcpTest);
    lblTcpCount->setObjectName(QStringLiteral("lblTcpCount"));
    auto *label5 = new QLabel(QStringLiteral("Interval"), pnTcpTest);
    label5->setObjectName(QStringLiteral("Label5"));
    cboIntervalSeconds = new QComboBox(pnTcpTest);
    cboIntervalSeconds->setObjectName(QStringLiteral("cboIntervalSeconds"));
    // Ten choices, 100 to 1000 in steps of 100. The default is set before buildMenus connects
    // currentTextChanged, so it fires no handler; FormCreate reads it instead.
    for (int ms = 100; ms <= 1000; ms += 100)
        cboIntervalSeconds->addItem(QString::number(ms));
    cboIntervalSeconds->setCurrentText(QStringLiteral("500"));
    auto *lblSeconds = new QLabel(QStringLiteral("millisecond"), pnTcpTest);
    lblSeconds->setObjectName(QStringLiteral("lblSeconds"));
    btnTcpTest = new QPushButton(QStringLiteral("Tcp Test Start"), pnTcpTest);
    btnTcpTest->setObjectName(QStringLiteral("btnTcpTest"));
    btnTcpTest->setProperty("tag", 0);
    tcp->addWidget(lblTcpCount);
    tcp->addWidget(label5);
    tcp->addWidget(cboIntervalSeconds);
    tcp->addWidget(lblSeconds);
    tcp->addWidget(btnTcpTest);
    pnTcpTest->hide();
    Panel5 = makeFrame(pnEquipmenAddress, "Panel5");
    Panel5->setFixedWidth(13);
    Panel5->installEventFilter(this);
    caption->addWidget(Panel3);
    caption->addWidget(lblEquipmenAddress, 1);
    caption->addWidget(pnTcpTest);
    caption->addWidget(Panel5);

    pnParam1 = new QWidget(pnSite);
    pnParam1->setObjectName(QStringLiteral("pnParam1"));
    // Constructing the layout with the panel as parent installs it, so layout() returns it on the
    // next line.
    new QVBoxLayout(pnParam1);
    pnParam1->layout()->setContentsMargins(0, 0, 0, 0);

    pnParam2 = new QWidget(pnSite);
    pnParam2->setObjectName(QStringLiteral("pnParam2"));
    auto *test = new QGridLayout(pnParam2);
    edtParameterCode = new QLineEdit(pnParam2);
    edtParameterCode->setObjectName(QStringLiteral("edtParameterCode"));
    cboSetValue = new QComboBox(pnParam2);
    cboSetValue->setObjectName(QStringLiteral("cboSetValue"));
    cboSetValue->setEditable(true);
    btnQueryParam = new QPushButton(pnParam2);
    btnQueryParam->setObjectName(QStringLiteral("btnQueryParam"));
    btnSetParam = new QPushButton(pnParam2);
    btnSetParam->setObjectName(QStringLiteral("btnSetParam"));
    lblQueryValue = new QLabel(pnParam2);
    lblQueryValue->setObjectName(QStringLiteral("lblQueryValue"));
    lblShowRestart = new QLabel(pnParam2);
    lblShowRestart->setObjectName(QStringLiteral("lblShowRestart"));
    lblShowRestart->setProperty("tag", 0);
    auto *speedButton1 = new QPushButton(QStringLiteral("X"), pnParam2);
    speedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    test->addWidget(edtParameterCode, 0, 0);
    test->addWidget(cboSetValue, 0, 1);
    test->addWidget(btnQueryParam, 0, 2);
    test->addWidget(btnSetParam, 0, 3);
    test->addWidget(speedButton1, 0, 4);
    test->addWidget(lblQueryValue, 1, 0, 1, 4);
    test->addWidget(lblShowRestart, 1, 4);
    // The empty stretching third row keeps the query row and the result row at the top of the
    // panel.
    test->setRowStretch(2, 1);
    pnParam2->hide();

    pnSendRecHint = new QWidget(pnSite);
    pnSendRecHint->setObjectName(QStringLiteral("pnSendRecHint"));
    auto *hint = new QHBoxLayout(pnSendRecHint);
    lblParameterHint = new QLabel(pnSendRecHint);
    lblParameterHint->setObjectName(QStringLiteral("lblParameterHint"));
    hint->addWidget(lblParameterHint);
    pnSendRecHint->hide();

    site->addWidget(pnEquipmenAddress);
    // Both parameter panels take the spare height; only one of them is visible at a time in normal
    // use, since pnParam2 starts hidden.
    site->addWidget(pnParam1, 1);
    site->addWidget(pnParam2, 1);
    site->addWidget(pnSendRecHint);

    Splitter1 = new QSplitter(Qt::Horizontal);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Panel2);
    // Extra width goes to the work area; the tree column keeps the width set by setLeftWidth.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setChildrenCollapsible(false);

    // Message pane at the bottom, hidden until the diagnostic view is on.
    Panel4 = new QWidget;
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto *pane = new QVBoxLayout(Panel4);
    pane->setContentsMargins(0, 0, 0, 0);
    mmoCommInfo = new MessagePane(Panel4);
    mmoCommInfo->setContextMenuPolicy(Qt::CustomContextMenu);
    pane->addWidget(mmoCommInfo);
    Panel4->hide();

    Splitter3 = new QSplitter(Qt::Vertical);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    Splitter3->addWidget(Splitter1);
    Splitter3->addWidget(Panel4);
    Splitter3->setStretchFactor(0, 1);
    // Handle 1 separates the work area from the message pane; it stays hidden with the pane until
    // Panel3DblClick shows both.
    Splitter3->handle(1)->hide();
    setCentralWidget(Splitter3);

    StatusBar1 = new QLabel;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(StatusBar1, 1);

    // Both the link and the connection log through CommInfoHint, so their text reaches the pane
    // only while the diagnostic view is on.
    m_serverLink = new ServerLink(this);
    m_serverLink->setLogCallback([this](const QString &text, quint32 colour) { CommInfoHint(text, colour); });
    // This timer is owned by the link; only a pointer is kept here.
    timRecPackage = m_serverLink->recPackageTimer();
    m_connection = new ServerConnection(m_serverLink, this);
    m_connection->setLogCallback([this](const QString &text, quint32 colour) { CommInfoHint(text, colour); });
    // Intervals in milliseconds; none of these timers is started here. FormShow later sets
    // timIntervalClick to 1500 or 300, and the interval combo changes timRepeatQuery.
    timKeepConnect = makeTimer(this, "timKeepConnect", 100000);
    timTryConnect = makeTimer(this, "timTryConnect", 8000);
    timTryConnect->setSingleShot(true);
    timIntervalClick = makeTimer(this, "timIntervalClick", 1500);
    timAlarmFlash = makeTimer(this, "timAlarmFlash", 900);
    timRepeatQuery = makeTimer(this, "timRepeatQuery", 60000);
}

// Registers the action by object name; later lookups use m_items.value, which yields nullptr for a
// name never added, and a repeated name replaces the earlier entry.
QAction *TfrmMain::addItem(QMenu *menu, const QString &name, const QString &designCaption)
{
    auto *a = menu->addAction(designCaption);
    a->setObjectName(name);
    m_items.insert(name, a);
    return a;
}

void TfrmMain::buildMenus()
{
    // Main menu. Captions set here are the design-time ones; the text routine
    // applies the shown texts.
    auto *tools = menuBar()->addMenu(QStringLiteral("工具"));
    tools->menuAction()->setObjectName(QStringLiteral("miTool"));
    m_items.insert(QStringLiteral("miTool"), tools->menuAction());
    addItem(tools, QStringLiteral("miTestParameter2"), QStringLiteral("Test Parameter"))->setVisible(false);
    tools->addSeparator();
    auto *accounts = tools->addMenu(QStringLiteral("用户"));
    accounts->menuAction()->setObjectName(QStringLiteral("miRegisterOperate"));
    m_items.insert(QStringLiteral("miRegisterOperate"), accounts->menuAction());
    // The account submenu starts hidden; FormShow shows it only for a remote login that is not the
    // super user.
    accounts->menuAction()->setVisible(false);
    addItem(accounts, QStringLiteral("miModifyPassword"), QStringLiteral("修改"));
    addItem(accounts, QStringLiteral("miDelUser"), QStringLiteral("注销"))->setVisible(false);
    addItem(tools, QStringLiteral("miEquipmentRecycle"), QStringLiteral("回收站"))->setVisible(false);
    tools->addSeparator();
    auto *repeat = tools->addMenu(QStringLiteral("自动刷新"));
    repeat->menuAction()->setObjectName(QStringLiteral("miRepeatQuery"));
    m_items.insert(QStringLiteral("miRepeatQuery"), repeat->menuAction());
    addItem(repeat, QStringLiteral("miOpenQuery"), QStringLiteral("Open"))->setCheckable(true);
    addItem(repeat, QStringLiteral("miIntervalTime"), QStringLiteral("60 seconds"));
    addItem(tools, QStringLiteral("miAlarmFlash"), QStringLiteral("告警闪烁"))->setCheckable(true);
    tools->addSeparator();
    addItem(tools, QStringLiteral("miRouter"), QStringLiteral("Router Operate"))->setVisible(false);
    tools->addSeparator();
    addItem(tools, QStringLiteral("miChangeUser"), QStringLiteral("Change User"));
    tools->addSeparator();
    addItem(tools, QStringLiteral("miSetEquipmentProperty"), QStringLiteral("Set Orvane Property"))->setVisible(false);
    addItem(tools, QStringLiteral("miRestartComputer"), QStringLiteral("Restart Server Computer"))->setVisible(false);
    tools->addSeparator();
    addItem(tools, QStringLiteral("miHistoryRecord"), QStringLiteral("History Record"));
    // The separator is kept so it can stay directly before the exit item.
    QAction *exitSeparator = tools->addSeparator();
    QAction *exitItem = addItem(tools, QStringLiteral("miExit"), QStringLiteral("退出"));
    // Features wired later add their items to this menu; "Exit" stays the last one.
    tools->installEventFilter(new KeepLastItems(tools, {exitSeparator, exitItem}));
    auto *help = menuBar()->addMenu(QStringLiteral("帮助"));
    help->menuAction()->setObjectName(QStringLiteral("miHelp"));
    help->menuAction()->setVisible(false);

    // The tree's pop-up menu; which items show is decided when it opens.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const char *const treeItems[] = {
        "miTestParameter", "miAddEquipment", "miCreateFolder", "miDelFolder", "miModifyEquipment",
        "miDelEquipment", "miRefreshLoad", "miRssiPosition", "miHistoryQuery", "miReport",
        "miSearchSite", "miEquipmentRecycle2", "miSuspend", "miReboot", "miRestoreDefault",
        "miMoveUp", "miMoveDown", "miOutofFolder", "miIntoFolder"};
    // Separators go between items, never before the first: 19 items give 18 separators.
    bool first = true;
    for (const char *name : treeItems) {
        if (!first)
            PopupMenu1->addSeparator();
        first = false;
        addItem(PopupMenu1, QLatin1String(name), QString());
    }
    // Its text is still set by MainWindowTextDisplay; only its visibility is switched off here.
    m_items.value(QStringLiteral("miReport"))->setVisible(false);

    // Alarm enable choices of the parameter panels.
    auto *alarm = new QMenu(this);
    alarm->setObjectName(QStringLiteral("PopupMenu3"));
    auto *alarmSet = alarm->addMenu(QString());
    alarmSet->menuAction()->setObjectName(QStringLiteral("miAlarmCanSet"));
    m_items.insert(QStringLiteral("miAlarmCanSet"), alarmSet->menuAction());
    addItem(alarmSet, QStringLiteral("miAllEnable"), QString());
    addItem(alarmSet, QStringLiteral("miAllDisable"), QString());
    addItem(alarmSet, QStringLiteral("miAllCancel"), QString());

    // The message pane's pop-up menu.
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    addItem(PopupMenu2, QStringLiteral("miCommResolverPack"), QString());
    addItem(PopupMenu2, QStringLiteral("miCommClearInfo"), QString());

    // Visibility is recomputed just before the menu opens, and the click point is mapped from the
    // pane's viewport to screen coordinates.
    connect(mmoCommInfo, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu2Popup();
        PopupMenu2->popup(mmoCommInfo->viewport()->mapToGlobal(pos));
    });
    connect(m_items.value(QStringLiteral("miCommClearInfo")), &QAction::triggered, this, &TfrmMain::miCommClearInfoClick);
    connect(m_items.value(QStringLiteral("miCommResolverPack")), &QAction::triggered, this, &TfrmMain::miCommResolverPackClick);
    connect(m_items.value(QStringLiteral("miChangeUser")), &QAction::triggered, this, &TfrmMain::miChangeUserClick);
    connect(m_items.value(QStringLiteral("miExit")), &QAction::triggered, this, &TfrmMain::miExitClick);
    // The ini is written only while it exists: FormCreate blocks this signal while loading, and
    // closeEvent resets m_ini.
    connect(m_items.value(QStringLiteral("miAlarmFlash")), &QAction::toggled, this, [this](bool on) {
        if (m_ini)
            m_ini->writeBool(QStringLiteral("Set"), QStringLiteral("AlarmFlash"), on);
        on ? timAlarmFlash->start() : timAlarmFlash->stop();
    });
    // Text that is not a positive number is ignored; "300" sets both ComIntervalTime and the
    // repeat timer to 300 ms.
    connect(cboIntervalSeconds, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        bool ok = false;
        const int ms = text.toInt(&ok);
        if (ok && ms > 0) {
            ComIntervalTime = ms;
            timRepeatQuery->setInterval(ms);
        }
    });
}

void TfrmMain::FormCreate(const QString &iniFolder)
{
    NetD &d = netD();
    TreeView->setStyleSheet(QStringLiteral("QTreeView::item { height: 20px; }"));

    d.MaxPackageLen = 500;
    d.OperateEquipmentType = QStringLiteral("00");
    m_serverLink->clearReceiveBuffer();
    // With the untouched combo this reads "500", giving 500.
    ComIntervalTime = cboIntervalSeconds->currentText().toInt();

    // absolutePath has no trailing slash, so exactly one is appended: a folder "cfg" becomes
    // "<current dir>/cfg/" before the file names are added.
    const QString folder = QDir(iniFolder).absolutePath() + u'/';
    m_ini = std::make_unique<IniFile>(folder + QStringLiteral("ClientConfig.ini"));
    d.FParamIni = m_ini.get();
    d.FilePathStr = folder + QStringLiteral("RouterFile.txt");

    const QString set = QStringLiteral("Set");
    // The server's other clients decide the code page; Windows-1252 unless configured.
    m_serverLink->setCodePage(m_ini->readString(set, QStringLiteral("CodePage"), QStringLiteral("windows-1252")).toLatin1());
    // Read with default 5212, and the bounds 1 to 65535 are passed to the reader.
    d.ServerPort = m_ini->readInteger(set, QStringLiteral("ServerPort"), 5212, 1, 65535);
    {
        // Blocking stops the toggled handler from writing the same value back and starting the
        // timer early; FormShow starts or stops the timer from the checked state.
        QSignalBlocker block(m_items.value(QStringLiteral("miAlarmFlash")));
        m_items.value(QStringLiteral("miAlarmFlash"))->setChecked(m_ini->readBool(set, QStringLiteral("AlarmFlash"), false));
    }

    const QString dv = QStringLiteral("DefaultVersion");
    d.DefaultVersion1 = m_ini->readString(dv, QStringLiteral("Version1"), QStringLiteral("-1"));
    d.DefaultVersion2 = m_ini->readString(dv, QStringLiteral("Version2"), QString());
    d.DefaultVersion3 = m_ini->readString(dv, QStringLiteral("Version3"), QString());
    d.DefaultVersion4 = m_ini->readString(dv, QStringLiteral("Version4"), QString());
    d.DefaultVersion5 = m_ini->readString(dv, QStringLiteral("Version5"), QString());
    d.DefaultVersion6 = m_ini->readString(dv, QStringLiteral("Version6"), QString());
    // "-1" is the default, returned when Version1 is missing. The six empty keys written here make
    // later runs read an empty string, so this happens once unless the file is removed.
    if (d.DefaultVersion1 == QLatin1String("-1")) {
        // First run: leave the section for the user to fill.
        for (int i = 1; i <= 6; ++i)
            m_ini->writeString(dv, QStringLiteral("Version%1").arg(i), QString());
    }

    d.DictateTest = false;
    CheckRssiPosition = false;
    CheckEquipmentProperty = false;
}

void TfrmMain::MainWindowTextDisplay()
{
    const NetD &d = netD();
    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(QStringLiteral("Orvane Remote Monitoring and Control System"));
    setWindowTitle(QStringLiteral("Orvane Remote Monitoring and Control System(") + d.SoftWareVerNumber + u')');

    static const struct { const char *item; const char *text; } texts[] = {
        {"miTool", "Tools"},
        {"miEquipmentRecycle", "Booster Recycle Bin"},
        {"miEquipmentRecycle2", "Booster Recycle Bin"},
        {"miTestParameter", "Test Parameter"},
        {"miHistoryQuery", "History Query"},
        {"miSearchSite", "Search Booster"},
        {"miAlarmCanSet", "Alert Enable Set"},
        {"miAllEnable", "All Enable"},
        {"miAllDisable", "All Disable"},
        {"miAllCancel", "Cancel"},
        {"miCommResolverPack", "Agreements Analyzing"},
        {"miCommClearInfo", "Clear Information"},
        {"miRegisterOperate", "Accounts"},
        {"miModifyPassword", "Modify User Information"},
        {"miDelUser", "Sign Out"},
        {"miAddEquipment", "Add Booster"},
        {"miCreateFolder", "Create Folder"},
        {"miDelFolder", "Delete Folder"},
        {"miModifyEquipment", "Edit Booster Info"},
        {"miDelEquipment", "Delete Booster"},
        {"miRefreshLoad", "Refresh"},
        {"miRepeatQuery", "Automatic Refresh"},
        {"miRssiPosition", "Antenna Position Debug"},
        {"miSuspend", "Suspend User"},
        {"miReboot", "Reboot Orvane"},
        {"miRestoreDefault", "Restore Default Settings"},
        {"miMoveUp", "Move Up"},
        {"miMoveDown", "Move Down"},
        {"miOutofFolder", "Move out of Folder"},
        {"miIntoFolder", "Move into Folder"},
        {"miAlarmFlash", "Alarm Status Flashing"},
        {"miReport", "Monthly report"},
        {"miExit", "Exit"},
    };
    // Names absent from m_items are skipped. Items not listed, such as miChangeUser or
    // miHistoryRecord, keep their design-time captions.
    for (const auto &t : texts)
        if (QAction *a = m_items.value(QLatin1String(t.item)))
            a->setText(QLatin1String(t.text));
    btnQueryParam->setText(QStringLiteral("Query"));
    btnSetParam->setText(QStringLiteral("Set"));
    btnAddBooster->setText(QStringLiteral("Add Booster"));
    btnCreateFolder->setText(QStringLiteral("Create Folder"));
}

// Example: width 167 while the splitter is still 100 px wide gives total 367 and sizes {167, 200};
// width 5 in a 900 px splitter gives {5, 895}. The minimum width stops dragging the column
// narrower than asked.
void TfrmMain::setLeftWidth(int width)
{
    const int total = qMax(Splitter1->width(), width + 200);
    Panel1->setMinimumWidth(width);
    Splitter1->setSizes({width, qMax(1, total - width)});
}

void TfrmMain::FormShow()
{
    NetD &d = netD();
    MainWindowTextDisplay();

    // The type-form hook runs on the first show only, even though Change User calls FormShow
    // again.
    if (!m_typeFormLoaded) {
        m_typeFormLoaded = true;
        if (m_loadTypeForm)
            m_loadTypeForm();
    }

    // The flash timer follows the menu check on every show, including the first after loading the
    // ini.
    if (m_items.value(QStringLiteral("miAlarmFlash"))->isChecked())
        timAlarmFlash->start();
    else
        timAlarmFlash->stop();

    // Stays false while the gate is open and afterwards if the user ends the program.
    m_loggedIn = false;
    if (!m_login) {
        // No login window in this build: stay in the logged-out arrangement.
        TreeView->hide();
        Splitter1->handle(1)->hide();
        StatusBar1->clear();
        return;
    }
    emit loginShowing();
    // execLogin blocks until the user logs in, opens a local link, or chooses to end.
    if (!m_login->execLogin())
        return;   // the program is ending
    m_loggedIn = true;

    TreeView->setVisible(d.RemoteMode);
    Splitter1->handle(1)->setVisible(d.RemoteMode);
    Panel1->setVisible(true);
    // Both timers stop before the mode branch; only remote mode restarts the keep-alive, and each
    // mode sets its own click interval.
    timIntervalClick->stop();
    timKeepConnect->stop();

    // Local clock time, for example "2000-01-31 09:05:07".
    const QString loginTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (d.RemoteMode) {
        setLeftWidth(167);
        // The super user gets no account items, no recycle bin and no add strip, and the status
        // bar shows "SuperUser" instead of a name.
        const bool super = d.SuperUser;
        const QString shownUser = super ? QStringLiteral("SuperUser") : d.OperateUserName;
        m_items.value(QStringLiteral("miRegisterOperate"))->setVisible(!super);
        m_items.value(QStringLiteral("miModifyPassword"))->setVisible(!super);
        m_items.value(QStringLiteral("miEquipmentRecycle"))->setVisible(!super);
        pnAddBooster->setVisible(!super);
        StatusBar1->setText(QStringLiteral(" Server Address:") + m_login->serverAddress()
                            + QStringLiteral("   UserName:") + shownUser
                            + QStringLiteral("   LoginTime:") + loginTime);
        if (m_requestTree)
            m_requestTree();
        timIntervalClick->setInterval(1500);
        timKeepConnect->start();
    } else {
        // A bare 5-pixel strip: nothing of the remote column may hold it wider.
        pnAddBooster->hide();
        setLeftWidth(5);
        pnSite->setVisible(true);
        m_items.value(QStringLiteral("miSetEquipmentProperty"))->setVisible(true);
        btnQueryParam->setEnabled(true);
        btnSetParam->setEnabled(true);
        // Local mode uses 300 ms against 1500 ms for remote mode.
        timIntervalClick->setInterval(300);
        StatusBar1->setText(QStringLiteral(" Local:") + m_login->comName()
                            + QStringLiteral("   LoginTime:") + loginTime);
    }
    emit loginDone();
}

void TfrmMain::CommInfoHint(const QString &text, quint32 colourBGR)
{
    // With the diagnostic view off, log text is dropped, not buffered, so turning the view on
    // later shows nothing earlier.
    if (!netD().DictateTest)
        return;
    // Any exception from the pane is swallowed so a logging call never fails its caller.
    try {
        mmoCommInfo->appendLine(text, colourBGR);
    } catch (...) {
        // Logging never disturbs the caller.
    }
}

void TfrmMain::Panel3DblClick()
{
    NetD &d = netD();
    d.DictateTest = !d.DictateTest;
    Panel4->setVisible(d.DictateTest);
    Splitter3->handle(1)->setVisible(d.DictateTest);
    // In remote mode the test-parameter item and TCP test strip keep their state; only the pane
    // and its handle follow the toggle.
    if (!d.RemoteMode) {
        m_items.value(QStringLiteral("miTestParameter2"))->setVisible(d.DictateTest);
        pnTcpTest->setVisible(d.DictateTest);
    }
}

void TfrmMain::Panel5DblClick()
{
    // Shows the running program's full path with the platform's separators.
    dialogs().information(this, QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
                          QStringLiteral("File Path"));
}

void TfrmMain::PopupMenu2Popup()
{
    // The clear item shows only when the pane has text, the analysis item only when text is
    // selected.
    m_items.value(QStringLiteral("miCommClearInfo"))->setVisible(!mmoCommInfo->document()->isEmpty());
    m_items.value(QStringLiteral("miCommResolverPack"))->setVisible(mmoCommInfo->textCursor().hasSelection());
}

void TfrmMain::miCommClearInfoClick()
{
    mmoCommInfo->clear();
}

void TfrmMain::miCommResolverPackClick()
{
    // The pane's paragraph separators come back as U+2029.
    QString text = mmoCommInfo->textCursor().selectedText();
    // Multi-line selections arrive with U+2029 between paragraphs; they become newlines before
    // trimming, and a blank selection does nothing.
    text.replace(QChar(0x2029), u'\n');
    text = text.trimmed();
    if (text.isEmpty())
        return;
    if (m_openResolver)
        m_openResolver(text);
}

void TfrmMain::miChangeUserClick()
{
    // Declining leaves the session and window untouched.
    if (!dialogs().confirm(this, QStringLiteral("Do you want to quit of the current user and log in again?")))
        return;
    // The window is hidden and shown again, then FormShow reruns the modal login and rebuilds the
    // mode-specific layout.
    pnSite->hide();
    hide();
    if (m_login)
        m_login->focusUserNameNextTime();
    show();
    FormShow();
}

void TfrmMain::miExitClick()
{
    // Goes through closeEvent, so the exit question is asked there.
    close();
}

bool TfrmMain::FormCloseQuery()
{
    return dialogs().confirm(this, QStringLiteral("Exit Software?"));
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // m_closing lets a later close skip the question. FParamIni is cleared before the ini is
    // destroyed so netD() never points at a freed file, and the alarm handler's check on m_ini
    // then stops ini writes.
    if (m_closing || FormCloseQuery()) {
        m_closing = true;
        NetD &d = netD();
        d.FParamIni = nullptr;
        m_ini.reset();
        d.catalogue.lstParamProperty.clear();
        event->accept();
    } else {
        event->ignore();
    }
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Double-clicks on the two caption end panels are consumed; every other event goes to the base
    // filter.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Panel3) {
            Panel3DblClick();
            return true;
        }
        if (watched == Panel5) {
            Panel5DblClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
