// The baseline of bench/startup.sh: the smallest Qt dialog that looks like a login
// window (a line edit, a password edit, a button), started the same way as the client.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Login"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *user = new QLineEdit(&dialog);
    auto *password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    auto *login = new QPushButton(QStringLiteral("Login"), &dialog);
    layout->addWidget(user);
    layout->addWidget(password);
    layout->addWidget(login);
    QObject::connect(login, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.show();
    return app.exec();
}
