/*
 * Edit window for the selected booster. On opening it asks the booster's unit for four parameters
 * through sendDataToAdd. It then blocks user input for OpenWaitMs while the answers come in
 * through ResolveParameter into the boxes named "edt" + code. After that it fills in the code,
 * name and address captured when the request was made and shows itself modally. Edit validates the
 * fields, sends the modify frame and remembers what it sent. The command-0A reply uses that record
 * once to update the shared NetD selection and the tree. Closing clears every box and turns off
 * the switch that routes parameter answers here.
 */
#include "equipment/ModifyEquipmentF.h"

#include "core/Dialogs.h"
#include "core/NetD.h"
#include "platform/Waits.h"
#include "protocol/equipmentrecords.h"
#include "protocol/serverframes.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Set by the constructor. The destructor clears it only while it still points at that window, so
// destroying an older window never clears a newer one.
TfrmModifyEquipment *g_frmModifyEquipment = nullptr;

// Names and returns the same widget so it can be created and named in one expression;
// ResolveParameter finds boxes by these names.
template<typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

TfrmModifyEquipment *frmModifyEquipment()
{
    return g_frmModifyEquipment;
}

TfrmModifyEquipment::TfrmModifyEquipment(EquipmentContext context, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
{
    g_frmModifyEquipment = this;
    setObjectName(QStringLiteral("frmModifyEquipment"));
    buildWidgets();
    // The handler lives on in the server connection and may outlive this window; the guard skips
    // the call once the window is destroyed.
    const QPointer<TfrmModifyEquipment> self(this);
    if (m_context.registerHandler)
        m_context.registerHandler(0x0A, [self](const QString &payload) {
            if (self)
                self->ServerCdsModifyEquipment(payload);
        });
    ModifyEquipmentWindowTextDisplay();
}

TfrmModifyEquipment::~TfrmModifyEquipment()
{
    if (g_frmModifyEquipment == this)
        g_frmModifyEquipment = nullptr;
}

void TfrmModifyEquipment::buildWidgets()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    Panel1 = named(new QWidget(this), "Panel1");
    outer->addWidget(Panel1);
    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(6);
    int row = 0;
    // Takes the member pointers by reference so it fills them in, and the row++ puts each label
    // and box pair on the next grid row; the grey base marks values that come from the unit, not
    // from the user.
    auto readOnly = [&](QLabel *&label, const char *labelName, QLineEdit *&box, const char *boxName) {
        label = named(new QLabel(Panel1), labelName);
        box = named(new QLineEdit(Panel1), boxName);
        box->setReadOnly(true);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
        box->setPalette(p);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row++, 1);
    };
    // The box names are "edt" plus a parameter code, and ResolveParameter relies on them, so
    // renaming a box stops it from being filled.
    readOnly(lblEquipmentCode, "lblEquipmentCode", edt0022, "edt0022");
    readOnly(Label1, "Label1", edt0137, "edt0137");
    readOnly(Label2, "Label2", edt000A, "edt000A");
    readOnly(Label3, "Label3", edt0030, "edt0030");
    lblEquipmentName = named(new QLabel(Panel1), "lblEquipmentName");
    edtEquipmentName = named(new QLineEdit(Panel1), "edtEquipmentName");
    edtEquipmentName->setMaxLength(50);
    grid->addWidget(lblEquipmentName, row, 0);
    grid->addWidget(edtEquipmentName, row++, 1);
    lblInstallAddress = named(new QLabel(Panel1), "lblInstallAddress");
    meoInstallAddress = named(new QPlainTextEdit(Panel1), "meoInstallAddress");
    meoInstallAddress->setFixedHeight(56);
    meoInstallAddress->setTabChangesFocus(true);
    // The filter swallows Return and Enter, which keeps the address free of line breaks.
    meoInstallAddress->installEventFilter(this);
    grid->addWidget(lblInstallAddress, row, 0, Qt::AlignTop);
    grid->addWidget(meoInstallAddress, row++, 1);
    btnModify = named(new QPushButton(Panel1), "btnModify");
    btnModify->setAutoDefault(false);
    grid->addWidget(btnModify, row, 1, Qt::AlignRight);
    grid->setColumnMinimumWidth(0, 170);
    grid->setColumnMinimumWidth(1, 260);
    connect(btnModify, &QPushButton::clicked, this, &TfrmModifyEquipment::btnModifyClick);
}

void TfrmModifyEquipment::ModifyEquipmentWindowTextDisplay()
{
    setWindowTitle(QStringLiteral("Edit booster info"));
    lblEquipmentCode->setText(QStringLiteral("Orvane ID Code"));
    Label1->setText(QStringLiteral("Orvane MAC Address"));
    Label2->setText(QStringLiteral("Orvane Software Version"));
    Label3->setText(QStringLiteral("Booster Software Version"));
    lblEquipmentName->setText(QStringLiteral("Booster Name"));
    lblInstallAddress->setText(QStringLiteral("Location Address"));
    btnModify->setText(QStringLiteral("Edit"));
}

