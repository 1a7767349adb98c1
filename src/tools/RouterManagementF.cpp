/*
 * Runs a dialog that lists routers kept as text lines in a RouterStore, edits them in three boxes,
 * and tells the router page which host to open. Each action rereads the store, finds the selected
 * router's line by the name in its list text, changes the lines and writes them all back. A read
 * or write error is shown and stops the action. setEditing makes the list and Add usable only
 * while the boxes are not. Save, Modify and Cancel appear only during an add or a modify.
 */
#include "tools/RouterManagementF.h"

#include "core/Dialogs.h"
#include "protocol/routerfile.h"
#include "tools/RouterOperateF.h"
#include "tools/RouterStore.h"

#include <QAction>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using routerfile::Router;

// store and page are used without null checks throughout, so both must stay valid for the dialog's
// lifetime.
TfrmRouterManagement::TfrmRouterManagement(RouterStore *store, TfrmRouterOperate *page, QWidget *parent)
    : QDialog(parent), m_store(store), m_page(page)
{
    setObjectName(QStringLiteral("frmRouterManagement"));
    resize(560, 320);

    lstRouter = new QListWidget(this);
    lstRouter->setObjectName(QStringLiteral("lstRouter"));
    lstRouter->setUniformItemSizes(true);
    lstRouter->setStyleSheet(QStringLiteral("QListWidget::item { height: 18px; }"));
    lstRouter->setContextMenuPolicy(Qt::CustomContextMenu);
    btnAdd = new QPushButton(this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    lblName = new QLabel(this);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    lblHost = new QLabel(this);
    edtHost = new QLineEdit(this);
    edtHost->setObjectName(QStringLiteral("edtHost"));
    lblDescribe = new QLabel(this);
    edtDescribe = new QLineEdit(this);
    edtDescribe->setObjectName(QStringLiteral("edtDescribe"));
    btnSave = new QPushButton(this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnModify = new QPushButton(this);
    btnModify->setObjectName(QStringLiteral("btnModify"));
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter in a box must not press Save or Modify behind the user's back.
    for (QPushButton *b : {btnAdd, btnSave, btnModify, btnCancel})
        b->setAutoDefault(false);

    pmRouter = new QMenu(this);
    miSelectHost = pmRouter->addAction(QString());
    miSelectHost->setObjectName(QStringLiteral("miSelectHost"));
    miModify = pmRouter->addAction(QString());
    miModify->setObjectName(QStringLiteral("miModify"));
    miDelete = pmRouter->addAction(QString());
    miDelete->setObjectName(QStringLiteral("miDelete"));

    auto *left = new QVBoxLayout;
    left->addWidget(lstRouter, 1);
    left->addWidget(btnAdd);
    auto *right = new QGridLayout;
    right->addWidget(lblName, 0, 0);
    right->addWidget(edtName, 0, 1);
    right->addWidget(lblHost, 1, 0);
    right->addWidget(edtHost, 1, 1);
    right->addWidget(lblDescribe, 2, 0);
    right->addWidget(edtDescribe, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnModify);
    buttons->addWidget(btnCancel);
    right->addLayout(buttons, 3, 0, 1, 2);
    right->setRowStretch(4, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 2);
    layout->addLayout(right, 3);

    connect(lstRouter, &QListWidget::itemClicked, this, [this] { lstRouterClick(); });
    // Whatever moves the current row (arrow keys, a right click) refills the boxes, so
    // that Modify always starts from the router it will rewrite.
    connect(lstRouter, &QListWidget::currentRowChanged, this, [this](int row) {
        // The list is disabled while editing, so Save's setCurrentRow to the new row does not
        // reread the store before PropertyNormalShow re-enables it. Row -1, as after btnAddClick,
        // means there is no router.
        if (row >= 0 && lstRouter->isEnabled())
            lstRouterClick();
    });
    connect(lstRouter, &QListWidget::itemDoubleClicked, this, [this] { miSelectHostClick(); });
    connect(lstRouter, &QListWidget::customContextMenuRequested, this, &TfrmRouterManagement::showPopup);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmRouterManagement::btnAddClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmRouterManagement::btnSaveClick);
    connect(btnModify, &QPushButton::clicked, this, &TfrmRouterManagement::btnModifyClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmRouterManagement::btnCancelClick);
    connect(miSelectHost, &QAction::triggered, this, &TfrmRouterManagement::miSelectHostClick);
    connect(miModify, &QAction::triggered, this, &TfrmRouterManagement::miModifyClick);
    connect(miDelete, &QAction::triggered, this, &TfrmRouterManagement::miDeleteClick);

    RouterManagementWindowTextDisplay();
    PropertyNormalShow();
}

void TfrmRouterManagement::RouterManagementWindowTextDisplay()
{
    setWindowTitle(QStringLiteral("Router Configuration"));
    btnAdd->setText(QStringLiteral("Add"));
    lblName->setText(QStringLiteral("Name"));
    lblHost->setText(QStringLiteral("Host"));
    lblDescribe->setText(QStringLiteral("Describe"));
    btnSave->setText(QStringLiteral("Save"));
    btnModify->setText(QStringLiteral("Modify"));
    btnCancel->setText(QStringLiteral("Cancel"));
    miSelectHost->setText(QStringLiteral("Select Host"));
    miModify->setText(QStringLiteral("Modify"));
    miDelete->setText(QStringLiteral("Delete"));
}

void TfrmRouterManagement::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// readLines and writeLines wrap the store so that each failure shows the store's message; callers
// simply return on false.
bool TfrmRouterManagement::readLines(QStringList &lines)
{
    if (m_store->read(lines))
        return true;
    dialogs().error(this, m_store->error());
    return false;
}

bool TfrmRouterManagement::writeLines(const QStringList &lines)
{
    if (m_store->write(lines))
        return true;
    dialogs().error(this, m_store->error());
    return false;
}

void TfrmRouterManagement::FormShow()
{
    RouterManagementWindowTextDisplay();
    lstRouter->clear();
    clearBoxes();
    PropertyNormalShow();
    if (!m_store->exists())
        return;
    QStringList lines;
    if (!readLines(lines))
        return;
    // routers pairs each router's line index with its parsed entry, and the list rows are built in
    // that order; the index of the first pair is what fillBoxes needs.
    const auto routers = routerfile::routers(lines);
    for (const auto &entry : routers)
        lstRouter->addItem(routerfile::listText(entry.second));
    if (lstRouter->count() > 0) {
        lstRouter->setCurrentRow(0);
        fillBoxes(lines, routers.first().first);
    }
    // Lines that are not routers are only counted here. Every action writes back the full line
    // list it read, so those lines stay in the file.
    if (const int damaged = routerfile::damagedCount(lines); damaged > 0)
        dialogs().warning(this, QStringLiteral("%1 line(s) of \"%2\" are not router entries; they are kept as they are.")
                                    .arg(damaged).arg(QFileInfo(m_store->path()).fileName()));
}

void TfrmRouterManagement::lstRouterClick()
{
    QStringList lines;
    if (!readLines(lines))
        return;
    fillBoxes(lines, selectedLine(lines));
}

void TfrmRouterManagement::btnAddClick()
{
    // Clearing the current row makes selectedLine return -1, so Cancel after Add has no router to
    // refill the boxes from.
    clearBoxes();
    btnModify->hide();
    btnSave->show();
    btnCancel->show();
    lstRouter->setCurrentRow(-1);
    lstRouter->clearSelection();
    setEditing(true);
    edtName->setFocus();
}

// skipIndex is the line being rewritten, or -1 for a new router, so a modified router is not
// reported as a duplicate of itself.
bool TfrmRouterManagement::checkBoxes(const QStringList &lines, int skipIndex)
{
    // Blanks around a name would make two entries that look the same.
    edtName->setText(edtName->text().trimmed());
    if (edtName->text().isEmpty()) {
        dialogs().information(this, QStringLiteral("Please enter name."));
        edtName->setFocus();
        return false;
    }
    if (edtHost->text().isEmpty()) {
        dialogs().information(this, QStringLiteral("Please enter host."));
        edtHost->setFocus();
        return false;
    }
    // The separators would cut the line in the wrong places when it is read back.
    for (QLineEdit *box : {edtName, edtHost, edtDescribe}) {
        const QString t = box->text();
        if (t.contains(routerfile::NameSeparator) || t.contains(routerfile::HostSeparator)
            || t.contains(u'\n') || t.contains(u'\r')) {
            dialogs().information(this, QStringLiteral("The text may not contain \"#@*&\" or \"#@*%\"."));
            box->setFocus();
            return false;
        }
    }
    // The list marks the current router with it; a name holding it could not be found again.
    if (edtName->text().contains(routerfile::CurrentMark)) {
        dialogs().information(this, QStringLiteral("The name may not contain \"%1\".").arg(routerfile::CurrentMark));
        edtName->setFocus();
        return false;
    }
    switch (routerfile::findDuplicate(lines, edtName->text(), edtHost->text(), skipIndex)) {
    case routerfile::Duplicate::Name:
        dialogs().error(this, QStringLiteral("Exist same name."));
        edtName->setFocus();
        return false;
    case routerfile::Duplicate::Host:
        dialogs().error(this, QStringLiteral("Exist same host."));
        edtHost->setFocus();
        return false;
    case routerfile::Duplicate::None:
        break;
    }
    return true;
}

void TfrmRouterManagement::btnSaveClick()
{
    QStringList lines;
    // The store is read before the checks, so duplicates are tested against the file as it is now,
    // not against the list on screen.
    if (!readLines(lines) || !checkBoxes(lines, -1))
        return;
    Router router;
    router.name = edtName->text();
    router.host = edtHost->text();
    router.describe = edtDescribe->text();
    // The new router becomes the last line of the file, and the list gets a matching last row
    // below.
    lines.append(routerfile::formatLine(router));
    if (!writeLines(lines))
        return;
    dialogs().information(this, QStringLiteral("Save successfully."));
    lstRouter->addItem(router.name);
    lstRouter->setCurrentRow(lstRouter->count() - 1);
    PropertyNormalShow();
}

void TfrmRouterManagement::miModifyClick()
{
    btnSave->hide();
    btnModify->show();
    btnCancel->show();
    setEditing(true);
    edtName->setFocus();
}

void TfrmRouterManagement::btnModifyClick()
{
    QStringList lines;
    if (!readLines(lines))
        return;
    // The line is found again by name in the freshly read file, so a router removed from the file
    // since the list was filled is reported instead of overwritten.
    const int index = selectedLine(lines);
    Router router;
    // Parsing the old line keeps its other fields, such as the current flag; only name, host and
    // describe are overwritten below.
    if (index < 0 || !routerfile::parseLine(lines.at(index), router)) {
        dialogs().error(this, QStringLiteral("The router is no longer in the list."));
        return;
    }
    if (!checkBoxes(lines, index))
        return;
    router.name = edtName->text();
    router.host = edtHost->text();
    router.describe = edtDescribe->text();
    lines[index] = routerfile::formatLine(router);
    if (!writeLines(lines))
        return;
    dialogs().information(this, QStringLiteral("Modify successfully."));
    if (QListWidgetItem *item = lstRouter->currentItem())
        item->setText(routerfile::listText(router));
    // Only the current router is open on the page, so only editing it reopens the page.
    if (router.current) {
        m_page->navigate(router.host);
        m_page->setRouterInfo(routerfile::infoLine(router));
    }
    PropertyNormalShow();
    accept();
}

void TfrmRouterManagement::btnCancelClick()
{
    clearBoxes();
    if (lstRouter->currentItem()) {
        QStringList lines;
        // This calls the store directly instead of readLines, so a failed read on Cancel shows no
        // error and leaves the boxes empty.
        if (m_store->read(lines))
            fillBoxes(lines, selectedLine(lines));
    }
    PropertyNormalShow();
}

void TfrmRouterManagement::miDeleteClick()
{
    if (!lstRouter->currentItem())
        return;
    if (!dialogs().confirm(this, QStringLiteral("Delete Router?")))
        return;
    QStringList lines;
    if (!readLines(lines))
        return;
    const int index = selectedLine(lines);
    if (index < 0) {
        dialogs().error(this, QStringLiteral("The router is no longer in the list."));
        return;
    }
    // removeRouter returns the line index of the router now current, or a negative value when
    // there is none; the page follows it below.
    const int newCurrent = routerfile::removeRouter(lines, index);
    if (!writeLines(lines))
        return;
    // The list row is removed only after the file is written, so a failed write leaves the list
    // and the file in step.
    delete lstRouter->takeItem(lstRouter->currentRow());
    dialogs().information(this, QStringLiteral("Delete successfully."));
    if (lstRouter->count() == 0) {
        clearBoxes();
        // With no routers left, the page goes blank and its info line is emptied.
        m_page->navigate(QStringLiteral("about:blank"));
        m_page->setRouterInfo(QString());
        return;
    }
    lstRouter->setCurrentRow(0);
    const auto routers = routerfile::routers(lines);
    // The boxes show the first router in the file, matching the row 0 selected above.
    fillBoxes(lines, routers.isEmpty() ? -1 : routers.first().first);
    Router current;
    if (newCurrent >= 0 && routerfile::parseLine(lines.at(newCurrent), current)) {
        lstRouter->item(0)->setText(routerfile::listText(current));
        m_page->navigate(current.host);
        m_page->setRouterInfo(routerfile::infoLine(current));
    }
}

void TfrmRouterManagement::miSelectHostClick()
{
    if (!lstRouter->currentItem())
        return;
    QStringList lines;
    if (!readLines(lines))
        return;
    // entryName recovers the stored name from the list text, which may carry the current mark.
    const QString name = routerfile::entryName(lstRouter->currentItem()->text());
    // Only the lines in memory change here. Nothing takes effect until writeLines succeeds, and a
    // failed write leaves the page as it was.
    routerfile::selectCurrent(lines, name);
    if (!writeLines(lines))
        return;
    Router router;
    const int index = routerfile::findByName(lines, name);
    if (index >= 0 && routerfile::parseLine(lines.at(index), router)) {
        m_page->navigate(router.host);
        m_page->setRouterInfo(routerfile::infoLine(router));
    }
    const auto routers = routerfile::routers(lines);
    // Every row is relabelled because moving the current mark changes the text of both the old and
    // the new current router. Bounding by both counts keeps a list and a file of different lengths
    // from being indexed past either.
    for (int row = 0; row < lstRouter->count() && row < routers.size(); ++row)
        lstRouter->item(row)->setText(routerfile::listText(routers.at(row).second));
    accept();
}

// The resting state: no edit buttons, the list and Add usable, the boxes disabled.
void TfrmRouterManagement::PropertyNormalShow()
{
    btnSave->hide();
    btnModify->hide();
    btnCancel->hide();
    setEditing(false);
}

void TfrmRouterManagement::setEditing(bool editing)
{
    // Disabling the list during an edit keeps the selection, which Modify uses to find its line,
    // from moving.
    lstRouter->setEnabled(!editing);
    btnAdd->setEnabled(!editing);
    for (QLineEdit *box : {edtName, edtHost, edtDescribe})
        box->setEnabled(editing);
}

void TfrmRouterManagement::fillBoxes(const QStringList &lines, int index)
{
    Router router;
    // An out-of-range or unparsable line leaves the boxes as they were, so callers that need them
    // empty clear them first.
    if (index < 0 || index >= lines.size() || !routerfile::parseLine(lines.at(index), router))
        return;
    edtName->setText(router.name);
    edtHost->setText(router.host);
    edtDescribe->setText(router.describe);
}

void TfrmRouterManagement::clearBoxes()
{
    edtName->clear();
    edtHost->clear();
    edtDescribe->clear();
}

int TfrmRouterManagement::selectedLine(const QStringList &lines) const
{
    const QListWidgetItem *item = lstRouter->currentItem();
    // No current row gives -1, which every caller treats as no router.
    return item ? routerfile::findByName(lines, routerfile::entryName(item->text())) : -1;
}

void TfrmRouterManagement::showPopup(const QPoint &at)
{
    // The menu appears only over a current row that is also selected, so a right click after Add's
    // clearSelection shows nothing.
    const bool selected = lstRouter->currentItem() && lstRouter->currentItem()->isSelected();
    for (QAction *a : {miSelectHost, miModify, miDelete})
        a->setVisible(selected);
    if (selected)
        pmRouter->popup(lstRouter->viewport()->mapToGlobal(at));
}
