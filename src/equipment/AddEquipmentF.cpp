/*
 * Reads and writes an Orvane unit's network settings over the dialog's own serial port and, in
 * remote mode, registers a booster for that unit with the server. On show the port is opened: the
 * login port in local mode, or the one picked in cboCom in remote mode. btnQueryClick then writes
 * the property query, and the answer comes back through Comm1ReceiveData and ComQueryData. There
 * applyItems merges it into m_memory and applyView fills the fields. btnSetClick needs the SiteNum
 * kept in m_memory, so a successful query must come before Apply. btnAddClick sends the add
 * request through the context; the server's reply arrives through the handler registered for code
 * 0x08, and m_sent pairs it with the request.
 */
#include "equipment/AddEquipmentF.h"

#include "core/Dialogs.h"
#include "core/NetD.h"
#include "locallink/ChunkFrameCutter.h"
#include "locallink/SerialChunkPort.h"
#include "locallink/TLocalCom.h"
#include "locallink/comports.h"
#include "protocol/deviceframe.h"
#include "protocol/equipmentrecords.h"
#include "protocol/hex.h"
#include "protocol/ipaddress.h"
#include "protocol/serverframes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace equipmentproperty;

namespace {
// Points to the most recently constructed dialog. The destructor clears it only while it still
// points to that dialog.
TfrmAddEquipment *g_frmAddEquipment = nullptr;

// Always the last item of cboCom. Picking it closes the port without opening another, and
// portChosen treats it as no port.
const QString kClose = QStringLiteral("Close");
// Delphi-style mask "999.999.999.999": every digit optional, blanks shown as spaces.
const QString kAddressMask = QStringLiteral("000.000.000.000; ");

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template<typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Only the Base role is changed, which is the background of editable text fields.
void shade(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

// Text for a masked address box: each part right-aligned in the three places of the mask.
QString maskText(const QString &dotted)
{
    const QStringList parts = dotted.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return dotted;
    QStringList padded;
    for (const QString &p : parts)
        padded << p.rightJustified(3, QLatin1Char(' '), true);
    return padded.join(QLatin1Char('.'));
}

const QColor kLightGrey(0xE0, 0xE0, 0xE0);
} // namespace

TfrmAddEquipment *frmAddEquipment()
{
    return g_frmAddEquipment;
}

// The widgets must exist before anything below touches cboServerPort or the labels.
TfrmAddEquipment::TfrmAddEquipment(EquipmentContext context, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
{
    g_frmAddEquipment = this;
    setObjectName(QStringLiteral("frmAddEquipment"));
    buildWidgets();

    // FormCreate: the window's own port, set up as the local link's.
    Comm1 = new SerialChunkPort(this);
    connect(Comm1, &SerialChunkPort::chunkReceived, this, &TfrmAddEquipment::Comm1ReceiveData);
    connect(Comm1, &SerialChunkPort::hangup, this, &TfrmAddEquipment::portLost);

    QStringList ports;
    // A ';' is appended before splitting, and blank pieces are dropped. For example "6000; 6001"
    // gives the list "6000", "6001".
    for (const QString &piece : (netD().ServerPortStr + u';').split(u';')) {
        const QString p = piece.trimmed();
        if (!p.isEmpty())
            ports << p;
    }
    cboServerPort->addItems(ports);
    // qMax keeps the visible count at one or more when the list is empty.
    cboServerPort->setMaxVisibleItems(qMax(1, int(ports.size())));

    // The handler is stored by the context and may be called after the dialog is gone; through the
    // QPointer it then does nothing.
    const QPointer<TfrmAddEquipment> self(this);
    if (m_context.registerHandler)
        m_context.registerHandler(0x08, [self](const QString &payload) {
            if (self)
                self->ServerCdsAddEquipment(payload);
        });
    AddEquipmentWindowTextDisplay();
}

TfrmAddEquipment::~TfrmAddEquipment()
{
    if (g_frmAddEquipment == this)
        g_frmAddEquipment = nullptr;
}

// The widgets are placed in code, and each one's object name is set to its member name.
void TfrmAddEquipment::buildWidgets()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);

    auto *settings = new QGridLayout;
    settings->setVerticalSpacing(6);
    int row = 0;
    lblCom = named(new QLabel(this), "lblCom");
    cboCom = named(new QComboBox(this), "cboCom");
    settings->addWidget(lblCom, row, 0);
    settings->addWidget(cboCom, row++, 1);

