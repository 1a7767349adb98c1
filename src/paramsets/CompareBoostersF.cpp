/*
 * Shows a dialog that sets two boosters of one model side by side. The hooks supply the booster
 * list, a booster's cached reply text and a query action. openFor keeps the boosters whose type
 * matches the given one, fills both pick lists with signals blocked, then loads the cache for both
 * and rebuilds. m_readings holds, per booster code, readings keyed by parameter code: loadCached
 * replaces them from the cache, while readingsResolved merges later replies. rebuild passes both
 * sets to parameterset::compareBoosters and the model, then sets the status line; export writes
 * the shown rows as CSV.
 */
#include "paramsets/CompareBoostersF.h"

#include "core/Dialogs.h"
#include "core/NetD.h"
#include "paramsets/BoosterCompareModel.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>

using parameterset::Reading;

TfrmCompareBoosters::TfrmCompareBoosters(Hooks hooks, QWidget *parent)
    : QDialog(parent)
    , m_hooks(std::move(hooks))
    , m_model(new BoosterCompareModel(this))
{
    setObjectName(QStringLiteral("frmCompareBoosters"));
    setWindowTitle(QStringLiteral("Compare Boosters"));
    resize(820, 540);

    auto *box = new QVBoxLayout(this);
    auto *pick = new QGridLayout;
    cboFirst = new QComboBox(this);
    cboFirst->setObjectName(QStringLiteral("cboFirst"));
    cboSecond = new QComboBox(this);
    cboSecond->setObjectName(QStringLiteral("cboSecond"));
    btnQueryFirst = new QPushButton(QStringLiteral("Query"), this);
    btnQueryFirst->setObjectName(QStringLiteral("btnQueryFirst"));
    btnQuerySecond = new QPushButton(QStringLiteral("Query"), this);
    btnQuerySecond->setObjectName(QStringLiteral("btnQuerySecond"));
    pick->addWidget(new QLabel(QStringLiteral("Booster 1:"), this), 0, 0);
    pick->addWidget(cboFirst, 0, 1);
    pick->addWidget(btnQueryFirst, 0, 2);
    pick->addWidget(new QLabel(QStringLiteral("Booster 2:"), this), 1, 0);
    pick->addWidget(cboSecond, 1, 1);
    pick->addWidget(btnQuerySecond, 1, 2);
    pick->setColumnStretch(1, 1);
    box->addLayout(pick);

    chkDifferencesOnly = new QCheckBox(QStringLiteral("Differences only"), this);
    chkDifferencesOnly->setObjectName(QStringLiteral("chkDifferencesOnly"));
    box->addWidget(chkDifferencesOnly);

    tblCompare = new QTableView(this);
    tblCompare->setObjectName(QStringLiteral("tblCompare"));
    tblCompare->setModel(m_model);
    tblCompare->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblCompare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblCompare->verticalHeader()->hide();
    tblCompare->verticalHeader()->setDefaultSectionSize(22);
    tblCompare->horizontalHeader()->setStretchLastSection(true);
    tblCompare->setColumnWidth(BoosterCompareModel::Code, 60);
    tblCompare->setColumnWidth(BoosterCompareModel::Name, 260);
    tblCompare->setColumnWidth(BoosterCompareModel::First, 170);
    tblCompare->setColumnWidth(BoosterCompareModel::Second, 170);
    box->addWidget(tblCompare, 1);

    auto *bottom = new QHBoxLayout;
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    bottom->addWidget(lblStatus, 1);
    btnExport = new QPushButton(QStringLiteral("Export CSV\u2026"), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With auto-default off, Enter in the table presses none of these buttons.
    for (QPushButton *b : {btnQueryFirst, btnQuerySecond, btnExport, btnClose})
        b->setAutoDefault(false);
    bottom->addWidget(btnExport);
    bottom->addWidget(btnClose);
    box->addLayout(bottom);

    // Picking a booster reloads its cached readings, which drops replies merged for it earlier,
    // then rebuilds the comparison.
    const auto chosen = [this](QComboBox *box) {
        loadCached(code(box));
        rebuild();
    };
    connect(cboFirst, &QComboBox::currentIndexChanged, this, [this, chosen] { chosen(cboFirst); });
    connect(cboSecond, &QComboBox::currentIndexChanged, this, [this, chosen] { chosen(cboSecond); });
    // A query is only sent when the hook exists and a booster is picked; its readings come back
    // later through readingsResolved.
    connect(btnQueryFirst, &QPushButton::clicked, this, [this] {
        if (m_hooks.query && !code(cboFirst).isEmpty())
            m_hooks.query(code(cboFirst));
    });
    connect(btnQuerySecond, &QPushButton::clicked, this, [this] {
        if (m_hooks.query && !code(cboSecond).isEmpty())
            m_hooks.query(code(cboSecond));
    });
    // The toggle goes straight to the model; the status counts all rows, so it needs no rebuild.
    connect(chkDifferencesOnly, &QCheckBox::toggled, m_model, &BoosterCompareModel::setDifferencesOnly);
    connect(btnExport, &QPushButton::clicked, this, &TfrmCompareBoosters::btnExportClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

QString TfrmCompareBoosters::code(const QComboBox *box) const
{
    // The item data holds the booster code stored when the lists were filled.
    return box->currentData().toString();
}

QString TfrmCompareBoosters::heading(const QComboBox *box) const
{
    // The shown text, formatted as "name (code)", also serves as a column heading and a CSV
    // heading.
    return box->currentText();
}

bool TfrmCompareBoosters::openFor(const QString &EquipmentCode)
{
    // A missing hook gives an empty list, which ends in the "no other booster" box below.
    const QList<Booster> all = m_hooks.boosters ? m_hooks.boosters() : QList<Booster>();
    QList<Booster> same;
    QString type;
    // The type is upper-cased so the match below ignores letter case; a code that is not found
    // leaves it empty and nothing matches.
    for (const Booster &b : all)
        if (b.code == EquipmentCode)
            type = b.type.toUpper();
    QStringList codes;
    // codes guards against a booster code listed twice and stays index-parallel to same.
    for (const Booster &b : all)
        if (!type.isEmpty() && b.type.toUpper() == type && !codes.contains(b.code)) {
            same.append(b);
            codes.append(b.code);
        }
    // Fewer than two boosters of the model leave nothing to compare: the dialog is not shown and
    // false is returned.
    if (same.size() < 2) {
        dialogs().information(parentWidget(), QStringLiteral("There is no other booster of this model to compare with."));
        return false;
    }
    m_type = type;
    // Readings from an earlier opening are dropped, since the model type may differ now.
    m_readings.clear();
    for (QComboBox *box : {cboFirst, cboSecond}) {
        // Blocking signals keeps clearing and filling from calling the pick handler, which would
        // load and rebuild half-filled lists.
        const QSignalBlocker quiet(box);
        box->clear();
        for (const Booster &b : same)
            box->addItem(QStringLiteral("%1 (%2)").arg(b.name, b.code), b.code);
    }
    const int first = int(codes.indexOf(EquipmentCode));
    {
        const QSignalBlocker q1(cboFirst);
        const QSignalBlocker q2(cboSecond);
        cboFirst->setCurrentIndex(first);
        // The second list picks the next booster, wrapping around. Example: three boosters with
        // the given one at index 2 select index 0.
        cboSecond->setCurrentIndex((first + 1) % int(same.size()));
    }
    // Both caches load here explicitly because the index changes above were silenced.
    loadCached(code(cboFirst));
    loadCached(code(cboSecond));
    rebuild();
    show();
    raise();
    activateWindow();
    return true;
}

void TfrmCompareBoosters::loadCached(const QString &EquipmentCode)
{
    // With no code or no hook, the readings already held are left as they are.
    if (EquipmentCode.isEmpty() || !m_hooks.cached)
        return;
    const NetD &d = netD();
    const QString objects = m_hooks.cached(EquipmentCode);
    // operator[] creates the entry; clearing it drops stale readings, and an empty cache leaves an
    // empty map, which rebuild reports as "no readings yet".
    QMap<QString, Reading> &readings = m_readings[EquipmentCode];
    readings.clear();
    if (objects.isEmpty())
        return;
    // The cached text is resolved for the current model type, and its readings are stored by code,
    // so a later duplicate code overwrites an earlier one.
    for (const Reading &r : parameterset::readingsOf(ResolveCommPack(objects, m_type, d.catalogue), d.catalogue, m_type))
        readings.insert(r.code, r);
}

void TfrmCompareBoosters::readingsResolved(const QString &EquipmentCode, const TCommPackList &items)
{
    // Replies are ignored while the dialog is hidden and for boosters not picked in either list.
    if (!isVisible() || (EquipmentCode != code(cboFirst) && EquipmentCode != code(cboSecond)))
        return;
    const NetD &d = netD();
    // Readings are merged, not replaced: codes in the reply are added or overwritten, and the rest
    // stay from the cache.
    QMap<QString, Reading> &readings = m_readings[EquipmentCode];
    // The items were resolved for the selected booster's model; a booster of this model
    // is named and scaled the same way.
    for (const Reading &r : parameterset::readingsOf(items, d.catalogue, m_type))
        readings.insert(r.code, r);
    rebuild();
}

void TfrmCompareBoosters::rebuild()
{
    const QString a = code(cboFirst);
    const QString b = code(cboSecond);
    // QMap values come out in key order, so both lists reach compareBoosters sorted by parameter
    // code.
    const QList<Reading> first = m_readings.value(a).values();
    const QList<Reading> second = m_readings.value(b).values();
    m_model->setHeadings(heading(cboFirst), heading(cboSecond));
    const QList<parameterset::BoosterRow> rows = parameterset::compareBoosters(first, second);
    m_model->setRows(rows);
    QStringList missing;
    if (first.isEmpty())
        missing << heading(cboFirst);
    // When both lists pick the same booster, only the first is reported as missing.
    if (second.isEmpty() && b != a)
        missing << heading(cboSecond);
    // The same booster in both lists takes priority over missing readings, which in turn take
    // priority over the counts.
    if (a == b)
        lblStatus->setText(QStringLiteral("Choose two different boosters."));
    else if (!missing.isEmpty())
        lblStatus->setText(QStringLiteral("No readings yet of %1: press \"Query\".").arg(missing.join(QStringLiteral(" and "))));
    else
        lblStatus->setText(QStringLiteral("%1 parameters, %2 differ").arg(rows.size()).arg(m_model->differences()));
    // Export follows the rows the model shows after the filter, so a filter that hides every row
    // disables it.
    btnExport->setEnabled(m_model->rowCount() > 0);
}

void TfrmCompareBoosters::btnExportClick()
{
    const QString fileName =
        chooseSaveFile(this, QStringLiteral("Export Comparison"), {{QStringLiteral("CSV files"), QStringLiteral("csv")}},
                       QStringLiteral("compare-%1-%2.csv").arg(code(cboFirst), code(cboSecond)))
            .fileName;
    // An empty file name returns without writing anything.
    if (fileName.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file unchanged.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(parameterset::boostersCsv(m_model->shownRows(), heading(cboFirst), heading(cboSecond))) < 0
        || !file.commit())
        dialogs().error(this, QStringLiteral("The file \"%1\" could not be written: %2").arg(fileName, file.errorString()));
}
