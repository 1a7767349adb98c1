#pragma once

#include "protocol/parameterset.h"

#include <QDialog>

#include <functional>

class ParameterCompareModel;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

// "Load Parameters": a parameter file beside the booster's values now. The user ticks
// rows (Space or a click on the tick) and "Apply" hands them to the panel's set.
class TfrmParameterSet : public QDialog
{
    Q_OBJECT
public:
    // Applies the ticked rows; true when they went to the booster (the window closes).
    using ApplyFn = std::function<bool(const QList<parameterset::ComparedRow> &)>;

    explicit TfrmParameterSet(QWidget *parent = nullptr);

    void setApply(ApplyFn apply) { m_apply = std::move(apply); }
    // Shows a file's comparison; the "Changed only" filter is on, nothing is ticked.
    void showComparison(const QString &fileName, const parameterset::ParameterSet &file,
                        const QList<parameterset::ComparedRow> &rows);

    ParameterCompareModel *model() const { return m_model; }

    QLabel *lblFile = nullptr;
    QCheckBox *chkChangedOnly = nullptr;
    QTableView *tblCompare = nullptr;
    QLabel *lblSummary = nullptr;
    QPushButton *btnTickChanged = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void updateSummary();
    void btnApplyClick();

    ParameterCompareModel *m_model;
    ApplyFn m_apply;
};
