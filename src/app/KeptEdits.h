#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QWidget;

// The values a user changed in a model panel (blue, not yet applied), kept across
// something that rewrites the panel on its own (a tree reload, the query of a booster
// that comes back on line): each time the program overwrites such a control, the
// user's value is put back. A control the user edits again leaves the set; clear()
// ends the keeping (the user applied, refreshed or chose another booster).
class KeptEdits : public QObject
{
    Q_OBJECT
public:
    explicit KeptEdits(QObject *parent = nullptr);
    ~KeptEdits() override;

    // Takes the changed edit boxes, lists and check boxes under container.
    void take(QWidget *container);
    // Writes the kept values back and keeps them from now on.
    void apply();
    void clear();

    bool isEmpty() const { return m_items.isEmpty(); }
    qsizetype size() const { return m_items.size(); }

private:
    struct Item
    {
        QPointer<QWidget> widget;
        QVariant value;
        QList<QMetaObject::Connection> watches;
    };

    void restoreLater();
    void restore();
    void drop(QWidget *w);
    void unwatch(Item &item);

    QList<Item> m_items;
    bool m_scheduled = false;
    bool m_restoring = false;
};
