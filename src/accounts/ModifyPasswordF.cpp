/*
 * The "Modify User Information" dialog holds two independent forms, a password change and a
 * contact change. Each is checked locally, sent through the server link and finished by its own
 * reply handler. Each send records what was sent and sets a pending flag. The matching reply
 * clears the flag and, on success, copies the sent values into the shared NetD state, so later
 * logins and later showings of the window use them. FormShow refills every box from NetD on each
 * programmatic show and clears the password boxes.
 */
#include "accounts/ModifyPasswordF.h"

#include "accounts/AccountForm.h"
#include "core/Dialogs.h"
#include "core/NetD.h"
#include "protocol/serverframes.h"
#include "serverlink/ServerLink.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QShowEvent>

#include <utility>

using AccountFields::Field;

namespace {
// Set by each constructor and cleared only by that same window's destructor, so it names the most
// recent window.
TfrmModifyPassword *g_frmModifyPassword = nullptr;

template<typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// The record is someone's only while it names the logged-in user (or nobody, as
// when another part of the program filled it without a name).
bool recordIsOperators(const NetD &d)
{
    // Suppose user A is logged in and the record names user B. FormShow then treats the record as
    // empty, so B's details never appear in A's window.
    return d.UserRegisterField.UserName.isEmpty() || d.UserRegisterField.UserName == d.OperateUserName;
}
} // namespace

TfrmModifyPassword *frmModifyPassword()
{
    return g_frmModifyPassword;
}

TfrmModifyPassword::TfrmModifyPassword(const AccountHost &host, QWidget *parent)
    : QDialog(parent)
    , m_link(host.link)
{
    g_frmModifyPassword = this;
    setObjectName(QStringLiteral("frmModifyPassword"));
    buildWidgets();
    // Both handlers share one guarded pointer and check it before each call, so replies that
    // arrive after destruction are dropped.
    const QPointer<TfrmModifyPassword> self(this);
    if (m_link) {
        m_link->registerHandler(0x0B, [self](const QString &payload) {
            if (self)
                self->ServerCdsModifyPassword(payload);
        });
        m_link->registerHandler(0x0C, [self](const QString &payload) {
            if (self)
                self->ServerCdsModifyEmail(payload);
        });
    }
    // When there is no menuItem callback, or no matching action, nothing here opens the window
    // from the menu.
    if (QAction *item = host.menuItem ? host.menuItem(QStringLiteral("miModifyPassword")) : nullptr)
        connect(item, &QAction::triggered, this, &TfrmModifyPassword::miModifyPasswordClick);
}

TfrmModifyPassword::~TfrmModifyPassword()
{
    if (g_frmModifyPassword == this)
        g_frmModifyPassword = nullptr;
}

