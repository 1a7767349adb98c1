#pragma once

#include "protocol/parameterset.h"
#include "protocol/resolve.h"

#include <QDialog>
#include <QHash>
#include <QMap>

#include <functional>

class BoosterCompareModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

// "Compare Boosters": two boosters of one model side by side from their last readings
// (the reply cache, then every reply that arrives while the window is open), the
// differing values marked, exportable as CSV. "Query" selects a booster and asks it
// for fresh readings.
class TfrmCompareBoosters : public QDialog
{
    Q_OBJECT
public:
    struct Booster
    {
        QString code;
        QString name;
        QString type; // two hex digits
    };
    struct Hooks
    {
        std::function<QList<Booster>()> boosters;                // every booster of the tree
        std::function<QString(const QString &code)> cached;     // its cached data objects
        std::function<void(const QString &code)> query;         // select it and query it
    };

    explicit TfrmCompareBoosters(Hooks hooks, QWidget *parent = nullptr);

    // Opens with the given booster first and the next one of its model second; a box
    // says so when the model has no second booster.
    bool openFor(const QString &EquipmentCode);
    // Readings resolved for a booster (shown or not): kept when it is one of the two.
    void readingsResolved(const QString &EquipmentCode, const TCommPackList &items);

    BoosterCompareModel *model() const { return m_model; }

    QComboBox *cboFirst = nullptr;
    QComboBox *cboSecond = nullptr;
    QPushButton *btnQueryFirst = nullptr;
    QPushButton *btnQuerySecond = nullptr;
    QCheckBox *chkDifferencesOnly = nullptr;
    QTableView *tblCompare = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *btnExport = nullptr;
    QPushButton *btnClose = nullptr;

private:
    QString code(const QComboBox *box) const;
    QString heading(const QComboBox *box) const;
    void loadCached(const QString &code);
    void rebuild();
    void btnExportClick();

    Hooks m_hooks;
    BoosterCompareModel *m_model;
    QString m_type;
    QHash<QString, QMap<QString, parameterset::Reading>> m_readings; // code -> readings by code
};
