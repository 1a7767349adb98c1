#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;

// "Antenna Position Debug Tool": measures the selected booster's outside signal strength
// in each of its bands at up to five antenna positions and names the best position.
// One panel per group of models; only the selected model's panel shows. The panels'
// controls carry their layout in the properties "tag" and "hint".
class TfrmRssiPosition : public QDialog
{
    Q_OBJECT
public:
    // Sends a command with data objects to the selected booster (SendDataToAdd).
    using Sender = std::function<void(const QString &OperateFlag, const QString &Dictate)>;
    // Tells the main window whether this window waits for values (CheckRssiPosition).
    using WaitingFlag = std::function<void(bool waiting)>;

    explicit TfrmRssiPosition(Sender sender, WaitingFlag waiting = {}, QWidget *parent = nullptr);
    ~TfrmRssiPosition() override;

    // The tree's "Antenna Position Debug": raise the flag, show modally; the flag drops
    // when the window closes.
    void miRssiPositionClick();

    void FormShow();
    void RssiPositionWindowTextDisplay();
    // One answered item while the window waits for values.
    void ResolveParameter(const QString &ParamCode, const QString &DestContent);
    // Empties the value labels of the control's row (every row when all) and the result,
    // and puts every tagged label of its panel back to the normal text colour.
    void ClearValueText(QWidget *control, bool all);
    void btnAQuery1Click(QPushButton *button);
    void lblAPosition1DblClick(QLabel *heading);
    void btnACompareClick(QPushButton *button);

    // The panels, in window order (pnAlder ... pnPublic), and the one shown (or nullptr).
    QList<QWidget *> panels() const { return m_panels; }
    QWidget *shownPanel() const;

    QLabel *lblBooster = nullptr;
    QLabel *lblEquipmentName = nullptr;
    // The row of the last measure request.
    quint8 QueryTag = 0;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPanel(int layoutIndex);

    Sender m_sender;
    WaitingFlag m_waiting;
    QList<QWidget *> m_panels;
};
