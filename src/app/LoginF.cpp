/*
 * Runs the login dialog in one of two modes kept in netD().RemoteMode. Remote mode connects to the
 * server and sends the user name and password; local mode opens a serial port through a TLocalCom.
 * execLogin shows the dialog modally and btnLoginClick starts the attempt. The answer arrives
 * later, either in ServerCdsUserLogin, which is registered on the server link, or in
 * OnChannelOpen, which TLocalCom calls; either one calls finish(), which accepts the dialog.
 * Settings are read from and written to netD().FParamIni under [Set]. Logo, registration and
 * password windows are reached through callback members, each skipped when empty.
 */
#include "app/LoginF.h"

#include "core/Dialogs.h"
#include "app/DmNet.h"
#include "app/IniFile.h"
#include "app/MainF.h"
#include "core/NetD.h"
#include "tools/LogoPlacement.h"
#include "tools/SizerControlU.h"
#include "locallink/TLocalCom.h"
#include "locallink/comports.h"
#include "protocol/catalogue.h"
#include "protocol/serverframes.h"
#include "serverlink/ServerConnection.h"
#include "serverlink/ServerLink.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Set by the constructor and read through frmLogin(), including by the TLocalCom callbacks created
// in btnLoginClick.
TfrmLogin *g_frmLogin = nullptr;

const QString kSet = QStringLiteral("Set");

template<typename T>
T *named(T *w, const char *name)
{
    // The object names feed the #name selectors of the style sheet in buildWidgets.
    w->setObjectName(QLatin1String(name));
    return w;
}

// Drawn, so it shows whatever fonts the system has.
QIcon eyeIcon()
{
    // Drawn at 36 pixels and shown at 18 (setIconSize below). Two quadratic curves from (3,18) to
    // (33,18) outline the lid, a filled circle of radius 6.5 forms the pupil and a small white dot
    // the highlight.
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x33, 0x4d, 0x66);
    p.setPen(QPen(ink, 3));
    QPainterPath lid;
    lid.moveTo(3, 18);
    lid.quadTo(18, 2, 33, 18);
    lid.quadTo(18, 34, 3, 18);
    p.drawPath(lid);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(18, 18), 6.5, 6.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(20, 16), 2, 2);
    return QIcon(pixmap);
}

// Masks a password box with "*" whatever the platform's own mask character is.
class StarMaskStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Only the password character is changed; every other hint goes to the base style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Why a user name or password cannot travel in a frame, or "" when it can.
QString refusedField(const QString &value, const QString &what)
{
    // Example: "ab;@c" as the password gives "Password cannot contain ';@' or '%@%'.", and "a*b"
    // gives the '*' message first.
    if (value.contains(u'*'))
        return what + QStringLiteral(" cannot contain '*' char.");
    if (value.contains(QLatin1String(";@")) || value.contains(QLatin1String("%@%")))
        return what + QStringLiteral(" cannot contain ';@' or '%@%'.");
    return QString();
}
} // namespace

TfrmLogin *frmLogin()
{
    return g_frmLogin;
}

void TComPortBox::showPopup()
{
    // Emitted before the list opens, so cboComDropDown refills it in time.
    emit aboutToDropDown();
    QComboBox::showPopup();
}

TfrmLogin::TfrmLogin(QWidget *parent)
    : QDialog(parent)
{
    // The widgets are built before the handler is registered and before FormCreate, which reads
    // and sets them. The reply handler is registered only when the main window already exists.
    g_frmLogin = this;
    setObjectName(QStringLiteral("frmLogin"));
    // Fixed border, no close box: the window is left through its buttons only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildWidgets();
    if (TfrmMain *main = frmMain())
        main->serverLink()->registerHandler(0x09, [this](const QString &p) { ServerCdsUserLogin(p); });
    FormCreate();
}

