/*
 * Recursive walkers over a model panel's widget tree, each built from the same three helpers:
 * childWidgets lists a container's direct widget children, classify picks the branch, and pagesOf
 * decides which tab pages to enter. The value display first indexes the reply by parameter code
 * and then writes each matched control. Clearing undoes that display, including containers it hid,
 * which both sides mark through the kHiddenForError dynamic property. The query and set walkers
 * append objects built by objectHead to a caller's string. The rest flash alarm shapes, toggle
 * offset sub-panels and band rows, and split a grid panel between its grid and its button area.
 */
#include "panels/PanelWalkers.h"

#include "core/Dialogs.h"
#include "panels/HideableTabs.h"
#include "panels/PanelComboBox.h"
#include "panels/PanelControls.h"
#include "panels/PanelLog.h"
#include "panels/PanelShape.h"
#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/valueconv.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>

#include <algorithm>

using namespace panelcontrols;

namespace {

// Dynamic property of a container the value display hid for a device error.
constexpr char kHiddenForError[] = "hiddenForError";

// Container is the fallback for any widget no earlier cast matches, so every walker recurses into
// it.
enum class Node { Edit, Pick, Check, Label, Shape, OtherControl, TabSet, Container };

Node classify(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w))
        return Node::Edit;
    if (qobject_cast<const QComboBox *>(w))
        return Node::Pick;
    if (qobject_cast<const QCheckBox *>(w))
        return Node::Check;
    if (qobject_cast<const QLabel *>(w))
        return Node::Label;
    if (qobject_cast<const PanelShape *>(w))
        return Node::Shape;
    if (qobject_cast<const QTabWidget *>(w))
        return Node::TabSet;
    // Tested after the check box, because QCheckBox derives from QAbstractButton and would
    // otherwise be classed here.
    if (qobject_cast<const QAbstractButton *>(w))
        return Node::OtherControl;
    return Node::Container;
}

// The controls a container holds, in child order; a scroll box holds those of its
// scrolled widget.
QList<QWidget *> childWidgets(QWidget *container)
{
    QWidget *host = container;
    if (auto *sa = qobject_cast<QScrollArea *>(container))
        host = sa->widget();
    QList<QWidget *> out;
    // A scroll area with no widget set yet yields an empty list.
    if (!host)
        return out;
    const QObjectList &children = host->children();
    out.reserve(children.size());
    // children() also holds non-widget objects such as layouts; only widgets are kept, in child
    // order.
    for (QObject *o : children)
        if (o->isWidgetType())
            out.append(static_cast<QWidget *>(o));
    return out;
}

// All is every page, VisibleTabs skips pages whose tab is hidden, and Active is only the current
// page.
enum class Pages { All, VisibleTabs, Active };

// Which pages of a tab set a walker goes through: the hideable kind always by `hideable`,
// the standard kind by `standard`.
QList<QWidget *> pagesOf(QTabWidget *tabs, Pages hideable, Pages standard)
{
    // For example, clearing with CurrentTab passes All for hideable sets and Active for standard
    // ones, so a hideable set is cleared on every page while a standard one is cleared only on its
    // current page.
    const Pages mode = qobject_cast<HideableTabs *>(tabs) ? hideable : standard;
    QList<QWidget *> out;
    if (mode == Pages::Active) {
        // A tab set with no pages has no current widget and gives an empty list.
        if (QWidget *w = tabs->currentWidget())
            out.append(w);
        return out;
    }
    for (int i = 0; i < tabs->count(); ++i)
        if (mode == Pages::All || tabs->isTabVisible(i))
            out.append(tabs->widget(i));
    return out;
}

// Characters 3 to 6, the code after the three-letter prefix; for example, "edt0102" gives "0102".
// A shorter name gives fewer characters, which is why some callers require at least seven.
QString codeOf(const QString &name)
{
    return name.mid(3, 4);
}

// Levels 0, 1 and 2 give green, red and yellow. Any other level sets known to false, and the
// caller then leaves the shape's colours unchanged.
QColor alertColour(quint8 level, bool &known)
{
    known = true;
    switch (level) {
    case 0: return kGreen;
    case 1: return kRed;
    case 2: return kYellow;
    default: known = false; return QColor();
    }
}

// ---- Value display ----

