#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class Catalogue;
class PanelHost;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

// The find bar of the model panels: Ctrl+F while the focus is in the panel area opens
// it; the controls of the shown panel whose parameter name or code holds the text get a
// frame, Enter steps to the next (Shift+Enter to the one before), bringing its tab and
// scroll position into view; Escape closes it. The tree keeps its own Ctrl+F.
class PanelSearch : public QObject
{
    Q_OBJECT
public:
    // area: the main window's pnParam1 (the bar goes on top of it); focusScope: the
    // widget whose children have the shortcut (the main window's Panel2).
    PanelSearch(PanelHost *panels, QWidget *area, QWidget *focusScope, QObject *parent = nullptr);
    ~PanelSearch() override;

    void open();
    void close();
    void next();
    void previous();

    // The controls that match, in panel order, and the one stepped to (-1: none yet).
    const QList<QPointer<QWidget>> &matches() const { return m_matches; }
    int current() const { return m_current; }

    QFrame *pnPanelSearch = nullptr;
    QLineEdit *edtPanelSearch = nullptr;
    QLabel *lblSearchCount = nullptr;
    QToolButton *btnSearchClose = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void search();
    void step(int delta);
    void clearMarks();
    void updateCount();

    QPointer<PanelHost> m_panels;
    QPointer<QWidget> m_area;
    QPointer<QWidget> m_focusScope;
    QList<QPointer<QWidget>> m_matches;
    QList<QPointer<QWidget>> m_marks;
    int m_current = -1;
    int m_searched = -1; // the panel the matches belong to
};

// Whether a parameter control matches a search text: its code (characters 4-7 of its
// name) or its parameter name for the model holds the text, case ignored.
bool panelSearchMatches(const QString &controlName, const QString &parameterName, const QString &text);