void TfrmLogin::buildWidgets()
{
    // The same size as the background label Image1, which is placed by geometry outside the grid
    // and lowered behind the rest.
    setFixedSize(540, 350);
    setStyleSheet(QStringLiteral(
        "TfrmLogin { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #eaf2fb, stop:1 #b9cfe6); }"
        "QPushButton#btnLogin, QPushButton#btnConfig, QPushButton#btnUserRegist, QPushButton#btnExit {"
        " color: white; background: #98CB4A; border: 1px solid #7aa838; border-radius: 3px; padding: 4px 10px; }"
        "QPushButton:disabled { background: #c8dca8; }"));

    Image1 = named(new QLabel(this), "Image1");
    Image1->setGeometry(0, 0, 540, 350);
    Image1->lower();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(28, 18, 28, 14);
    grid->setVerticalSpacing(6);

    lblSoftWareName1 = named(new QLabel(this), "lblSoftWareName1");
    QFont titleFont = lblSoftWareName1->font();
    titleFont.setPointSize(titleFont.pointSize() + 2);
    titleFont.setBold(true);
    lblSoftWareName1->setFont(titleFont);
    lblSoftWareName1->setAlignment(Qt::AlignCenter);
    lblVersion = named(new QLabel(this), "lblVersion");
    lblVersion->setAlignment(Qt::AlignCenter);

    imgLogoPic1 = named(new QLabel(this), "imgLogoPic1");
    imgLogoPic2 = named(new QLabel(this), "imgLogoPic2");
    for (QLabel *img : {imgLogoPic1, imgLogoPic2}) {
        img->setScaledContents(true);
        img->setAttribute(Qt::WA_TranslucentBackground);
        // The "tag" counts double clicks toward unlocking the logo (imgLogoPicDblClick); the event
        // filter takes double clicks and presses.
        img->setProperty("tag", 0);
        img->installEventFilter(this);
        img->hide();
    }
    // Clear of the title; the design picture shows until a logo is stored.
    imgLogoPic1->setGeometry(12, 10, 48, 48);
    // Both logos sit outside the grid at fixed places, top left and top right; FormShow shows at
    // most the one that CanvasSelect names.
    imgLogoPic2->setGeometry(480, 10, 48, 48);
    for (QLabel *img : {imgLogoPic1, imgLogoPic2})
        img->setPixmap(LogoPlacement::designLogo(96));

    lblUserName = named(new QLabel(this), "lblUserName");
    // A "tag" of 1 asks FormShow to focus the user name; focusUserNameNextTime sets it and finish
    // clears it.
    lblUserName->setProperty("tag", 0);
    edtUserName = named(new QLineEdit(this), "edtUserName");
    lblPassword = named(new QLabel(this), "lblPassword");
    edtPassword = named(new QLineEdit(this), "edtPassword");
    // A style sheet of its own would lose to the window's: the style says "*" instead.
    auto *stars = new StarMaskStyle;
    // Parented to the box, so the style object is deleted with it.
    stars->setParent(edtPassword);
    edtPassword->setStyle(stars);
    edtPassword->setEchoMode(QLineEdit::Password);
    Panel2 = named(new QWidget(this), "Panel2");
    auto *eye = new QHBoxLayout(Panel2);
    eye->setContentsMargins(0, 0, 0, 0);
    sbShowPassword = named(new QToolButton(Panel2), "sbShowPassword");
    sbShowPassword->setIcon(eyeIcon());
    sbShowPassword->setIconSize(QSize(18, 18));
    sbShowPassword->setToolTip(QStringLiteral("Hold to show the password"));
    sbShowPassword->setFocusPolicy(Qt::NoFocus);
    sbShowPassword->setAutoRaise(true);
    eye->addWidget(sbShowPassword);
    // Panel2 holds the eye button and shows only in remote mode while the password box has text.
    Panel2->hide();
    btnForgotPassword = named(new QPushButton(this), "btnForgotPassword");
    btnForgotPassword->setFlat(true);
    btnForgotPassword->setCursor(Qt::PointingHandCursor);

    lblServerIp = named(new QLabel(this), "lblServerIp");
    edtServerIp = named(new QLineEdit(this), "edtServerIp");
    lblServerIp->hide();
    edtServerIp->hide();
    rdoRemote = named(new QRadioButton(QStringLiteral("Remote"), this), "rdoRemote");
    rdoLocal = named(new QRadioButton(QStringLiteral("Local"), this), "rdoLocal");
    // A "tag" of 0 marks that ControlShowHide has not yet made its first arrangement.
    rdoRemote->setProperty("tag", 0);
    rdoRemote->hide();
    rdoLocal->hide();
    lblCom = named(new QLabel(this), "lblCom");
    cboCom = named(new TComPortBox(this), "cboCom");
    cboCom->setEditable(false);
    cboCom->installEventFilter(this);
    lblLoadHint = named(new QLabel(this), "lblLoadHint");
    lblLoadHint->setAlignment(Qt::AlignCenter);

    btnLogin = named(new QPushButton(this), "btnLogin");
    btnConfig = named(new QPushButton(this), "btnConfig");
    btnUserRegist = named(new QPushButton(this), "btnUserRegist");
    btnExit = named(new QPushButton(this), "btnExit");
    // Enter belongs to the password box and the port list (both log in); a dialog's
    // default button would take it as well.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setDefault(false);
        b->setAutoDefault(false);
    }

    // Rows from the top: title, version, gap, mode buttons, server address, user name, password
    // with the eye, serial port, forgotten password, hint, a stretching row, then the buttons.
    // Column 1 takes the spare width.
    int row = 0;
    grid->addWidget(lblSoftWareName1, row++, 0, 1, 3);
    grid->addWidget(lblVersion, row++, 0, 1, 3);
    grid->setRowMinimumHeight(row++, 8);
    auto *modes = new QHBoxLayout;
    modes->addWidget(rdoRemote);
    modes->addWidget(rdoLocal);
    modes->addStretch();
    grid->addLayout(modes, row++, 1, 1, 2);
    grid->addWidget(lblServerIp, row, 0);
    grid->addWidget(edtServerIp, row++, 1, 1, 2);
    grid->addWidget(lblUserName, row, 0);
    grid->addWidget(edtUserName, row++, 1, 1, 2);
    grid->addWidget(lblPassword, row, 0);
    grid->addWidget(edtPassword, row, 1);
    grid->addWidget(Panel2, row++, 2);
    grid->addWidget(lblCom, row, 0);
    grid->addWidget(cboCom, row++, 1, 1, 2);
    grid->addWidget(btnForgotPassword, row++, 1, 1, 2, Qt::AlignRight);
    grid->addWidget(lblLoadHint, row++, 0, 1, 3);
    grid->setRowStretch(row++, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnConfig);
    buttons->addWidget(btnUserRegist);
    buttons->addWidget(btnExit);
    grid->addLayout(buttons, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);
    connect(btnExit, &QPushButton::clicked, this, &TfrmLogin::btnExitClick);
    connect(btnConfig, &QPushButton::clicked, this, &TfrmLogin::btnConfigClick);
    connect(btnUserRegist, &QPushButton::clicked, this, &TfrmLogin::btnUserRegistClick);
    connect(btnForgotPassword, &QPushButton::clicked, this, &TfrmLogin::btnForgotPasswordClick);
    connect(rdoRemote, &QRadioButton::clicked, this, &TfrmLogin::rdoRemoteClick);
    connect(rdoLocal, &QRadioButton::clicked, this, &TfrmLogin::rdoLocalClick);
    connect(cboCom, &TComPortBox::aboutToDropDown, this, &TfrmLogin::cboComDropDown);
    edtPassword->installEventFilter(this);
    connect(edtPassword, &QLineEdit::textChanged, this, [this](const QString &text) {
        Panel2->setVisible(netD().RemoteMode && !text.isEmpty());
    });
    // Held down, the eye shows the password in clear.
    connect(sbShowPassword, &QToolButton::pressed, this, [this] {
        edtPassword->setEchoMode(QLineEdit::Normal);
        // Moves the cursor to the end without selecting, after the echo mode change.
        edtPassword->end(false);
    });
    connect(sbShowPassword, &QToolButton::released, this, [this] {
        edtPassword->setEchoMode(QLineEdit::Password);
        edtPassword->end(false);
    });
}

