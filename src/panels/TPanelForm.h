#pragma once

#include <QPointer>
#include <QWidget>

class PanelComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

// What every model panel form has: its parameter area pnParam1 (moved into the main
// window), the "Refresh" and "Apply" buttons carrying the panel's index as tag, and, on
// the two panels of type 20, the RF type list. The form itself is never shown.
class TPanelForm : public QWidget
{
    Q_OBJECT
public:
    TPanelForm(const QString &formName, int index, QWidget *parent = nullptr);
    ~TPanelForm() override;

    // Index of the panel in lstTypeForm (its first entry).
    int index() const { return m_index; }

    // The active page of the panel's tab set PageControl1; -1 when it has none.
    int activeTab() const;

    // Shows or hides the RF type list and its caption (type 20 only).
    void setRfTypeVisible(bool visible);

    QWidget *pnParam1 = nullptr;
    QPushButton *btnQuery2 = nullptr;
    QPushButton *btnSet2 = nullptr;
    // "Save Parameters…" and "Load Parameters…": the readings to and from a file.
    QPushButton *btnSaveParameters = nullptr;
    QPushButton *btnLoadParameters = nullptr;
    QLabel *lbl031FCaption = nullptr;
    PanelComboBox *cbo031F = nullptr;
    QTabWidget *PageControl1 = nullptr;

signals:
    // Window message 1032: query the panel of this index.
    void queryRequested(int index);
    // Window message 1034: set the changed values of the panel of this index.
    void setRequested(int index);
    void saveParametersRequested(int index);
    void loadParametersRequested(int index);

protected:
    // Creates pnParam1 and the two buttons (placed by the subclass).
    void createCommon(const QString &setCaption);
    virtual void btnQuery2Click();
    virtual void btnSet2Click();

private:
    int m_index;
    QPointer<QWidget> m_param; // pnParam1 lives on in the main window once moved there
};
