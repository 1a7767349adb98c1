/*
 * Finds parameter controls of the visible model panel by code or name and overlays a SearchMark
 * frame on each hit. search() rebuilds matches and marks from scratch; step() moves the current
 * match, redoing the search first if a different panel is now visible, and reveals the control
 * through its tab pages and scroll areas. The object filters both the find box (Enter, Escape) and
 * each matched control (resize, to keep its mark sized), and clearMarks removes those filters and
 * marks together.
 */
#include "panels/PanelSearch.h"

#include "core/NetD.h"
#include "panels/PanelHost.h"
#include "panels/PanelWalkers.h"
#include "protocol/catalogue.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

namespace {

// A frame drawn over a matching control; it follows the control's size and lets the
// mouse through.
class SearchMark : public QWidget
{
public:
    explicit SearchMark(QWidget *control)
        : QWidget(control)
    {
        // This fixed object name is how markOf finds the overlay among the control's children.
        setObjectName(QStringLiteral("searchMark"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(control->rect());
        show();
        raise();
    }
    void setCurrent(bool current)
    {
        m_current = current;
        update();
    }
    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor colour = m_current ? QColor(230, 80, 0) : QColor(255, 170, 0);
        p.setPen(QPen(colour, m_current ? 3 : 2));
        if (m_current)
            p.fillRect(rect(), QColor(255, 140, 0, 40));
        // Inset by one pixel so the pen stays inside the control's rect.
        p.drawRect(rect().adjusted(1, 1, -2, -2));
    }

private:
    bool m_current = false;
};

SearchMark *markOf(QWidget *control)
{
    // Direct children only, so marks on nested controls are not picked up.
    return control ? control->findChild<SearchMark *>(QStringLiteral("searchMark"), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

} // namespace

bool panelSearchMatches(const QString &controlName, const QString &parameterName, const QString &text)
{
    const QString t = text.trimmed();
    // Names shorter than seven characters have no code to compare and never match.
    if (t.isEmpty() || controlName.size() < 7)
        return false;
    // The code is mid(3, 4); e.g. "edt0301Gain" matches text "03" on its code "0301", but text
    // "gain" only if the parameter name holds it.
    return controlName.mid(3, 4).contains(t, Qt::CaseInsensitive) || parameterName.contains(t, Qt::CaseInsensitive);
}

PanelSearch::PanelSearch(PanelHost *panels, QWidget *area, QWidget *focusScope, QObject *parent)
    : QObject(parent)
    , m_panels(panels)
    , m_area(area)
    , m_focusScope(focusScope)
{
    pnPanelSearch = new QFrame(area);
    pnPanelSearch->setObjectName(QStringLiteral("pnPanelSearch"));
    pnPanelSearch->setFrameShape(QFrame::StyledPanel);
    pnPanelSearch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(pnPanelSearch);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(new QLabel(QStringLiteral("Find:"), pnPanelSearch));
    edtPanelSearch = new QLineEdit(pnPanelSearch);
    edtPanelSearch->setObjectName(QStringLiteral("edtPanelSearch"));
    edtPanelSearch->setPlaceholderText(QStringLiteral("Parameter name or code"));
    edtPanelSearch->setClearButtonEnabled(true);
    edtPanelSearch->setMinimumWidth(220);
    row->addWidget(edtPanelSearch);
    lblSearchCount = new QLabel(pnPanelSearch);
    lblSearchCount->setObjectName(QStringLiteral("lblSearchCount"));
    lblSearchCount->setMinimumWidth(90);
    row->addWidget(lblSearchCount);
    row->addStretch(1);
    btnSearchClose = new QToolButton(pnPanelSearch);
    btnSearchClose->setObjectName(QStringLiteral("btnSearchClose"));
    btnSearchClose->setText(QStringLiteral("X"));
    btnSearchClose->setToolTip(QStringLiteral("Close (Esc)"));
    row->addWidget(btnSearchClose);
    // Goes first in the area's box layout; with any other layout kind it stays unplaced.
    if (auto *box = qobject_cast<QBoxLayout *>(area->layout()))
        box->insertWidget(0, pnPanelSearch);
    pnPanelSearch->hide();

    // WidgetWithChildrenShortcut limits Ctrl+F to focus inside focusScope, leaving other Ctrl+F
    // handlers alone.
    auto *find = new QShortcut(QKeySequence::Find, focusScope, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &PanelSearch::open);
    // Each keystroke reruns the whole search.
    connect(edtPanelSearch, &QLineEdit::textChanged, this, &PanelSearch::search);
    connect(btnSearchClose, &QToolButton::clicked, this, &PanelSearch::close);
    edtPanelSearch->installEventFilter(this);
}

PanelSearch::~PanelSearch()
{
    // Marks live as children of other widgets and their filters point at this object, so both go
    // before it does.
    clearMarks();
}

void PanelSearch::open()
{
    pnPanelSearch->show();
    edtPanelSearch->setFocus(Qt::ShortcutFocusReason);
    edtPanelSearch->selectAll();
    // The shown panel may have changed since the bar was last open.
    search();
}

void PanelSearch::close()
{
    clearMarks();
    m_matches.clear();
    m_current = -1;
    pnPanelSearch->hide();
    if (m_focusScope)
        m_focusScope->setFocus();
}

void PanelSearch::next()
{
    step(1);
}

void PanelSearch::previous()
{
    step(-1);
}

bool PanelSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtPanelSearch && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter steps forward, Shift+Enter back; the key is consumed so the line edit does not
            // handle it.
            step(key->modifiers() & Qt::ShiftModifier ? -1 : 1);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    } else if (event->type() == QEvent::Resize) {
        if (auto *mark = markOf(qobject_cast<QWidget *>(watched)))
            mark->setGeometry(static_cast<QWidget *>(watched)->rect());
    }
    return QObject::eventFilter(watched, event);
}

void PanelSearch::clearMarks()
{
    for (const QPointer<QWidget> &control : std::as_const(m_matches))
        if (control)
            control->removeEventFilter(this);
    // Deleting through QPointer skips marks already gone with their controls.
    for (const QPointer<QWidget> &mark : std::as_const(m_marks))
        delete mark.data();
    m_marks.clear();
}

void PanelSearch::search()
{
    clearMarks();
    // Cleared only after clearMarks, which walks the matches to remove their filters.
    m_matches.clear();
    m_current = -1;
    const QString text = edtPanelSearch->text();
    const int shown = m_panels ? m_panels->visibleIndex() : -1;
    // Remembered even with empty text, so step() re-searches only when the visible panel changes.
    m_searched = shown;
    if (shown >= 0 && !text.trimmed().isEmpty()) {
        const NetD &d = netD();
        // With no model for the type every parameter name is empty and only codes can match;
        // params are looked up by the name's code, mid(3, 4).
        const auto model = d.catalogue.modelParams(d.OperateEquipmentType);
        for (QWidget *w : ParameterControls(m_panels->pnParam1(shown), false)) {
            const QString name = w->objectName();
            const TModelParam *param = model ? model->find(name.mid(3, 4)) : nullptr;
            if (!panelSearchMatches(name, param ? param->Name : QString(), text))
                continue;
            m_matches.append(w);
            m_marks.append(new SearchMark(w));
            w->installEventFilter(this);
        }
    }
    updateCount();
}

void PanelSearch::step(int delta)
{
    // Another booster's panel came up since: its controls are the ones to find.
    if (m_panels && m_panels->visibleIndex() != m_searched)
        search();
    // Controls may have gone with the panel they belonged to.
    for (qsizetype i = m_matches.size() - 1; i >= 0; --i)
        if (!m_matches.at(i)) {
            // Keeps m_current on the same control when an earlier one goes; losing the current one
            // moves it back one, to -1 if it was first.
            m_matches.removeAt(i);
            if (m_current >= i)
                --m_current;
        }
    if (m_matches.isEmpty()) {
        updateCount();
        return;
    }
    if (SearchMark *old = m_current >= 0 && m_current < m_matches.size() ? markOf(m_matches.at(m_current)) : nullptr)
        old->setCurrent(false);
    const int n = int(m_matches.size());
    // The first step starts at the first match going forward or the last going back; later steps
    // wrap, e.g. n = 3, current 0, delta -1: ((0 - 1) % 3 + 3) % 3 = 2.
    m_current = m_current < 0 ? (delta > 0 ? 0 : n - 1) : ((m_current + delta) % n + n) % n;
    QWidget *control = m_matches.at(m_current);
    // Bring its page forward and scroll it into view, outermost first.
    QList<QWidget *> chain;
    for (QWidget *w = control; w && w != m_area; w = w->parentWidget())
        chain.prepend(w);
    for (QWidget *w : chain) {
        // A widget whose parent is a QTabWidget's inner stack is a tab page and is made current;
        // HideableTabs, being a QTabWidget, is handled alike.
        if (auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget()))
            if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
    }
    // Every enclosing scroll area is asked, innermost first, with margins of 20 and 10 pixels.
    for (QWidget *w = control->parentWidget(); w && w != m_area; w = w->parentWidget())
        if (auto *scroll = qobject_cast<QScrollArea *>(w))
            scroll->ensureWidgetVisible(control, 20, 10);
    if (SearchMark *mark = markOf(control))
        mark->setCurrent(true);
    updateCount();
}

void PanelSearch::updateCount()
{
    // Empty text: blank; no hits: "No match"; hits but no step yet: "N found"; else the 1-based "i
    // of N".
    if (edtPanelSearch->text().trimmed().isEmpty())
        lblSearchCount->clear();
    else if (m_matches.isEmpty())
        lblSearchCount->setText(QStringLiteral("No match"));
    else if (m_current < 0)
        lblSearchCount->setText(QStringLiteral("%1 found").arg(m_matches.size()));
    else
        lblSearchCount->setText(QStringLiteral("%1 of %2").arg(m_current + 1).arg(m_matches.size()));
}