void TfrmLogin::FormCreate()
{
    NetD &d = netD();
    IniFile *ini = d.FParamIni;
    // The user name defaults to empty, and the server address defaults to the DefaultDomainName
    // that DataModuleCreate read, with or without the INI file.
    edtUserName->setText(ini ? ini->readString(kSet, QStringLiteral("UserName"), QString()) : QString());
    edtServerIp->setText(ini ? ini->readString(kSet, QStringLiteral("ServerIp"), d.DefaultDomainName)
                             : d.DefaultDomainName);
    // Only the exact text "1" means remote; a missing value counts as remote and any other text as
    // local.
    d.RemoteMode = (ini ? ini->readString(kSet, QStringLiteral("RemoteMode"), QStringLiteral("1"))
                        : QStringLiteral("1")) == QLatin1String("1");
    // Selecting a radio button by program runs its click handler.
    if (d.RemoteMode) {
        rdoRemote->setChecked(true);
        // setChecked raises no clicked signal, hence the direct call; setMode also writes
        // RemoteMode back to the file.
        rdoRemoteClick();
    } else {
        rdoLocal->setChecked(true);
        rdoLocalClick();
    }
    // The logo stays locked until the password asked for in imgLogoPicDblClick is given.
    CanModifyLogo = false;
}

void TfrmLogin::LoginWindowTextDisplay()
{
    NetD &d = netD();
    d.SoftWareNameEnglish = QStringLiteral("Orvane Remote Monitoring and Control System");
    lblSoftWareName1->setText(d.SoftWareNameEnglish);
    setWindowTitle(QStringLiteral("Login"));
    // SoftWareVerNumber comes from the NormalParam table; an empty value gives "(Version:)".
    lblVersion->setText(QStringLiteral("(Version:") + d.SoftWareVerNumber + u')');
    lblUserName->setText(QStringLiteral("Username"));
    lblPassword->setText(QStringLiteral("Password"));
    btnLogin->setText(QStringLiteral("Login"));
    btnExit->setText(QStringLiteral("Exit"));
    lblServerIp->setText(QStringLiteral("Server Address"));
    btnConfig->setText(QStringLiteral("Config"));
    btnUserRegist->setText(QStringLiteral("User Registration"));
    btnForgotPassword->setText(QStringLiteral("Forgot your password?"));
    lblCom->setText(QStringLiteral("Serial Port"));
}

