/*
 * Shared helpers for the account windows: palette shading of line edits, keeping the "Purchased
 * Extension" check box and its text box in step, showing refusals, and masked password boxes. The
 * check box's state is mirrored into a dynamic "tag" property. purchasedChecked reads that
 * property rather than the check mark, so applyPurchasedState must run after every change of the
 * mark.
 */
#include "accounts/AccountForm.h"

#include "core/Dialogs.h"

#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QPalette>

Q_LOGGING_CATEGORY(lcAccounts, "orvane.accounts")

namespace AccountForm {

QColor white()
{
    return QColor(Qt::white);
}

QColor lightGrey()
{
    return QColor(0xE0, 0xE0, 0xE0);
}

void shade(QLineEdit *box, const QColor &colour)
{
    QPalette palette = box->palette();
    // All three colour groups are set, so the shade holds while the window is inactive and while
    // the box is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    box->setPalette(palette);
}

void applyPurchasedState(QCheckBox *chk1, QLineEdit *edtPurchased)
{
    const bool checked = chk1->isChecked();
    // The tag is what purchasedChecked reads, so it is refreshed here together with the enabled
    // state.
    chk1->setProperty("tag", checked ? 1 : 0);
    edtPurchased->setEnabled(checked);
    shade(edtPurchased, checked ? white() : lightGrey());
}

bool purchasedChecked(const QCheckBox *chk1)
{
    return chk1->property("tag").toInt() == 1;
}

void setPurchased(QCheckBox *chk1, QLineEdit *edtPurchased, bool checked)
{
    // setChecked does not emit clicked, so the state is applied directly here instead of relying
    // on a click handler.
    chk1->setChecked(checked);
    applyPurchasedState(chk1, edtPurchased);
}

void showMessage(QWidget *parent, const AccountFields::Refusal &refusal, QWidget *focus)
{
    if (refusal.severity == AccountFields::Severity::Error)
        dialogs().error(parent, refusal.text);
    else
        dialogs().information(parent, refusal.text);
    if (focus)
        focus->setFocus();
}

QLineEdit *maskedBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setEchoMode(QLineEdit::Password);
    // Masked with stars, as the login window's password box is.
    box->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    return box;
}

} // namespace AccountForm