    rdoIp = named(new QRadioButton(this), "rdoIp");
    rdoDomainName = named(new QRadioButton(this), "rdoDomainName");
    rdoIp->setChecked(true);
    auto *modes = new QHBoxLayout;
    modes->addWidget(rdoIp);
    modes->addWidget(rdoDomainName);
    modes->addStretch();
    settings->addLayout(modes, row++, 1);

    lblServerIp = named(new QLabel(this), "lblServerIp");
    cboServerIp = named(new QComboBox(this), "cboServerIp");
    cboServerIp->setEditable(true);
    cboServerIp->setInsertPolicy(QComboBox::NoInsert);
    settings->addWidget(lblServerIp, row, 0);
    settings->addWidget(cboServerIp, row++, 1);

    lblServerPort = named(new QLabel(this), "lblServerPort");
    cboServerPort = named(new QComboBox(this), "cboServerPort");
    cboServerPort->setEditable(true);
    cboServerPort->setInsertPolicy(QComboBox::NoInsert);
    settings->addWidget(lblServerPort, row, 0);
    settings->addWidget(cboServerPort, row++, 1);

    lblAutoIp = named(new QLabel(this), "lblAutoIp");
    chkAutoIp = named(new QCheckBox(this), "chkAutoIp");
    settings->addWidget(lblAutoIp, row, 0);
    settings->addWidget(chkAutoIp, row++, 1, Qt::AlignLeft);

    Panel3 = named(new QFrame(this), "Panel3");
    auto *addresses = new QGridLayout(Panel3);
    addresses->setContentsMargins(0, 0, 0, 0);
    auto addressBox = [this](const char *name) {
        auto *e = named(new QLineEdit(Panel3), name);
        e->setInputMask(kAddressMask);
        return e;
    };
    lblEquipmentIp = named(new QLabel(Panel3), "lblEquipmentIp");
    edtEquipmentIp = addressBox("edtEquipmentIp");
    lblSubnetMask = named(new QLabel(Panel3), "lblSubnetMask");
    edtSubnetMask = addressBox("edtSubnetMask");
    lblDefaultGateway = named(new QLabel(Panel3), "lblDefaultGateway");
    edtDefaultGateway = addressBox("edtDefaultGateway");
    addresses->addWidget(lblEquipmentIp, 0, 0);
    addresses->addWidget(edtEquipmentIp, 0, 1);
    addresses->addWidget(lblSubnetMask, 1, 0);
    addresses->addWidget(edtSubnetMask, 1, 1);
    addresses->addWidget(lblDefaultGateway, 2, 0);
    addresses->addWidget(edtDefaultGateway, 2, 1);
    addresses->setColumnMinimumWidth(0, 150);
    settings->addWidget(Panel3, row++, 0, 1, 2);

    lblMacAddress = named(new QLabel(this), "lblMacAddress");
    edtMacAddress = named(new QLineEdit(this), "edtMacAddress");
    edtMacAddress->setReadOnly(true);
    // pnGetMac is a fixed-size panel holding the hidden Get button. eventFilter shows the button
    // when the pointer enters the panel and hides it when the pointer leaves the button.
    pnGetMac = named(new QFrame(this), "pnGetMac");
    pnGetMac->setFixedSize(44, 24);
    btnGetMac = named(new QPushButton(pnGetMac), "btnGetMac");
    btnGetMac->setGeometry(0, 0, 44, 24);
    btnGetMac->hide();
    pnGetMac->installEventFilter(this);
    btnGetMac->installEventFilter(this);
    auto *mac = new QHBoxLayout;
    mac->addWidget(edtMacAddress);
    mac->addWidget(pnGetMac);
    settings->addWidget(lblMacAddress, row, 0);
    settings->addLayout(mac, row++, 1);
    settings->setColumnMinimumWidth(0, 150);
    settings->setColumnMinimumWidth(1, 240);
    outer->addLayout(settings);