void TfrmLogin::setMode(bool remote)
{
    NetD &d = netD();
    // RemoteMode is set before ControlShowHide, which reads it.
    d.RemoteMode = remote;
    ControlShowHide();
    if (d.FParamIni)
        d.FParamIni->writeString(kSet, QStringLiteral("RemoteMode"), remote ? QStringLiteral("1") : QStringLiteral("0"));
    QWidget *focus = remote ? static_cast<QWidget *>(edtServerIp) : static_cast<QWidget *>(cboCom);
    // isHidden is used rather than isVisible: before the dialog is shown no child is visible, but
    // one not explicitly hidden can still take the focus.
    if (!focus->isHidden())
        focus->setFocus();
}

void TfrmLogin::rdoRemoteClick()
{
    setMode(true);
}

void TfrmLogin::rdoLocalClick()
{
    setMode(false);
}

void TfrmLogin::ControlShowHide()
{
    const bool remote = netD().RemoteMode;
    // The server link's cutter is on only in remote mode.
    if (TfrmMain *main = frmMain())
        main->serverLink()->setCutterEnabled(remote);

    for (QWidget *w : {static_cast<QWidget *>(lblUserName), static_cast<QWidget *>(edtUserName),
                       static_cast<QWidget *>(lblPassword), static_cast<QWidget *>(edtPassword),
                       static_cast<QWidget *>(btnForgotPassword)})
        w->setVisible(remote);
    Panel2->setVisible(remote && !edtPassword->text().isEmpty());
    lblCom->setVisible(!remote);
    cboCom->setVisible(!remote);

    // After the first arrangement, the server address and registration controls follow the Remote
    // button, and the mode buttons keep whatever visibility they have.
    if (rdoRemote->property("tag").toInt() != 0) {
        const bool serverControls = rdoRemote->isChecked();
        lblServerIp->setVisible(serverControls);
        edtServerIp->setVisible(serverControls);
        btnUserRegist->setVisible(serverControls);
        return;
    }
    // First arrangement: a computer that has logged in before shows only what it needs.
    const bool showAll = remote && edtUserName->text().isEmpty();
    // Example: a remembered user name hides the mode buttons, server address and registration
    // until Config is pressed or a "02" reply reveals them. An empty user name in remote mode
    // shows them all.
    for (QWidget *w : {static_cast<QWidget *>(rdoRemote), static_cast<QWidget *>(rdoLocal),
                       static_cast<QWidget *>(lblServerIp), static_cast<QWidget *>(edtServerIp),
                       static_cast<QWidget *>(btnUserRegist)})
        w->setVisible(showAll);
    rdoRemote->setProperty("tag", 1);
}