struct ValueShow
{
    // Held by reference, so a ValueShow must not outlive the list and string given to
    // WindowValueShow.
    const TCommPackList &lst;
    const QString &CodeHidePanel;
    QHash<QString, int> first; // ParamCode -> index of its first item

    // Dispatches on the name prefix, not on the widget's class. A control whose class does not
    // match its prefix receives no value but still gets the colour and tooltip.
    void show(QWidget *w, const TCommPackInfo &item)
    {
        const QString name = w->objectName();
        const QStringView prefix = QStringView(name).left(3);
        const QString v = item.DestContent.trimmed();
        const bool error = !item.ErrorHint.isEmpty();
        if (prefix == u"edt" || prefix == u"cbo" || prefix == u"lbl" || prefix == u"chk") {
            if (prefix == u"edt") {
                if (auto *e = qobject_cast<QLineEdit *>(w))
                    e->setText(v);
            } else if (prefix == u"cbo") {
                if (auto *c = qobject_cast<PanelComboBox *>(w))
                    c->setText(v);
                else if (auto *c2 = qobject_cast<QComboBox *>(w))
                    c2->setEditText(v);
            } else if (prefix == u"lbl") {
                if (auto *l = qobject_cast<QLabel *>(w))
                    l->setText(v);
            } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
                // Only exactly "1" after trimming checks the box; anything else unchecks it.
                c->setChecked(v == QLatin1String("1"));
            }
            // An empty ErrorHint restores the normal colour and clears the tooltip, so a good
            // reply undoes an earlier error.
            if (error)
                setFontColour(w, kRed);
            else
                setWindowTextColour(w);
            w->setToolTip(item.ErrorHint);
        } else if (prefix == u"shp") {
            auto *s = qobject_cast<PanelShape *>(w);
            // Shapes with tag 3 or more are not touched at all, not even their visibility.
            if (!s || tag(s) >= 3)
                return;
            // Clearing hides every shape, which is why walk still visits hidden shapes.
            s->show();
            bool known = false;
            const QColor c = alertColour(item.AlertLevel, known);
            if (known) {
                s->setFillColour(c);
                s->setOutlineColour(c);
            }
        }
    }

    void walk(QWidget *container)
    {
        for (QWidget *w : childWidgets(container)) {
            if (tag(w) == 0)
                continue;
            const Node kind = classify(w);
            if (w->isHidden() && kind != Node::Shape)
                continue;
            switch (kind) {
            case Node::TabSet:
                // Both tab kinds use only visible tabs, so pages whose tab is hidden receive no
                // values.
                for (QWidget *page : pagesOf(static_cast<QTabWidget *>(w), Pages::VisibleTabs, Pages::VisibleTabs))
                    walk(page);
                break;
            case Node::Container: {
                const QString name = w->objectName();
                // contains() is a substring test on the whole CodeHidePanel string. The hidden
                // container is still walked, so its controls get values.
                if (!CodeHidePanel.isEmpty() && !name.isEmpty() && CodeHidePanel.contains(name)) {
                    w->hide();
                    // Marked, so that clearing for the next booster or query shows it again.
                    w->setProperty(kHiddenForError, true);
                }
                walk(w);
                break;
            }
            default: {
                const QString name = w->objectName();
                // A name shorter than prefix plus four-character code cannot carry a code.
                if (name.size() < 7)
                    break;
                // The hash lookup avoids scanning the reply list for every control.
                const auto it = first.constFind(codeOf(name));
                if (it != first.constEnd())
                    show(w, lst.at(*it));
                break;
            }
            }
        }
    }
};

// ---- Clearing ----