    btnQuery = named(new QPushButton(this), "btnQuery");
    btnSet = named(new QPushButton(this), "btnSet");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnQuery);
    buttons->addWidget(btnSet);
    outer->addLayout(buttons);

    pnAdd = named(new QFrame(this), "pnAdd");
    pnAdd->setFrameShape(QFrame::NoFrame);
    auto *add = new QGridLayout(pnAdd);
    add->setContentsMargins(0, 8, 0, 0);
    auto *line = new QFrame(pnAdd);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    add->addWidget(line, 0, 0, 1, 2);
    lblEquipmentCode = named(new QLabel(pnAdd), "lblEquipmentCode");
    edtEquipmentCode = named(new QLineEdit(pnAdd), "edtEquipmentCode");
    edtEquipmentCode->setReadOnly(true);
    shade(edtEquipmentCode, kLightGrey);
    lblEquipmentName = named(new QLabel(pnAdd), "lblEquipmentName");
    edtEquipmentName = named(new QLineEdit(pnAdd), "edtEquipmentName");
    edtEquipmentName->setMaxLength(50);
    lblInstallAddress = named(new QLabel(pnAdd), "lblInstallAddress");
    meoInstallAddress = named(new QPlainTextEdit(pnAdd), "meoInstallAddress");
    meoInstallAddress->setFixedHeight(56);
    meoInstallAddress->setTabChangesFocus(true);
    // Filtered so that Return or Enter in the address memo is swallowed and never starts a new
    // line.
    meoInstallAddress->installEventFilter(this);
    btnAdd = named(new QPushButton(pnAdd), "btnAdd");
    add->addWidget(lblEquipmentCode, 1, 0);
    add->addWidget(edtEquipmentCode, 1, 1);
    add->addWidget(lblEquipmentName, 2, 0);
    add->addWidget(edtEquipmentName, 2, 1);
    add->addWidget(lblInstallAddress, 3, 0, Qt::AlignTop);
    add->addWidget(meoInstallAddress, 3, 1);
    add->addWidget(btnAdd, 4, 1, Qt::AlignRight);
    add->setColumnMinimumWidth(0, 150);
    outer->addWidget(pnAdd);
    outer->addStretch();

    // With autoDefault off, Return in a field does not press one of these buttons.
    for (QPushButton *b : {btnGetMac, btnQuery, btnSet, btnAdd})
        b->setAutoDefault(false);
    // The line edit of the editable port box receives the key presses, so it is filtered as well
    // as the combo box itself.
    cboCom->installEventFilter(this);
    cboServerPort->installEventFilter(this);
    if (cboServerPort->lineEdit())
        cboServerPort->lineEdit()->installEventFilter(this);

    // activated fires only on a user's choice, so clearing the list or setting its index to -1 in
    // FormShow does not open or close a port.
    connect(cboCom, qOverload<int>(&QComboBox::activated), this, [this] { cboComChange(); });
    // Domain mode is on exactly when the IP radio button is off.
    connect(rdoIp, &QRadioButton::toggled, this, [this](bool on) { setAddressMode(!on); });
    connect(chkAutoIp, &QCheckBox::toggled, this, &TfrmAddEquipment::setAutoIp);
    connect(btnGetMac, &QPushButton::clicked, this, &TfrmAddEquipment::btnGetMacClick);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmAddEquipment::btnQueryClick);
    connect(btnSet, &QPushButton::clicked, this, &TfrmAddEquipment::btnSetClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmAddEquipment::btnAddClick);
    setMacWhite(false);
}

void TfrmAddEquipment::AddEquipmentWindowTextDisplay()
{
    lblCom->setText(QStringLiteral("Com Port"));
    rdoIp->setText(QStringLiteral("IP Mode"));
    rdoDomainName->setText(QStringLiteral("Domain name Mode"));
    // The label follows the mode in force when the texts are (re)applied.
    lblServerIp->setText(rdoDomainName->isChecked() ? QStringLiteral("Domain Name") : QStringLiteral("Server IP"));
    lblServerPort->setText(QStringLiteral("Server Port"));
    lblAutoIp->setText(QStringLiteral("Auto Search IP"));
    lblEquipmentIp->setText(QStringLiteral("Orvane IP"));
    lblSubnetMask->setText(QStringLiteral("Orvane Subnet Mask"));
    lblDefaultGateway->setText(QStringLiteral("Orvane Default Gateway"));
    lblMacAddress->setText(QStringLiteral("MAC Address"));
    btnGetMac->setText(QStringLiteral("Get"));
    btnQuery->setText(QStringLiteral("Refresh"));
    btnSet->setText(QStringLiteral("Apply"));
    lblEquipmentCode->setText(QStringLiteral("Orvane ID Code"));
    lblEquipmentName->setText(QStringLiteral("Booster Name"));
    lblInstallAddress->setText(QStringLiteral("Location Address"));
    btnAdd->setText(QStringLiteral("Add"));
}

