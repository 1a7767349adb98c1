#pragma once

#include <QComboBox>

// The pick list of the model panels ("cbo" controls). Values are picked, never typed:
// the text box takes no keys, yet it can show a value that is not (yet) in the list,
// as the value display and lists filled only on drop-down need. Read-only lists only
// show a value (second displays).
class PanelComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit PanelComboBox(QWidget *parent = nullptr);

    // Shows text and selects the matching entry, if any.
    void setText(const QString &text);
    QString text() const { return currentText(); }

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    void showPopup() override;

signals:
    // The list is about to drop down (its entries may be filled now).
    void dropDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool m_readOnly = false;
};
