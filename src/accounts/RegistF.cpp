/*
 * Builds the registration dialog, checks the typed form locally, sends it to the server and
 * handles the server's reply with code 0x0E. The constructor stores the window in a file-level
 * pointer that frmRegist() returns, and it registers a reply handler on the host's link.
 * btnRegisterClick validates the form, remembers the name it sent and sends the request.
 * ServerCdsUserRegister either shows the refusal with the box it concerns, or reports success,
 * passes the name to the host, empties the form and closes the dialog. The texts are set again at
 * each show the program asks for.
 */
#include "accounts/RegistF.h"

#include "accounts/AccountForm.h"
#include "core/Dialogs.h"
#include "protocol/serverframes.h"
#include "serverlink/ServerLink.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

using AccountFields::Field;

namespace {
TfrmRegist *g_frmRegist = nullptr;

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template<typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

TfrmRegist *frmRegist()
{
    return g_frmRegist;
}

TfrmRegist::TfrmRegist(const AccountHost &host, QWidget *parent)
    : QDialog(parent)
    , m_host(host)
{
    // Set before anything else, so frmRegist() returns this window from construction on; a second
    // window would replace the first here.
    g_frmRegist = this;
    setObjectName(QStringLiteral("frmRegist"));
    buildWidgets();
    // Without a link no handler is registered, and btnRegisterClick sends nothing either, so the
    // window still checks the form but never gets a reply.
    if (m_host.link) {
        // The link outlives the windows; a reply after this window is gone is dropped.
        m_host.link->registerHandler(0x0E, [self = QPointer<TfrmRegist>(this)](const QString &payload) {
            if (self)
                self->ServerCdsUserRegister(payload);
        });
    }
}

TfrmRegist::~TfrmRegist()
{
    // Cleared only while it still points at this window, so destroying an older window does not
    // forget a newer one.
    if (g_frmRegist == this)
        g_frmRegist = nullptr;
}

void TfrmRegist::buildWidgets()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setVerticalSpacing(8);

    lblUserName = named(new QLabel(this), "lblUserName");
    edtUserName = named(new QLineEdit(this), "edtUserName");
    // Only the user name and the password are capped at 50 characters here; the confirm, contact
    // and purchase boxes get no limit in this code.
    edtUserName->setMaxLength(50);
    lblPassword = named(new QLabel(this), "lblPassword");
    edtPassword = AccountForm::maskedBox(this, "edtPassword");
    edtPassword->setMaxLength(50);
    lblPassword2 = named(new QLabel(this), "lblPassword2");
    edtPassword2 = AccountForm::maskedBox(this, "edtPassword2");
    lblEmail = named(new QLabel(this), "lblEmail");
    edtEmail = named(new QLineEdit(this), "edtEmail");
    lblUserPhone = named(new QLabel(this), "lblUserPhone");
    edtUserPhone = named(new QLineEdit(this), "edtUserPhone");
    chk1 = named(new QCheckBox(this), "chk1");
    lblPurchased = named(new QLabel(this), "lblPurchased");
    edtPurchased = named(new QLineEdit(this), "edtPurchased");
    btnRegister = named(new QPushButton(this), "btnRegister");
    // With autoDefault off, the button does not become the dialog's default button when it takes
    // focus.
    btnRegister->setAutoDefault(false);

    // The five label/box pairs fill rows 0 to 4, with labels in column 0 and boxes in column 1.
    // The checkbox then takes row 5, the purchase pair row 6 and the button row 7, right-aligned.
    int row = 0;
    for (auto [label, edit] : {std::pair{lblUserName, edtUserName}, std::pair{lblPassword, edtPassword},
                               std::pair{lblPassword2, edtPassword2}, std::pair{lblEmail, edtEmail},
                               std::pair{lblUserPhone, edtUserPhone}}) {
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
    }
    grid->addWidget(chk1, row++, 1);
    grid->addWidget(lblPurchased, row, 0);
    grid->addWidget(edtPurchased, row++, 1);
    grid->addWidget(btnRegister, row, 1, Qt::AlignRight);
    setMinimumWidth(360);