void TfrmAddEquipment::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring from minimised, does not rerun FormShow, which would
    // close the port and query again.
    if (!event->spontaneous())
        FormShow();
}

void TfrmAddEquipment::FormShow()
{
    // The port is closed first, so each show starts from a closed port and the mode decides what
    // opens it.
    Comm1->close();
    // An answer that never came must not lock the button for good.
    btnAdd->setEnabled(true);
    AddEquipmentWindowTextDisplay();
    const bool remote = netD().RemoteMode;
    lblCom->setVisible(remote);
    cboCom->setVisible(remote);
    pnAdd->setVisible(remote);
    // Picked from their lists only in remote mode.
    if (QLineEdit *e = cboServerPort->lineEdit())
        e->setReadOnly(remote);
    cboServerIp->clear();
    if (remote) {
        setWindowTitle(QStringLiteral("Add Booster (one booster per Orvane)"));
        cboCom->clear();
        cboCom->addItems(GetComPortList());
        cboCom->addItem(kClose);
        // No port is shown as chosen until the user picks one, so portChosen is false until then.
        cboCom->setCurrentIndex(-1);
        const QString server = m_context.loginServerAddress ? m_context.loginServerAddress() : QString();
        if (!server.isEmpty())
            cboServerIp->addItem(server);
        cboServerIp->setCurrentIndex(-1);
        cboServerIp->setEditText(QString());
    } else {
        setWindowTitle(QStringLiteral("Orvane Property"));
    }
    // Which rows are visible depends on the mode, so the dialog is resized after they are shown or
    // hidden.
    adjustSize();
    if (!remote) {
        const QString port = m_context.loginComName ? m_context.loginComName() : QString();
        // In local mode the port comes from the login, and the dialog queries the unit at once
        // when that port opens.
        if (openPort(port)) {
            QCoreApplication::processEvents();
            btnQueryClick();
        } else {
            dialogs().error(this, QStringLiteral("Open ") + port + QStringLiteral(" fail."));
        }
    }
}

bool TfrmAddEquipment::openPort(const QString &portName)
{
    // Kept even when the open fails, so that portLost can name the port.
    m_portName = portName;
    // 9600 is used when the context gives no baud rate or a rate of zero or less. The rate is
    // stored back only after the port has opened.
    const int baud = m_context.baudRate ? m_context.baudRate() : 9600;
    if (portName.isEmpty() || !Comm1->open(TLocalCom::portDeviceName(portName), baud > 0 ? baud : 9600))
        return false;
    if (m_context.storeBaudRate)
        m_context.storeBaudRate(baud > 0 ? baud : 9600);
    return true;
}

void TfrmAddEquipment::cboComChange()
{
    // The previous port is always closed, so choosing Close or an empty entry leaves no port open.
    Comm1->close();
    const QString choice = cboCom->currentText();
    if (choice.isEmpty() || choice == kClose)
        return;
    if (openPort(choice)) {
        QCoreApplication::processEvents();
        btnQueryClick();
    } else {
        dialogs().error(this, QStringLiteral("Open ") + choice + QStringLiteral(" fail."));
    }
}

bool TfrmAddEquipment::portChosen() const
{
    // In local mode the login port counts as chosen.
    if (!netD().RemoteMode)
        return true;
    const QString choice = cboCom->currentText();
    return cboCom->currentIndex() >= 0 && !choice.isEmpty() && choice != kClose;
}

bool TfrmAddEquipment::writeFrame(const QString &unescaped)
{
    TBuf buf;
    qint32 len = 0;
    // SendTransFormatBuf fills buf and len from the un-escaped frame. An empty result or a length
    // of zero or less means nothing is written.
    if (SendTransFormatBuf(unescaped, buf, len).isEmpty() || len <= 0)
        return false;
    if (!Comm1->isOpen())
        return false;
    // False from here, like a closed port, is taken by callers as the port being lost.
    return Comm1->write(QByteArray(reinterpret_cast<const char *>(buf.data()), len)) >= 0;
}

void TfrmAddEquipment::btnQueryClick()
{
    if (!portChosen()) {
        dialogs().information(this, QStringLiteral("Open a Com Port."));
        return;
    }
    // The fields are cleared before the query, so values shown afterwards come only from the new
    // answer.
    ClearTextValue();
    const auto bytes = HexToBytes(QString::fromLatin1(PropertyQueryFrame));
    if (!Comm1->isOpen() || Comm1->write(*bytes) < 0)
        portLost();
}