void TfrmLogin::btnConfigClick()
{
    rdoRemote->setVisible(true);
    rdoLocal->setVisible(true);
    // The server address and registration controls show only with Remote checked.
    const bool serverControls = rdoRemote->isChecked();
    lblServerIp->setVisible(serverControls);
    edtServerIp->setVisible(serverControls);
    btnUserRegist->setVisible(serverControls);
}

void TfrmLogin::FormShow()
{
    NetD &d = netD();
    LoginWindowTextDisplay();

    // CanvasSelect 1 shows the left logo, 2 the right one, and any other value neither; only a
    // shown logo is loaded.
    imgLogoPic1->setVisible(d.CanvasSelect == 1);
    imgLogoPic2->setVisible(d.CanvasSelect == 2);
    if ((d.CanvasSelect == 1 || d.CanvasSelect == 2) && m_loadLogoPic)
        m_loadLogoPic(d.CanvasSelect == 1 ? imgLogoPic1 : imgLogoPic2);

    if (d.RemoteMode) {
        // Focus goes to the first thing still missing: the server address, then the user name (or
        // a user name asked for by the tag), else the password.
        if (edtServerIp->text().isEmpty())
            edtServerIp->setFocus();
        else if (edtUserName->text().isEmpty() || lblUserName->property("tag").toInt() != 0)
            edtUserName->setFocus();
        else
            edtPassword->setFocus();
    } else {
        const QString remembered = d.FParamIni ? d.FParamIni->readString(kSet, QStringLiteral("ComName"), QString())
                                               : QString();
        const QStringList ports = GetComPortList();
        // The remembered port is chosen only while GetComPortList still lists it; otherwise the
        // list keeps its current item and takes the focus.
        if (!remembered.isEmpty() && ports.contains(remembered)) {
            if (cboCom->findText(remembered) < 0)
                cboCom->addItem(remembered);
            cboCom->setCurrentText(remembered);
        } else {
            cboCom->setFocus();
        }
    }
}

bool TfrmLogin::execLogin()
{
    // Reset on each call, so a dialog shown again starts without the last result.
    m_loggedIn = false;
    m_exiting = false;
    FormShow();
    // Shown modally only when not already visible, so a call while it is open only refreshes it
    // through FormShow.
    if (!isVisible())
        dialogs().showModal(this);
    // True only when finish() ran and Exit did not.
    return m_loggedIn && !m_exiting;
}

QString TfrmLogin::serverAddress() const
{
    return edtServerIp->text();
}