void clearWalk(QWidget *container, bool CurrentTab)
{
    for (QWidget *w : childWidgets(container)) {
        if (tag(w) == 0)
            continue;
        // A container hidden because the last booster answered its code with an error
        // belongs to that answer only.
        if (w->isHidden() && w->property(kHiddenForError).toBool()) {
            w->setProperty(kHiddenForError, QVariant());
            w->show();
        }
        // Checked after the un-hide above, so a container restored there is cleared in the same
        // pass; any other hidden widget is skipped.
        if (w->isHidden())
            continue;
        switch (classify(w)) {
        case Node::TabSet:
            // Hideable sets are cleared on all pages; standard sets only on the active page when
            // CurrentTab is true.
            for (QWidget *page : pagesOf(static_cast<QTabWidget *>(w), Pages::All,
                                         CurrentTab ? Pages::Active : Pages::All))
                clearWalk(page, CurrentTab);
            break;
        case Node::Container: clearWalk(w, CurrentTab); break;
        case Node::Label:
            static_cast<QLabel *>(w)->clear();
            setWindowTextColour(w);
            break;
        case Node::Edit:
            static_cast<QLineEdit *>(w)->clear();
            setWindowTextColour(w);
            break;
        case Node::Pick:
            if (auto *c = qobject_cast<PanelComboBox *>(w))
                c->setText(QString());
            else
                static_cast<QComboBox *>(w)->setEditText(QString());
            setWindowTextColour(w);
            break;
        case Node::Shape: {
            auto *s = static_cast<PanelShape *>(w);
            // White fill also keeps flashWalk from toggling the shape until a new alert colour is
            // set.
            s->hide();
            s->setFillColour(kWhite);
            break;
        }
        case Node::Check:
            static_cast<QCheckBox *>(w)->setChecked(false);
            setWindowTextColour(w);
            break;
        // Other buttons hold no value and are left as they are.
        case Node::OtherControl: break;
        }
    }
}

// ---- Query and set objects ----

// Length byte and code as an object starts: Len digits, low byte, high byte.
bool objectHead(const TParameterRecord &rec, const QString &code, QString &s, int &valueBytes)
{
    bool ok = false;
    // Len is parsed as hex. For example, Len "05" and code "0102" append "050201" (code bytes
    // swapped) and give valueBytes = 5 - 3 = 2.
    const int L = rec.Len.toInt(&ok, 16);
    // On failure nothing is appended and false is returned, so callers skip the control.
    if (!ok || code.size() != 4) {
        qCWarning(lcPanels) << "parameter" << code << "has an unreadable length" << rec.Len;
        return false;
    }
    // Clamped so a length below 3 gives an empty value rather than a negative count.
    valueBytes = qMax(0, L - 3);
    s += rec.Len;
    s += QStringView(code).mid(2, 2);
    s += QStringView(code).left(2);
    return true;
}

void queryWalk(QWidget *container, QString &s, const Catalogue &catalogue)
{
    // 110 zero characters pad at most 55 value bytes; a longer parameter is still padded with only
    // 55.
    static const QString zeros(110, QLatin1Char('0'));
    for (QWidget *w : childWidgets(container)) {
        if (tag(w) == 0 || w->isHidden())
            continue;
        const Node kind = classify(w);
        if (kind == Node::TabSet) {
            // Hideable sets contribute all their pages, standard sets only the active page.
            for (QWidget *page : pagesOf(static_cast<QTabWidget *>(w), Pages::All, Pages::Active))
                queryWalk(page, s, catalogue);
            continue;
        }
        if (kind == Node::Container) {
            queryWalk(w, s, catalogue);
            continue;
        }
        const QString name = w->objectName();
        if (kind == Node::Shape || name.size() == 9)
            continue;
        const QString code = codeOf(name);
        // Codes the catalogue lacks are skipped silently; objectHead warns only about an
        // unreadable length.
        const TParameterRecord *rec = catalogue.findParam(code);
        if (!rec)
            continue;
        int valueBytes = 0;
        if (objectHead(*rec, code, s, valueBytes))
            s += QStringView(zeros).left(2 * qMin(valueBytes, 55));
    }
}