// One frame is cut from each received chunk. Only frames longer than 33 characters reach
// ComQueryData, and shorter ones, an empty result among them, are dropped.
void TfrmAddEquipment::Comm1ReceiveData(const QByteArray &chunk)
{
    const QString frame = ChunkFrameCutter::cutOneFrame(chunk);
    if (frame.size() > 33)
        ComQueryData(frame);
}

void TfrmAddEquipment::ComQueryData(const QString &frame)
{
    const PropertyAnswer answer = readAnswer(frame);
    // Any answer error is reported and returns before m_memory or the fields are touched.
    switch (answer.error) {
    case AnswerError::Crc:
        dialogs().error(this, QStringLiteral("Check code error."));
        return;
    case AnswerError::NpFlag:
        dialogs().error(this, QStringLiteral("NP interact flag error(error code:0x") + answer.NPEachFlag
                                  + QStringLiteral(")."));
        return;
    case AnswerError::Walk:
        dialogs().error(this, QStringLiteral("Incomplete answer from the Orvane."));
        return;
    case AnswerError::None:
        break;
    }
    // applyItems merges the answer's items into m_memory, which keeps the SiteNum that Apply
    // needs. It yields no view when the items are incomplete.
    const auto view = applyItems(m_memory, answer.items);
    if (!view) {
        dialogs().error(this, QStringLiteral("Incomplete answer from the Orvane."));
        return;
    }
    applyView(*view);
    // An answer with OperateFlag "03" is also confirmed to the user as applied settings.
    if (answer.OperateFlag == QLatin1String("03"))
        dialogs().information(this, QStringLiteral("Settings Applied."));
}

// Only the values the answer carried are written; every other field keeps its text.
void TfrmAddEquipment::applyView(const PropertyView &v)
{
    if (v.domainMode) {
        (*v.domainMode ? rdoDomainName : rdoIp)->setChecked(true);
        setAddressMode(*v.domainMode);
    }
    if (v.serverAddress)
        cboServerIp->setEditText(*v.serverAddress);
    if (v.serverHint)
        cboServerIp->setToolTip(*v.serverHint);
    if (v.serverPort)
        cboServerPort->setEditText(*v.serverPort);
    if (v.equipmentIp)
        edtEquipmentIp->setText(maskText(*v.equipmentIp));
    if (v.subnetMask)
        edtSubnetMask->setText(maskText(*v.subnetMask));
    if (v.defaultGateway)
        edtDefaultGateway->setText(maskText(*v.defaultGateway));
    if (v.autoIp)
        chkAutoIp->setChecked(*v.autoIp);
    // A MAC read from the unit is shown grey, which marks it as not generated here.
    if (v.macAddress) {
        edtMacAddress->setText(*v.macAddress);
        setMacWhite(false);
    }
    if (v.equipmentCode)
        edtEquipmentCode->setText(*v.equipmentCode);
}

bool TfrmAddEquipment::checkAddressBox(QLineEdit *box, QLabel *label, QString *dotted)
{
    // Reads the masked box text; on failure the message uses the box's label and focus moves to
    // the box. The output is written only on success.
    const auto address = dottedAddress(box->text());
    if (!address) {
        dialogs().information(this, label->text() + QStringLiteral(" is not a valid address."));
        box->setFocus();
        return false;
    }
    *dotted = *address;
    return true;
}