QString TfrmLogin::comName() const
{
    return cboCom->currentText();
}

void TfrmLogin::focusUserNameNextTime()
{
    lblUserName->setProperty("tag", 1);
}

bool TfrmLogin::loadCatalogue()
{
    TdmNet *dm = dmNet();
    if (!dm || !dm->database()) {
        dialogs().error(this, QStringLiteral("The local database is not open."));
        return false;
    }
    // A failure to load the catalogue is reported in a box from the exception text and gives
    // false.
    try {
        netD().catalogue.LoadLocalParameterList(*dm->database());
    } catch (const std::exception &e) {
        dialogs().error(this, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TfrmLogin::saveLogoPosition()
{
    // Only an unlocked logo can have moved: a locked one leaves the database alone.
    if (!CanModifyLogo)
        return;
    const int select = netD().CanvasSelect;
    // The logo that CanvasSelect names; any other value saves nothing.
    QLabel *image = select == 1 ? imgLogoPic1 : select == 2 ? imgLogoPic2 : nullptr;
    if (image && !image->pixmap().isNull() && m_saveLogoPosition)
        m_saveLogoPosition(image);
}

void TfrmLogin::btnLoginClick()
{
    NetD &d = netD();
    TfrmMain *main = frmMain();
    // Local mode: the server link is closed first and a port must be chosen. The TLocalCom is
    // created once, after the catalogue loads, and then kept in netD().
    if (rdoLocal->isChecked()) {
        if (main)
            main->serverLink()->close();
        if (cboCom->currentText().isEmpty()) {
            dialogs().information(this, QStringLiteral("Please select a serial port."));
            cboCom->setFocus();
            return;
        }
        if (!d.LocalCom) {
            if (!loadCatalogue())
                return;
            // The callbacks look up frmLogin() and frmMain() at each call instead of holding
            // pointers, and do nothing when either is gone.
            d.LocalCom = new TLocalCom(
                [](quint8 result) { if (TfrmLogin *l = frmLogin()) l->OnChannelOpen(result); },
                [](const QString &type, const QString &code) { if (TfrmMain *m = frmMain()) m->OnComEquipmentWin(type, code); },
                [](const QString &code, const TCommPackList &items) { if (TfrmMain *m = frmMain()) m->OnRecQueryPack(code, items); },
                [](const QString &text, quint32 colour) { if (TfrmMain *m = frmMain()) m->CommInfoHint(text, colour); },
                TLocalCom::DefaultCheckServerPort, QCoreApplication::instance());
        }
        // Opening waits with events running: nothing here may start a second open.
        const QList<QWidget *> busy = {btnLogin, btnExit, btnConfig, cboCom, rdoRemote, rdoLocal};
        for (QWidget *w : busy)
            w->setEnabled(false);
        lblLoadHint->setText(QStringLiteral("Please wait,login loading data..."));
        // Lets the hint and the disabled buttons paint before OpenCom.
        QCoreApplication::processEvents();
        d.LocalCom->OpenCom(cboCom->currentText());
        for (QWidget *w : busy)
            w->setEnabled(true);
        // The logo position is saved whatever OpenCom gives; the result comes through
        // OnChannelOpen.
        saveLogoPosition();
        return;
    }

    // Remote mode: the serial port is closed, and the user name is required while an empty
    // password is allowed.
    if (d.LocalCom)
        d.LocalCom->CloseCom();
    if (edtUserName->text().isEmpty()) {
        dialogs().information(this, QStringLiteral("Please enter the user name."));
        edtUserName->setFocus();
        return;
    }
    // The frame cannot carry these: refuse them here, before anything is disabled.
    for (QLineEdit *box : {edtUserName, edtPassword}) {
        const QString why = refusedField(box->text(), box == edtUserName ? QStringLiteral("UserName")
                                                                           : QStringLiteral("Password"));
        if (!why.isEmpty()) {
            dialogs().information(this, why);
            box->setFocus();
            return;
        }
    }
    btnLogin->setEnabled(false);
    btnExit->setEnabled(false);
    if (!main)
        return;
    // Connects only when the link is not yet connected, to the address in the box and
    // netD().ServerPort.
    if (!main->serverLink()->isConnected()
        && !main->connection()->ConnectToSocketServer(edtServerIp->text(), quint16(d.ServerPort))) {
        dialogs().error(this, QStringLiteral("Connection to server failed, Please verify the Server Address is correct."));
        btnLogin->setEnabled(true);
        btnExit->setEnabled(true);
        return;
    }
    lblLoadHint->setText(QStringLiteral("Please wait,login..."));
    // On a successful send, the buttons stay disabled until ServerCdsUserLogin re-enables them.
    if (!main->serverLink()->send(ServerFrames::login(edtUserName->text(), edtPassword->text()))) {
        // No reply can come for a frame that did not go out.
        lblLoadHint->clear();
        dialogs().error(this, QStringLiteral("Connection to server failed, Please verify the Server Address is correct."));
        btnLogin->setEnabled(true);
        btnExit->setEnabled(true);
    }
}

void TfrmLogin::ServerCdsUserLogin(const QString &payload)
{
    NetD &d = netD();
    bool success = false;
    // Replies "01" to "04" are refusals that keep the dialog open; any other reply is a login,
    // with "10" marking a super user.
    if (payload == QLatin1String("01")) {
        dialogs().information(this, QStringLiteral("The user name you entered is incorrect."));
        edtUserName->setFocus();
    } else if (payload == QLatin1String("02")) {
        dialogs().error(this, QStringLiteral("The username does not exist, please try again or Registration."));
        // An unknown user gets the mode, server address and registration controls back, so another
        // server or a registration can be tried.
        for (QWidget *w : {static_cast<QWidget *>(rdoRemote), static_cast<QWidget *>(rdoLocal),
                           static_cast<QWidget *>(lblServerIp), static_cast<QWidget *>(edtServerIp),
                           static_cast<QWidget *>(btnUserRegist)})
            w->setVisible(true);
    } else if (payload == QLatin1String("03")) {
        dialogs().error(this, QStringLiteral("Account has been suspended."));
    } else if (payload == QLatin1String("04")) {
        dialogs().error(this, QStringLiteral("The password you entered is incorrect."));
    } else {
        d.SuperUser = payload == QLatin1String("10");
        d.OperateUserName = edtUserName->text();
        d.OperatePassword = edtPassword->text();
        lblLoadHint->setText(QStringLiteral("Please wait,loading database..."));
        // Without its catalogue the client cannot read a booster: stay here.
        success = loadCatalogue();
        if (success) {
            // The password box is cleared only on success; a failed catalogue load leaves what was
            // typed.
            edtPassword->clear();
            if (d.SuperUser)
                d.SuperOperateUserName = edtUserName->text();
            if (IniFile *ini = d.FParamIni) {
                ini->writeString(kSet, QStringLiteral("UserName"), edtUserName->text());
                ini->writeString(kSet, QStringLiteral("ServerIp"), edtServerIp->text());
                // UserName, ServerIp and ServerPort are remembered only after the catalogue has
                // loaded.
                ini->writeInteger(kSet, QStringLiteral("ServerPort"), d.ServerPort);
            }
            // A logo moved before a remote login keeps its new place too.
            saveLogoPosition();
        }
    }
    // Every reply re-enables the buttons and clears the hint.
    btnLogin->setEnabled(true);
    btnExit->setEnabled(true);
    lblLoadHint->clear();
    if (success)
        finish();
}

void TfrmLogin::OnChannelOpen(quint8 result)
{
    lblLoadHint->clear();
    // Result 0 counts as an open port and its name is remembered as ComName; any other result
    // shows an error and leaves the dialog open.
    if (result == 0) {
        if (IniFile *ini = netD().FParamIni)
            ini->writeString(kSet, QStringLiteral("ComName"), cboCom->currentText());
        finish();
    } else {
        dialogs().error(this, QStringLiteral("Open Com Fail"));
    }
}

void TfrmLogin::finish()
{
    m_loggedIn = true;
    // Cleared so that the next FormShow chooses the focus by the usual order.
    lblUserName->setProperty("tag", 0);
    accept();
}

// Overriding reject leaves Esc and close requests from the window system without effect;
// btnExitClick calls done directly.
void TfrmLogin::reject()
{
    // Only "Exit" leaves without logging in.
}

void TfrmLogin::btnExitClick()
{
    // Saved before the question, so a cancelled exit saves it too.
    saveLogoPosition();
    if (!dialogs().confirm(this, QStringLiteral("Exit Software?")))
        return;
    // m_exiting makes execLogin return false.
    m_exiting = true;
    done(QDialog::Rejected);
    // Ends the program at once, without the main window's own question.
    QCoreApplication::exit(0);
}

void TfrmLogin::btnUserRegistClick()
{
    if (edtServerIp->text().isEmpty()) {
        dialogs().information(this, QStringLiteral("Please enter the server IP or Domain name."));
        edtServerIp->setFocus();
        return;
    }
    TfrmMain *main = frmMain();
    // The registration window opens only after the server connection succeeds.
    if (main && main->connection()->ConnectToSocketServer(edtServerIp->text(), quint16(netD().ServerPort))) {
        if (m_openRegist)
            m_openRegist();
    } else {
        dialogs().error(this, QStringLiteral("Connection to server failed, Please verify the Server Address is correct."));
    }
}

void TfrmLogin::btnForgotPasswordClick()
{
    if (edtServerIp->text().isEmpty()) {
        dialogs().information(this, QStringLiteral("Please enter the server IP or Domain name."));
        edtServerIp->setFocus();
        return;
    }
    // The user name typed so far is handed to the password window.
    if (m_openFindPassword)
        m_openFindPassword(edtUserName->text());
}

void TfrmLogin::cboComDropDown()
{
    const QString current = cboCom->currentText();
    cboCom->clear();
    cboCom->addItems(GetComPortList());
    // The list is rebuilt on each drop-down from the ports present, with "Close" always last. The
    // previous text is selected again; if it is no longer listed, findText gives -1 and no item is
    // selected.
    cboCom->addItem(QStringLiteral("Close"));
    const int at = cboCom->findText(current);
    cboCom->setCurrentIndex(at);
}

void TfrmLogin::imgLogoPicDblClick(QLabel *image)
{
    const int tag = image->property("tag").toInt();
    // The fourth double click asks: tags 0, 1 and 2 only count up, while tag 3 resets to 0 and
    // opens the input box.
    if (tag < 3) {
        image->setProperty("tag", tag + 1);
        return;
    }
    image->setProperty("tag", 0);
    QString entered;
    if (!dialogs().input(this, QString(), QStringLiteral("Change the Logo verification password:"), entered))
        return;
    // A cancelled box or another entry leaves the logo locked; a match unlocks it and hands the
    // label to the logo picture callback.
    if (entered == QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))) {
        CanModifyLogo = true;
        if (m_saveLogoPic)
            m_saveLogoPic(image);
    }
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == imgLogoPic1 || watched == imgLogoPic2) && event->type() == QEvent::MouseButtonDblClick) {
        imgLogoPicDblClick(static_cast<QLabel *>(watched));
        return true;
    }
    if ((watched == imgLogoPic1 || watched == imgLogoPic2) && event->type() == QEvent::MouseButtonPress
        && CanModifyLogo) {
        // While the logo is unlocked, each press on it attaches a TSizerControl to it, parented to
        // the dialog.
        new TSizerControl(this, static_cast<QLabel *>(watched));
        static_cast<QLabel *>(watched)->update();
        update();
        return true;
    }
    if ((watched == cboCom || watched == edtPassword) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return or Enter in the port list or the password box logs in and is consumed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnLoginClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