namespace {

// Keeps the user's clicks and keys out of every window while the edit window waits for
// the unit: a click into the tree then would select another booster, whose name would
// show beside the first one's unit.
class UserInputHold : public QObject
{
public:
    // The filter applies to the whole application for exactly the lifetime of the object, so a
    // scoped local limits the hold to the wait.
    UserInputHold() { qApp->installEventFilter(this); }
    ~UserInputHold() override { qApp->removeEventFilter(this); }

protected:
    // Only input events are swallowed; paint, timer and socket events still flow, so the answers
    // can arrive during the hold.
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void TfrmModifyEquipment::miModifyEquipmentClick()
{
    // Events run during the wait: a second click must not open it twice.
    if (m_opening || isVisible())
        return;
    // Set before the wait and cleared just before showing; once shown, isVisible() takes over as
    // the guard.
    m_opening = true;
    // The booster is fixed here, before the wait: the window edits the booster that was
    // selected when the user asked, whatever happens meanwhile.
    const NetD &d = netD();
    m_booster = Sent{d.OperateEquipmentCode, d.OperateEquipmentName, d.OperateInstallAddress};
    if (m_context.setCheckEquipmentProperty)
        m_context.setCheckEquipmentProperty(true);
    if (m_context.sendDataToAdd)
        m_context.sendDataToAdd(QStringLiteral("02"), QLatin1String(equipmentrecords::ModifyQueryItems));
    {
        // Answers that come during the wait already fill the boxes.
        const UserInputHold hold;
        Waits::wait(OpenWaitMs);
    }
    // Set after the wait, so edt0022 and the two editable fields show the booster captured above,
    // whatever the answers wrote meanwhile.
    edt0022->setText(m_booster.code);
    edtEquipmentName->setText(m_booster.name);
    meoInstallAddress->setPlainText(m_booster.address);
    m_opening = false;
    dialogs().showModal(this);
}

// For example, code "0137" fills edt0137. A code with no matching box inside Panel1 is ignored.
void TfrmModifyEquipment::ResolveParameter(const QString &ParamCode, const QString &DestContent)
{
    if (QLineEdit *box = Panel1->findChild<QLineEdit *>(QStringLiteral("edt") + ParamCode))
        box->setText(DestContent);
}

void TfrmModifyEquipment::btnModifyClick()
{
    const QString name = edtEquipmentName->text();
    const QString address = meoInstallAddress->toPlainText();
    // On a problem, focus goes to the field named in the result: the name box for Name, and the
    // address box for anything else.
    const auto problem = equipmentrecords::checkBoosterFields(name, address);
    if (problem.field != equipmentrecords::BoosterField::None) {
        dialogs().information(this, problem.message);
        if (problem.field == equipmentrecords::BoosterField::Name)
            edtEquipmentName->setFocus();
        else
            meoInstallAddress->setFocus();
        return;
    }
    const NetD &d = netD();
    // The booster code comes from m_booster, not the current selection; the user name is read from
    // NetD at click time.
    const QString frame = ServerFrames::modifyEquipment(d.OperateUserName, m_booster.code, name, address);
    // An empty frame, a missing sender and a failed send all give the same message, and m_sent is
    // left untouched.
    if (frame.isEmpty() || !m_context.send || !m_context.send(frame)) {
        dialogs().error(this, QStringLiteral("Edit failed."));
        return;
    }
    m_sent = Sent{m_booster.code, name, address};
}

void TfrmModifyEquipment::ServerCdsModifyEquipment(const QString &payload)
{
    using equipmentrecords::ModifyReply;
    // Only the answer to this window's own request renames anything.
    if (!m_sent)
        return;
    // The record is copied and cleared before the reply kind is checked, so every reply, including
    // a failure, uses up the pending request, and any further reply is ignored.
    const Sent sent = *m_sent;
    m_sent.reset();
    switch (equipmentrecords::modifyReplyKind(payload)) {
    case ModifyReply::NameExists:
        dialogs().error(this, QStringLiteral("Booster name already exist."));
        return;
    case ModifyReply::Failed:
        dialogs().error(this, QStringLiteral("Edit failed."));
        return;
    case ModifyReply::Done:
        break;
    }
    NetD &d = netD();
    // The selection may have moved on while the request was out.
    if (d.OperateEquipmentCode == sent.code) {
        d.OperateEquipmentName = sent.name;
        d.OperateInstallAddress = sent.address;
        if (m_context.updateSelectedBooster)
            m_context.updateSelectedBooster(sent.name, sent.code + u'@' + d.OperateEquipmentType + sent.address + u'*');
        if (m_context.showBoosterLine)
            m_context.showBoosterLine(d.OperateEquipmentType, sent.name, sent.address);
    } else if (m_context.reloadTree) {
        // The renamed booster's node is not the selected one: the tree is read again.
        m_context.reloadTree(d.OperateUserName);
    }
    edtEquipmentName->clear();
    meoInstallAddress->clear();
    dialogs().information(this, QStringLiteral("Edit Complete."));
    accept();
}

void TfrmModifyEquipment::FormClose()
{
    // Runs on every way out (see done), so the next opening never shows the previous unit's
    // values, and answers stop being routed here.
    for (QLineEdit *e : {edt0022, edt0137, edt000A, edt0030, edtEquipmentName})
        e->clear();
    meoInstallAddress->clear();
    if (m_context.setCheckEquipmentProperty)
        m_context.setCheckEquipmentProperty(false);
}

// accept, reject and closing all end here, so FormClose always runs.
void TfrmModifyEquipment::done(int result)
{
    FormClose();
    QDialog::done(result);
}

bool TfrmModifyEquipment::eventFilter(QObject *watched, QEvent *event)
{
    // Only Return and Enter are swallowed in the address box; every other key and every other
    // widget goes on to QDialog.
    if (watched == meoInstallAddress && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