// The checks run in this order: port chosen, required fields, a SiteNum from an earlier query,
// then the server address, then the three unit addresses. Each failed check stops before anything
// is sent.
void TfrmAddEquipment::btnSetClick()
{
    if (!portChosen()) {
        dialogs().information(this, QStringLiteral("Open a Com Port."));
        return;
    }
    const bool autoIp = chkAutoIp->isChecked();
    const QString server = cboServerIp->currentText().trimmed();
    const QString port = cboServerPort->currentText().trimmed();
    // The unit's own addresses are required only when auto IP is off.
    if (server.isEmpty() || port.isEmpty()
        || (!autoIp
            && (isBlankAddress(edtEquipmentIp->text()) || isBlankAddress(edtSubnetMask->text())
                || isBlankAddress(edtDefaultGateway->text())))) {
        dialogs().information(this, QStringLiteral("Please enter data value."));
        return;
    }
    if (m_memory.SiteNum.isEmpty()) {
        dialogs().information(this, QStringLiteral("Please query again after setting."));
        return;
    }

    ApplySettings s;
    s.SiteNum = m_memory.SiteNum;
    s.serverPort = port;
    s.autoIp = autoIp;
    s.domainMode = rdoDomainName->isChecked();
    s.serverAddress = server;
    if (!s.domainMode) {
        // In IP mode the server text is accepted as typed when CheckIPAddress passes; otherwise it
        // is read like the masked boxes and sent in its dotted form.
        const auto dotted = CheckIPAddress(server) ? std::optional<QString>(server) : dottedAddress(server);
        if (!dotted) {
            dialogs().information(this, QStringLiteral("Server IP is not a valid address."));
            cboServerIp->setFocus();
            return;
        }
        s.serverAddress = *dotted;
    }
    if (!autoIp
        && (!checkAddressBox(edtEquipmentIp, lblEquipmentIp, &s.equipmentIp)
            || !checkAddressBox(edtSubnetMask, lblSubnetMask, &s.subnetMask)
            || !checkAddressBox(edtDefaultGateway, lblDefaultGateway, &s.defaultGateway)))
        return;

    // The same time is used for a generated MAC and for the frame.
    const QDateTime now = m_context.now();
    // A MAC not of our own making is replaced, so that units never share one.
    if (macNeedsReplacing(edtMacAddress->text())) {
        edtMacAddress->setText(generatedMac(now));
        setMacWhite(true);
    }
    s.macAddress = edtMacAddress->text();
    // The white flag is sent only when the MAC is one generated here and is not empty.
    s.macWhite = m_macWhite && !s.macAddress.isEmpty();

    QString error;
    const QString frame = buildApplyFrame(s, now, &error);
    if (frame.isEmpty()) {
        dialogs().information(this, error);
        return;
    }
    if (!writeFrame(frame))
        portLost();
}

void TfrmAddEquipment::portLost()
{
    // The last port this dialog tried to open is named; the combo text is used only when there was
    // none.
    const QString name = m_portName.isEmpty() ? cboCom->currentText() : m_portName;
    Comm1->close();
    // The typed values stay for another try on another port.
    dialogs().error(this, QStringLiteral("Com port ") + name
                              + QStringLiteral(" is not available any more. Open a Com Port."));
}

void TfrmAddEquipment::btnGetMacClick()
{
    if (!dialogs().confirm(this, QStringLiteral("Fill in new MAC address?")))
        return;
    edtMacAddress->setText(generatedMac(m_context.now()));
    setMacWhite(true);
}

// The ID code comes only from a query answer, so Add needs a successful Refresh first.
void TfrmAddEquipment::btnAddClick()
{
    const QString code = edtEquipmentCode->text();
    if (code.isEmpty()) {
        dialogs().information(this, QStringLiteral("Please use Refresh to get Orvane ID Code."));
        btnQuery->setFocus();
        return;
    }
    const QString name = edtEquipmentName->text();
    const QString address = meoInstallAddress->toPlainText();
    const auto problem = equipmentrecords::checkBoosterFields(name, address);
    if (problem.field != equipmentrecords::BoosterField::None) {
        dialogs().information(this, problem.message);
        if (problem.field == equipmentrecords::BoosterField::Name)
            edtEquipmentName->setFocus();
        else
            meoInstallAddress->setFocus();
        return;
    }
    const QString folder = m_context.selectedFolder ? m_context.selectedFolder() : QString();
    const QString frame = ServerFrames::addEquipment(netD().OperateUserName, folder, code, name, address);
    // A missing send callback, or one that returns false, counts as a failed add.
    if (frame.isEmpty() || !m_context.send || !m_context.send(frame)) {
        dialogs().error(this, QStringLiteral("Add booster failed."));
        return;
    }
    // Keeps the request's values, since the reply is handled later in ServerCdsAddEquipment and
    // adds the booster node from them.
    m_sent = Sent{code, name, address};
    // One registration at a time: a second press would send the request again, and its
    // answer ("already used") would follow the first one's "Booster Added.".
    btnAdd->setEnabled(false);
}