    // The tag starts at 0, and applyPurchasedState runs once here so the purchase box is set from
    // the checkbox's state before any click.
    chk1->setProperty("tag", 0);
    AccountForm::applyPurchasedState(chk1, edtPurchased);
    connect(chk1, &QCheckBox::clicked, this, &TfrmRegist::chk1Click);
    connect(btnRegister, &QPushButton::clicked, this, &TfrmRegist::btnRegisterClick);
}

void TfrmRegist::openModal()
{
    dialogs().showModal(this);
}

void TfrmRegist::showEvent(QShowEvent *event)
{
    // Spontaneous show events, which come from the window system (for example when a minimised
    // window is restored), skip FormShow; only shows the program asks for refresh the texts.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TfrmRegist::FormShow()
{
    RegistWindowTextDisplay();
}

void TfrmRegist::RegistWindowTextDisplay()
{
    setWindowTitle(QStringLiteral("User Registration"));
    lblUserName->setText(QStringLiteral("User Name"));
    lblPassword->setText(QStringLiteral("Password"));
    lblPassword2->setText(QStringLiteral("Confirm Password"));
    lblEmail->setText(QStringLiteral("E-mail"));
    lblUserPhone->setText(QStringLiteral("User Phone"));
    chk1->setText(QStringLiteral("Purchased Extension"));
    lblPurchased->setText(QStringLiteral("Purchased from"));
    btnRegister->setText(QStringLiteral("Register"));
}

void TfrmRegist::chk1Click()
{
    AccountForm::applyPurchasedState(chk1, edtPurchased);
    // Focus moves to the purchase box only when the box is checked; unchecking leaves focus where
    // it was.
    if (chk1->isChecked())
        edtPurchased->setFocus();
}

// Maps a refused field to its input box so the message can be tied to it; a field with no box here
// gives nullptr.
QWidget *TfrmRegist::box(Field field) const
{
    switch (field) {
    case Field::UserName: return edtUserName;
    case Field::Password: return edtPassword;
    case Field::Password2: return edtPassword2;
    case Field::Email: return edtEmail;
    case Field::UserPhone: return edtUserPhone;
    case Field::Purchased: return edtPurchased;
    default: return nullptr;
    }
}

void TfrmRegist::btnRegisterClick()
{
    AccountFields::Registration form;
    form.userName = edtUserName->text();
    form.password = edtPassword->text();
    form.password2 = edtPassword2->text();
    form.email = edtEmail->text();
    form.userPhone = edtUserPhone->text();
    form.purchased = AccountForm::purchasedChecked(chk1);
    form.purchasedFrom = edtPurchased->text();
    // Local checks run first. On a refusal nothing is sent, and m_sentUserName keeps its earlier
    // value.
    if (const auto refusal = AccountFields::checkRegistration(form)) {
        AccountForm::showMessage(this, *refusal, box(refusal->field));
        return;
    }
    // Recorded before sending, so the reply is matched to the name the server received rather than
    // whatever the box holds when the reply arrives.
    m_sentUserName = form.userName;
    if (m_host.link)
        m_host.link->send(ServerFrames::registerUser(form.userName, form.password, form.email, form.userPhone,
                                                AccountFields::purchasedFlag(form.purchased), form.purchasedFrom));
}

void TfrmRegist::ServerCdsUserRegister(const QString &payload)
{
    // A refusal leaves the form as typed, so the user can correct the field and register again.
    if (const auto refusal = AccountFields::registrationReply(payload)) {
        AccountForm::showMessage(this, *refusal, box(refusal->field));
        return;
    }
    dialogs().information(this, AccountFields::RegisteredText);
    // Falls back to the box only when no name was recorded, such as a reply that no send from this
    // window preceded. The record is cleared so a later reply cannot reuse it.
    const QString name = m_sentUserName.isEmpty() ? edtUserName->text() : m_sentUserName;
    m_sentUserName.clear();
    if (m_host.userRegistered)
        m_host.userRegistered(name);
    // Every box and the purchase checkbox are reset so the next opening starts empty; accept()
    // then closes the modal dialog.
    for (QLineEdit *edit : {edtUserName, edtPassword, edtPassword2, edtEmail, edtUserPhone, edtPurchased})
        edit->clear();
    AccountForm::setPurchased(chk1, edtPurchased, false);
    accept();
}