// Returns false as soon as any nested walk does, leaving in s the objects already appended;
// conversion failures leave by exception instead.
bool setWalk(QWidget *container, QString &s, const Catalogue &catalogue, quint8 type)
{
    for (QWidget *w : childWidgets(container)) {
        if (tag(w) == 0 || w->isHidden())
            continue;
        const Node kind = classify(w);
        if (kind == Node::TabSet) {
            for (QWidget *page : pagesOf(static_cast<QTabWidget *>(w), Pages::All, Pages::Active))
                if (!setWalk(page, s, catalogue, type))
                    return false;
            continue;
        }
        if (kind == Node::Container) {
            if (!setWalk(w, s, catalogue, type))
                return false;
            continue;
        }
        const QString code = codeOf(w->objectName());
        QString value;
        try {
            if (kind == Node::Edit) {
                auto *e = static_cast<QLineEdit *>(w);
                if (e->text().isEmpty() || !isChanged(e))
                    continue;
                QString hint;
                // A true result means the text breaks the hint for this equipment type. The edit
                // box gets the focus, and an empty hint ends the walk without a message.
                if (Catalogue::AnalysisParameterHint(catalogue.lstParameterHint1, code, type, hint, e->text())) {
                    e->setFocus();
                    if (!hint.isEmpty())
                        dialogs().message(e->window(), Dialogs::Kind::Information, hint, QString());
                    return false;
                }
                value = e->text();
            } else if (kind == Node::Pick) {
                auto *c = static_cast<QComboBox *>(w);
                if (c->currentText().isEmpty() || !isChanged(c))
                    continue;
                value = c->currentText();
            } else if (kind == Node::Check) {
                if (!isChanged(w))
                    continue;
                // A check box always yields "1" or "0", so it is never skipped for an empty value.
                value = static_cast<QCheckBox *>(w)->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
            } else {
                continue;
            }
            const TParameterRecord *rec = catalogue.findParam(code);
            if (value.isEmpty() || !rec)
                continue;
            QString object;
            int valueBytes = 0;
            // The header goes into a separate string first, so nothing reaches s unless the
            // encoded value also has the right length.
            if (!objectHead(*rec, code, object, valueBytes))
                continue;
            bool ok = false;
            // ParamType is read as hex; an unreadable type reaches the conversion as -1.
            const int dataType = rec->ParamType.trimmed().toInt(&ok, 16);
            const QString encoded =
                FromNormalToASC(code, value, ok ? dataType : -1, valueBytes, rec->ParamUnit, catalogue);
            // An object whose value does not fill its length would shift every object
            // after it on the device's side.
            if (encoded.size() != 2 * valueBytes)
                throw ConversionError(QStringLiteral("'%1' cannot be set as parameter %2").arg(value, code));
            s += object;
            s += encoded;
        } catch (const ConversionError &) {
            // Objects appended for earlier controls stay in s when this rethrows.
            w->setFocus();
            throw;
        }
    }
    return true;
}

// ---- Parameter controls ----

void controlsWalk(QWidget *container, Pages standard, QList<QWidget *> &out)
{
    for (QWidget *w : childWidgets(container)) {
        if (tag(w) == 0 || w->isHidden())
            continue;
        const Node kind = classify(w);
        if (kind == Node::TabSet) {
            for (QWidget *page : pagesOf(static_cast<QTabWidget *>(w), Pages::VisibleTabs, standard))
                controlsWalk(page, standard, out);
        } else if (kind == Node::Container) {
            controlsWalk(w, standard, out);
        } else if (kind == Node::Edit || kind == Node::Pick || kind == Node::Check || kind == Node::Label) {
            // Seven characters are the prefix plus the four-character code; shorter names carry no
            // full code.
            if (w->objectName().size() >= 7)
                out.append(w);
        }
    }
}

// ---- Flashing ----

void flashWalk(QWidget *container, bool visible)
{
    // Unlike the other walkers it enters hidden containers and hidden shapes, since the flash
    // hides shapes itself and must show them again.
    for (QWidget *w : childWidgets(container)) {
        if (tag(w) == 0)
            continue;
        switch (classify(w)) {
        case Node::TabSet:
            for (QWidget *page : pagesOf(static_cast<QTabWidget *>(w), Pages::All, Pages::Active))
                flashWalk(page, visible);
            break;
        case Node::Container: flashWalk(w, visible); break;
        case Node::Shape: {
            auto *s = static_cast<PanelShape *>(w);
            // Green and white shapes keep their visibility; white is the fill of a cleared shape.
            if (s->fillColour() == kRed || s->fillColour() == kYellow)
                s->setVisible(visible);
            break;
        }
        default: break;
        }
    }
}

QWidget *directChild(QWidget *parent, const QString &name)
{
    return parent->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
}

// For example, band strip "pn3" toggles its child "pn32". Unnamed widgets are skipped.
void toggleOffset(QWidget *panel)
{
    if (panel->objectName().isEmpty())
        return;
    if (QWidget *sub = directChild(panel, panel->objectName() + QLatin1Char('2'))) {
        sub->setVisible(sub->isHidden());
        panel->updateGeometry();
    }
}

} // namespace