void TfrmAddEquipment::ServerCdsAddEquipment(const QString &payload)
{
    using equipmentrecords::AddReply;
    // A reply nobody asked for (another window's, or a late one) changes nothing.
    if (!m_sent)
        return;
    // Any reply to the pending request frees the button again, whatever its kind.
    btnAdd->setEnabled(true);
    // Copied before m_sent is reset, since the success path still needs the values.
    const Sent sent = *m_sent;
    switch (equipmentrecords::addReplyKind(payload)) {
    case AddReply::OneBoosterPerUnit:
        m_sent.reset();
        dialogs().error(this, QStringLiteral("Limit one booster per Orvane(")
                                  + equipmentrecords::addReplyOtherName(payload) + QStringLiteral(")."));
        return;
    case AddReply::NameUsed:
        m_sent.reset();
        dialogs().error(this, QStringLiteral("Booster name already used."));
        return;
    case AddReply::Failed:
        m_sent.reset();
        dialogs().error(this, QStringLiteral("Add booster failed."));
        return;
    case AddReply::Added:
        break;
    }
    m_sent.reset();
    try {
        NetD &d = netD();
        d.OperateEquipmentCode = sent.code;
        // The type "00" matches the "@00" in the node text. For example code "ABCD" with address
        // "Room 1" gives "ABCD@00Room 1*".
        d.OperateEquipmentType = QStringLiteral("00");
        edtEquipmentCode->clear();
        edtEquipmentName->clear();
        meoInstallAddress->clear();
        if (m_context.addBoosterNode)
            m_context.addBoosterNode(sent.name, sent.code + QStringLiteral("@00") + sent.address + u'*');
        dialogs().information(this, QStringLiteral("Booster Added."));
        // After the alert images are cleared, the list request is sent again, in its super-user
        // form when d.SuperUser is set.
        d.lstAlertImage.clear();
        const QString followUp = d.SuperUser ? ServerFrames::superListShown(d.OperateUserName)
                                             : ServerFrames::listShown(d.OperateUserName);
        if (m_context.send)
            m_context.send(followUp);
    } catch (...) {
    }
}

void TfrmAddEquipment::ClearTextValue()
{
    cboServerIp->setEditText(QString());
    cboServerPort->setEditText(QString());
    edtEquipmentIp->clear();
    edtSubnetMask->clear();
    edtDefaultGateway->clear();
    // setChecked(false) emits nothing when the box is already clear, so setAutoIp is called
    // directly to make sure Panel3 is enabled again.
    chkAutoIp->setChecked(false);
    setAutoIp(false);
    edtMacAddress->clear();
    setMacWhite(false);
    edtEquipmentCode->clear();
}

void TfrmAddEquipment::FormClose()
{
    // Unlike ClearTextValue, a close also clears the name and address typed for Add, and releases
    // the port.
    ClearTextValue();
    edtEquipmentName->clear();
    meoInstallAddress->clear();
    Comm1->close();
}

void TfrmAddEquipment::done(int result)
{
    // accept, reject and the window's close button all end here, so every way out runs FormClose.
    FormClose();
    QDialog::done(result);
}

void TfrmAddEquipment::setAutoIp(bool ticked)
{
    // With auto IP on, the unit's address boxes are disabled and not checked or sent.
    Panel3->setEnabled(!ticked);
}

void TfrmAddEquipment::setMacWhite(bool white)
{
    // White marks a MAC generated here. m_macWhite is what btnSetClick sends as macWhite.
    m_macWhite = white;
    shade(edtMacAddress, white ? QColor(Qt::white) : kLightGrey);
}

void TfrmAddEquipment::setAddressMode(bool domain)
{
    lblServerIp->setText(domain ? QStringLiteral("Domain Name") : QStringLiteral("Server IP"));
}

// Returning true swallows the event. Everything else goes on to QDialog::eventFilter.
bool TfrmAddEquipment::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == meoInstallAddress && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            return true;
        // In remote mode the port and the server port are picked from their lists only.
        const bool pickOnly = watched == cboCom || watched == cboServerPort
            || (cboServerPort->lineEdit() && watched == cboServerPort->lineEdit());
        if (pickOnly && netD().RemoteMode && !key->text().isEmpty()
            && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Escape)
            return true;
    } else if (watched == pnGetMac && event->type() == QEvent::Enter) {
        btnGetMac->show();
    } else if (watched == btnGetMac && event->type() == QEvent::Leave) {
        btnGetMac->hide();
    }
    return QDialog::eventFilter(watched, event);
}
