#pragma once

#include "protocol/accountfields.h"

#include <QLoggingCategory>

class QCheckBox;
class QColor;
class QLineEdit;
class QWidget;

Q_DECLARE_LOGGING_CATEGORY(lcAccounts)

// What the three account windows share: the "Purchased Extension" pair of boxes,
// box shading and the way a refusal reaches the user.
namespace AccountForm {

// Background of an enabled box and of a disabled or read-only one.
QColor white();
QColor lightGrey();
void shade(QLineEdit *box, const QColor &colour);

// chk1's tag follows its check mark (1 or 0); edtPurchased is enabled on white
// only while it is checked. Its text stays either way.
void applyPurchasedState(QCheckBox *chk1, QLineEdit *edtPurchased);
bool purchasedChecked(const QCheckBox *chk1);
void setPurchased(QCheckBox *chk1, QLineEdit *edtPurchased, bool checked);

// Shows the message with its icon (OK button) and focuses the box, if any.
void showMessage(QWidget *parent, const AccountFields::Refusal &refusal, QWidget *focus);

QLineEdit *maskedBox(QWidget *parent, const char *name);

} // namespace AccountForm