void WindowValueShow(QWidget *WinControl, const TCommPackList &lst, const QString &CodeHidePanel)
{
    // An empty reply changes nothing, not even the hiding of error containers.
    if (!WinControl || lst.isEmpty())
        return;
    ValueShow v{lst, CodeHidePanel, {}};
    v.first.reserve(lst.size());
    // Only the first item of each ParamCode is indexed, so later duplicates in the reply are
    // ignored.
    for (int i = 0; i < lst.size(); ++i)
        if (!v.first.contains(lst.at(i).ParamCode))
            v.first.insert(lst.at(i).ParamCode, i);
    v.walk(WinControl);
}

void UsualTextClear(QWidget *WinControl, bool CurrentTab)
{
    if (WinControl)
        clearWalk(WinControl, CurrentTab);
}

void EParameterSum(QWidget *WinControlOperate, QString &s, const Catalogue &catalogue)
{
    if (WinControlOperate)
        queryWalk(WinControlOperate, s, catalogue);
}

bool BParameterSum(QWidget *WinControlOperate, QString &s, const Catalogue &catalogue, quint8 EquipmentType)
{
    // A null panel counts as success with nothing appended.
    return !WinControlOperate || setWalk(WinControlOperate, s, catalogue, EquipmentType);
}

void ClickToShowOffset(QWidget *pn)
{
    if (!pn)
        return;
    // Direct children are toggled themselves. Inside a scroll area, each row is toggled instead,
    // and the content then recomputes its size.
    for (QWidget *w : childWidgets(pn)) {
        if (auto *sa = qobject_cast<QScrollArea *>(w)) {
            for (QWidget *row : childWidgets(sa))
                toggleOffset(row);
            if (sa->widget())
                sa->widget()->updateGeometry();
        } else {
            toggleOffset(w);
        }
    }
}

void ChkToShowBand(QWidget *pn, QCheckBox *chk)
{
    if (!pn || !chk)
        return;
    // findChild searches recursively, so this is the first scroll area anywhere under pn.
    QScrollArea *sb = pn->findChild<QScrollArea *>();
    if (!sb || !sb->widget())
        return;
    QWidget *content = sb->widget();
    const int band = tag(chk);
    QList<QWidget *> rows = childWidgets(sb);
    for (QWidget *row : rows)
        if (tag(row) == band)
            row->setVisible(chk->isChecked());
    // Stack the rows in band order.
    std::stable_sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return tag(a) < tag(b); });
    // Each row is removed and reinserted at its sorted index, so a trailing stretch in the layout
    // stays after all rows. stable_sort keeps child order among rows with the same tag.
    if (auto *box = qobject_cast<QBoxLayout *>(content->layout())) {
        for (int i = 0; i < rows.size(); ++i) {
            box->removeWidget(rows.at(i));
            box->insertWidget(i, rows.at(i));
        }
    }
    content->updateGeometry();
    // For TGridPanelForm, pn is pnGrid, whose parent pnParam1 is the panel pnAlignSize arranges.
    if (pn->parentWidget())
        pnAlignSize(pn->parentWidget());
}

void pnAlignSize(QWidget *pn)
{
    if (!pn)
        return;
    QWidget *grid = directChild(pn, QStringLiteral("pnGrid"));
    QWidget *buttons = directChild(pn, QStringLiteral("pnQuerySet"));
    if (!grid || !buttons)
        return;
    auto *sb = grid->findChild<QScrollArea *>(QStringLiteral("sbGrid"));
    // For example, two visible rows of 34 give a = 118. A 300-high panel then puts the grid at
    // 0–118 and the buttons in the remaining 182.
    int a = 50;
    if (sb)
        for (QWidget *row : childWidgets(sb))
            if (!row->isHidden())
                a += row->height();
    const int w = pn->width();
    const int h = pn->height();
    // Otherwise, for example with h = 150 and a = 118, the buttons take the bottom 70 and the grid
    // the top 80.
    if (h >= a + 70) {
        grid->setGeometry(0, 0, w, a);
        buttons->setGeometry(0, a, w, h - a);
    } else {
        buttons->setGeometry(0, h - 70, w, 70);
        grid->setGeometry(0, 0, w, h - 70);
    }
}

void AlarmFlashSum(QWidget *WinControl, bool visible)
{
    if (WinControl)
        flashWalk(WinControl, visible);
}

QList<QWidget *> ParameterControls(QWidget *WinControl, bool activeTabOnly)
{
    QList<QWidget *> out;
    if (WinControl)
        controlsWalk(WinControl, activeTabOnly ? Pages::Active : Pages::VisibleTabs, out);
    return out;
}
