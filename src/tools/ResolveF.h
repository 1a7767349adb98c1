#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class TfrmMapDataResolve;

// "Agreements Analyzing": one device frame (hex text, escapes not undone) taken apart
// into its access, network and application layers with the CRC and serial-number
// checks; "DataBody" hands the frame's data objects to the data-body window.
class TfrmResolve : public QDialog
{
    Q_OBJECT
public:
    // mapDataResolve: the data-body window "DataBody" opens (not owned).
    explicit TfrmResolve(TfrmMapDataResolve *mapDataResolve, QWidget *parent = nullptr);
    ~TfrmResolve() override;

    // The message pane's "Agreements Analyzing": the text goes into the input box and
    // the window opens modally.
    void openWithPack(const QString &text);

    void FormShow();
    void ResolveWindowTextDisplay();
    void btnResolvePackClick();
    void btnMapPackClick();

    QPlainTextEdit *mmoResolvePack = nullptr;
    QPushButton *btnResolvePack = nullptr;
    QPushButton *btnMapPack = nullptr;
    QTreeWidget *TreeView = nullptr;

    // The data objects of the last analysis.
    QString MapPackageStr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TfrmMapDataResolve *m_mapDataResolve;
};
