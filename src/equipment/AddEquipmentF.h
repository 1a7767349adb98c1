#pragma once

#include "equipment/EquipmentContext.h"
#include "protocol/equipmentproperty.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class SerialChunkPort;

// "Add Booster (one booster per Orvane)" (remote mode) and "Orvane Property" (local
// mode): reads the network settings and ID code of the unit cabled to the window's own
// serial port, writes changed settings back (Apply), and registers the unit as a
// booster of the user (server command 08).
class TfrmAddEquipment : public QDialog
{
    Q_OBJECT
public:
    // Registers ServerCdsAddEquipment for command 08.
    explicit TfrmAddEquipment(EquipmentContext context, QWidget *parent = nullptr);
    ~TfrmAddEquipment() override;

    void FormShow();
    void AddEquipmentWindowTextDisplay();
    void cboComChange();
    void btnQueryClick();
    void btnSetClick();
    void btnGetMacClick();
    void btnAddClick();
    void ServerCdsAddEquipment(const QString &payload);
    void ComQueryData(const QString &frame);
    void ClearTextValue();

    // The moment Apply and "Get" read (the local clock unless a test sets one).
    void setClock(std::function<QDateTime()> clock) { m_context.clock = std::move(clock); }

    // Last answer's values, kept across showings.
    const equipmentproperty::PropertyMemory &memory() const { return m_memory; }
    bool macToBeWritten() const { return m_macWhite; }
    SerialChunkPort *comm() const { return Comm1; }

    QLabel *lblCom = nullptr;
    QComboBox *cboCom = nullptr;
    QRadioButton *rdoIp = nullptr;
    QRadioButton *rdoDomainName = nullptr;
    QLabel *lblServerIp = nullptr;
    QComboBox *cboServerIp = nullptr;
    QLabel *lblServerPort = nullptr;
    QComboBox *cboServerPort = nullptr;
    QLabel *lblAutoIp = nullptr;
    QCheckBox *chkAutoIp = nullptr;
    QFrame *Panel3 = nullptr;
    QLabel *lblEquipmentIp = nullptr;
    QLineEdit *edtEquipmentIp = nullptr;
    QLabel *lblSubnetMask = nullptr;
    QLineEdit *edtSubnetMask = nullptr;
    QLabel *lblDefaultGateway = nullptr;
    QLineEdit *edtDefaultGateway = nullptr;
    QLabel *lblMacAddress = nullptr;
    QLineEdit *edtMacAddress = nullptr;
    QFrame *pnGetMac = nullptr;
    QPushButton *btnGetMac = nullptr;
    QPushButton *btnQuery = nullptr;
    QPushButton *btnSet = nullptr;
    QFrame *pnAdd = nullptr;
    QLabel *lblEquipmentCode = nullptr;
    QLineEdit *edtEquipmentCode = nullptr;
    QLabel *lblEquipmentName = nullptr;
    QLineEdit *edtEquipmentName = nullptr;
    QLabel *lblInstallAddress = nullptr;
    QPlainTextEdit *meoInstallAddress = nullptr;
    QPushButton *btnAdd = nullptr;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    void FormClose();
    void Comm1ReceiveData(const QByteArray &chunk);
    void portLost();
    bool openPort(const QString &portName);
    bool portChosen() const;
    void setAutoIp(bool ticked);
    void setMacWhite(bool white);
    void setAddressMode(bool domain);
    void applyView(const equipmentproperty::PropertyView &view);
    bool writeFrame(const QString &unescaped);
    bool checkAddressBox(QLineEdit *box, QLabel *label, QString *dotted);

    EquipmentContext m_context;
    SerialChunkPort *Comm1 = nullptr;
    equipmentproperty::PropertyMemory m_memory;
    bool m_macWhite = false;
    QString m_portName;   // the port as the user picked it (for messages)

    // What the pending registration carried.
    struct Sent
    {
        QString code, name, address;
    };
    std::optional<Sent> m_sent;
};

// The one add window (nullptr before it is created).
TfrmAddEquipment *frmAddEquipment();