void TfrmModifyPassword::buildWidgets()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setVerticalSpacing(8);

    lblUserName = named(new QLabel(this), "lblUserName");
    edtUserName = named(new QLineEdit(this), "edtUserName");
    // The user name always comes from the logged-in user, so its box is read-only and shaded grey.
    edtUserName->setReadOnly(true);
    AccountForm::shade(edtUserName, AccountForm::lightGrey());
    lblOldPassword = named(new QLabel(this), "lblOldPassword");
    edtOldPassword = AccountForm::maskedBox(this, "edtOldPassword");
    lblNewPassword = named(new QLabel(this), "lblNewPassword");
    edtNewPassword = AccountForm::maskedBox(this, "edtNewPassword");
    lblNewPassword2 = named(new QLabel(this), "lblNewPassword2");
    edtNewPassword2 = AccountForm::maskedBox(this, "edtNewPassword2");
    btnModify1 = named(new QPushButton(this), "btnModify1");
    lblEmail = named(new QLabel(this), "lblEmail");
    edtEmail = named(new QLineEdit(this), "edtEmail");
    lblUserPhone = named(new QLabel(this), "lblUserPhone");
    edtUserPhone = named(new QLineEdit(this), "edtUserPhone");
    chk1 = named(new QCheckBox(this), "chk1");
    lblPurchased = named(new QLabel(this), "lblPurchased");
    edtPurchased = named(new QLineEdit(this), "edtPurchased");
    btnModify2 = named(new QPushButton(this), "btnModify2");
    // With auto-default off on both buttons, pressing Enter in a box presses neither Modify
    // button.
    for (QPushButton *b : {btnModify1, btnModify2})
        b->setAutoDefault(false);

    int row = 0;
    // Each call places a label and its box on the current row and then advances the row. The
    // button, separator and check box rows advance row directly.
    auto addRow = [&](QLabel *label, QLineEdit *edit) {
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
    };
    addRow(lblUserName, edtUserName);
    addRow(lblOldPassword, edtOldPassword);
    addRow(lblNewPassword, edtNewPassword);
    addRow(lblNewPassword2, edtNewPassword2);
    grid->addWidget(btnModify1, row++, 1, Qt::AlignRight);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, row++, 0, 1, 2);
    addRow(lblEmail, edtEmail);
    addRow(lblUserPhone, edtUserPhone);
    grid->addWidget(chk1, row++, 1);
    addRow(lblPurchased, edtPurchased);
    // This is the last row, so row is not advanced.
    grid->addWidget(btnModify2, row, 1, Qt::AlignRight);
    setMinimumWidth(360);

    // The tag starts at 0 before the first apply, which then sets it from the unchecked box and
    // greys edtPurchased.
    chk1->setProperty("tag", 0);
    AccountForm::applyPurchasedState(chk1, edtPurchased);
    connect(chk1, &QCheckBox::clicked, this, &TfrmModifyPassword::chk1Click);
    connect(btnModify1, &QPushButton::clicked, this, &TfrmModifyPassword::btnModify1Click);
    connect(btnModify2, &QPushButton::clicked, this, &TfrmModifyPassword::btnModify2Click);
}

void TfrmModifyPassword::miModifyPasswordClick()
{
    dialogs().showModal(this);
}

void TfrmModifyPassword::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TfrmModifyPassword::FormShow()
{
    const NetD &d = netD();
    ModifyPasswordWindowTextDisplay();
    edtUserName->setText(d.OperateUserName);
    for (QLineEdit *edit : {edtOldPassword, edtNewPassword, edtNewPassword2})
        edit->clear();
    // A record that belongs to another user is replaced by an empty one, so all the contact boxes
    // come up blank.
    const TUserRegisterField record = recordIsOperators(d) ? d.UserRegisterField : TUserRegisterField();
    edtEmail->setText(record.Email);
    edtUserPhone->setText(record.Phone);
    edtPurchased->setText(record.PurchaseText);
    // Only the exact text "1" counts as purchased. An empty or any other flag leaves the box
    // unchecked and edtPurchased disabled, although its text is still filled.
    AccountForm::setPurchased(chk1, edtPurchased, record.PurchaseFlag == QLatin1String("1"));
    // Focus goes to the old password box, because the password boxes were just cleared.
    edtOldPassword->setFocus();
}

void TfrmModifyPassword::ModifyPasswordWindowTextDisplay()
{
    setWindowTitle(QStringLiteral("Modify User Information"));
    lblUserName->setText(QStringLiteral("User Name"));
    lblOldPassword->setText(QStringLiteral("Old Password"));
    lblNewPassword->setText(QStringLiteral("New Password"));
    lblNewPassword2->setText(QStringLiteral("Confirm Password"));
    btnModify1->setText(QStringLiteral("Modify"));
    lblEmail->setText(QStringLiteral("E-mail"));
    lblUserPhone->setText(QStringLiteral("User Phone"));
    chk1->setText(QStringLiteral("Purchased Extension"));
    lblPurchased->setText(QStringLiteral("Purchased from"));
    btnModify2->setText(QStringLiteral("Modify"));
}

void TfrmModifyPassword::chk1Click()
{
    AccountForm::applyPurchasedState(chk1, edtPurchased);
    // Focus moves to edtPurchased only when the box is being checked; unchecking leaves focus on
    // the check box.
    if (chk1->isChecked())
        edtPurchased->setFocus();
}

