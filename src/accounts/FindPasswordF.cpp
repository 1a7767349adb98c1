/*
 * Builds the password recovery dialog, checks its two fields, sends the request through the host's
 * server link and shows the server's reply. The constructor registers a reply handler on the link
 * that holds only a guarded pointer, so a reply arriving after the window is destroyed is ignored.
 * A file-level pointer records the most recent window for frmFindPassword. Replies are matched to
 * the window by user name, and a status of 0 closes it.
 */
#include "accounts/FindPasswordF.h"

#include "accounts/AccountForm.h"
#include "core/Dialogs.h"
#include "protocol/serverframes.h"
#include "serverlink/ServerLink.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

using AccountFields::Field;

namespace {
// Each constructor sets this, so it names the most recently created window.
TfrmFindPassword *g_frmFindPassword = nullptr;

template<typename T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}
} // namespace

TfrmFindPassword *frmFindPassword()
{
    return g_frmFindPassword;
}

TfrmFindPassword::TfrmFindPassword(const AccountHost &host, QWidget *parent)
    : QDialog(parent)
    , m_host(host)
{
    g_frmFindPassword = this;
    setObjectName(QStringLiteral("frmFindPassword"));
    buildWidgets();
    if (m_host.link) {
        // The QPointer becomes null when the window is destroyed, so a handler kept by the link
        // never calls into a destroyed object.
        m_host.link->registerHandler(0x14, [self = QPointer<TfrmFindPassword>(this)](const QString &payload) {
            if (self)
                self->FindUserPasswordReturn(payload);
        });
    }
}

TfrmFindPassword::~TfrmFindPassword()
{
    // The pointer is cleared only if no newer window has replaced it, so destroying an older
    // window leaves the newer pointer in place.
    if (g_frmFindPassword == this)
        g_frmFindPassword = nullptr;
}

void TfrmFindPassword::buildWidgets()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 20, 16);
    grid->setVerticalSpacing(8);
    lblUserName = named(new QLabel(this), "lblUserName");
    edtUserName = named(new QLineEdit(this), "edtUserName");
    lblEmail = named(new QLabel(this), "lblEmail");
    edtEmail = named(new QLineEdit(this), "edtEmail");
    btnFind = named(new QPushButton(this), "btnFind");
    // With auto-default off, pressing Enter in a text box does not press Find.
    btnFind->setAutoDefault(false);
    grid->addWidget(lblUserName, 0, 0);
    grid->addWidget(edtUserName, 0, 1);
    grid->addWidget(lblEmail, 1, 0);
    grid->addWidget(edtEmail, 1, 1);
    grid->addWidget(btnFind, 2, 1, Qt::AlignRight);
    setMinimumWidth(320);
    connect(btnFind, &QPushButton::clicked, this, &TfrmFindPassword::btnFindClick);
}

void TfrmFindPassword::openFor(const QString &userName)
{
    edtUserName->setText(userName);
    // The name is set before showing, so FormShow, run from the show event, sees it when it
    // chooses where focus goes.
    dialogs().showModal(this);
}

void TfrmFindPassword::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only programmatic shows refill the labels and move focus.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TfrmFindPassword::FormShow()
{
    FindPasswordWindowTextDisplay();
    // When a user name was already copied in, focus goes straight to the e-mail box.
    if (edtUserName->text().isEmpty())
        edtUserName->setFocus();
    else
        edtEmail->setFocus();
}

void TfrmFindPassword::FindPasswordWindowTextDisplay()
{
    setWindowTitle(QStringLiteral("Find Password"));
    lblUserName->setText(QStringLiteral("User Name"));
    lblEmail->setText(QStringLiteral("E-mail"));
    btnFind->setText(QStringLiteral("Find"));
}

bool TfrmFindPassword::ConnectToSocketServer()
{
    // A missing connect callback counts as a failure, so Find reports a connection error instead
    // of sending.
    return m_host.connectToServer && m_host.connectToServer();
}

void TfrmFindPassword::btnFindClick()
{
    const AccountFields::Recovery form{edtUserName->text(), edtEmail->text()};
    if (const auto refusal = AccountFields::checkRecovery(form)) {
        AccountForm::showMessage(this, *refusal,
                                 refusal->field == Field::Email ? edtEmail : edtUserName);
        return;
    }
    if (!ConnectToSocketServer()) {
        dialogs().error(this, QStringLiteral("Connection to server failed, Please verify the Server Address is correct."));
        return;
    }
    // Validation and connection have passed. The request goes out without waiting, and the answer
    // arrives later through FindUserPasswordReturn.
    if (m_host.link)
        m_host.link->send(ServerFrames::findPassword(form.userName, form.email));
}

void TfrmFindPassword::FindUserPasswordReturn(const QString &payload)
{
    const auto reply = AccountFields::parseRecoveryReply(payload);
    if (!reply) {
        qCDebug(lcAccounts) << "recovery reply without a user name and status dropped:" << payload;
        return;
    }
    // A reply for another request than the one in this window is not ours to show.
    if (reply->userName != edtUserName->text())
        return;
    const auto message = AccountFields::recoveryMessage(reply->status);
    // A status with no message text is dropped silently, and the window stays open.
    if (!message)
        return;
    AccountForm::showMessage(this, *message, nullptr);
    // Only status 0 closes the window; any other status leaves it open so the user can correct the
    // fields.
    if (reply->status == 0)
        accept();
}