QWidget *TfrmModifyPassword::box(Field field) const
{
    switch (field) {
    case Field::OldPassword: return edtOldPassword;
    case Field::NewPassword: return edtNewPassword;
    case Field::NewPassword2: return edtNewPassword2;
    case Field::Email: return edtEmail;
    case Field::UserPhone: return edtUserPhone;
    case Field::Purchased: return edtPurchased;
    // Fields that have no box here, such as the user name, give nullptr, so showMessage moves no
    // focus.
    default: return nullptr;
    }
}

void TfrmModifyPassword::btnModify1Click()
{
    AccountFields::PasswordChange form;
    form.oldPassword = edtOldPassword->text();
    form.newPassword = edtNewPassword->text();
    form.newPassword2 = edtNewPassword2->text();
    if (const auto refusal = AccountFields::checkPasswordChange(form)) {
        AccountForm::showMessage(this, *refusal, box(refusal->field));
        return;
    }
    // The password is stored before sending, so the reply handler records exactly this one even if
    // the boxes are edited in the meantime.
    m_sentPassword = form.newPassword;
    m_passwordPending = true;
    if (m_link)
        m_link->send(ServerFrames::modifyPassword(edtUserName->text(), form.oldPassword, form.newPassword));
}

void TfrmModifyPassword::btnModify2Click()
{
    AccountFields::ContactChange form;
    form.email = edtEmail->text();
    form.userPhone = edtUserPhone->text();
    // The purchased flag is read from the tag, which applyPurchasedState keeps equal to the check
    // mark.
    form.purchased = AccountForm::purchasedChecked(chk1);
    form.purchasedFrom = edtPurchased->text();
    if (const auto refusal = AccountFields::checkContactChange(form)) {
        AccountForm::showMessage(this, *refusal, box(refusal->field));
        return;
    }
    m_sentContact = form;
    m_contactPending = true;
    if (m_link)
        m_link->send(ServerFrames::modifyUserInfo(edtUserName->text(), form.email, form.userPhone,
                                                  AccountFields::purchasedFlag(form.purchased), form.purchasedFrom));
}

void TfrmModifyPassword::ServerCdsModifyPassword(const QString &payload)
{
    // std::exchange reads and clears the flag in one step, so a second reply to the same request
    // finds it false.
    const bool pending = std::exchange(m_passwordPending, false);
    // A refusal leaves the NetD password unchanged and keeps the window open, with focus on the
    // refused box.
    if (const auto refusal = AccountFields::passwordChangeReply(payload)) {
        AccountForm::showMessage(this, *refusal, box(refusal->field));
        return;
    }
    // The server now holds the password that was sent; re-login and "Sign Out"
    // must use that one.
    netD().OperatePassword = pending ? m_sentPassword : edtNewPassword->text();
    dialogs().information(this, AccountFields::PasswordChangedText);
    accept();
}

void TfrmModifyPassword::ServerCdsModifyEmail(const QString &payload)
{
    const bool pending = std::exchange(m_contactPending, false);
    if (const auto refusal = AccountFields::contactChangeReply(payload)) {
        AccountForm::showMessage(this, *refusal, box(refusal->field));
        return;
    }
    // Keep what the server accepted, so the next showing offers the details
    // the account now has.
    if (pending) {
        NetD &d = netD();
        TUserRegisterField &record = d.UserRegisterField;
        record.UserName = d.OperateUserName;
        record.Email = m_sentContact.email;
        record.Phone = m_sentContact.userPhone;
        // The flag is stored through purchasedFlag, the same conversion used when the request was
        // built.
        record.PurchaseFlag = AccountFields::purchasedFlag(m_sentContact.purchased);
        record.PurchaseText = m_sentContact.purchasedFrom;
    }
    dialogs().information(this, AccountFields::InfoUpdatedText);
    // Both success paths close the window, so reopening it runs FormShow and shows the stored
    // details.
    accept();
}
