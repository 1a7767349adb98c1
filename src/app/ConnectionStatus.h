#pragma once

#include "app/tree/EquipmentTreeModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class ConnectionUpkeep;
class KeptEdits;
class QLabel;
class TfrmMain;
class TreeController;
class TreePanels;

// The main window's side of the connection upkeep: the status-bar field that shows the
// connection at a glance, the off-line marking of an outage (tree pictures, every
// panel's Refresh/Apply, the test box), and a tree reload after the re-login that
// keeps what the user had in front of them: the selected booster, the open folders
// and the values typed into the panel but not yet applied.
class ConnectionStatus : public QObject
{
    Q_OBJECT
public:
    ConnectionStatus(TfrmMain *main, TreeController *tree, TreePanels *panels);
    ~ConnectionStatus() override;

    ConnectionUpkeep *upkeep() const { return m_upkeep; }
    QLabel *label() const { return m_label; }

    void markOffline();
    void reloadTree();

private:
    using NodeId = EquipmentTreeModel::NodeId;

    void showState();
    QString localText() const;
    void restoreView();
    void endKeeping();
    QStringList pathOf(NodeId id) const;
    NodeId nodeAt(const QStringList &path, const QString &code) const;

    TfrmMain *m_main;
    TreeController *m_tree;
    TreePanels *m_panels;
    ConnectionUpkeep *m_upkeep;
    QLabel *m_label;
    std::unique_ptr<KeptEdits> m_edits;

    // What the reload should bring back.
    bool m_restorePending = false;
    QStringList m_selectedPath;
    QString m_selectedCode;
    QList<QStringList> m_expanded;
    QList<QMetaObject::Connection> m_buttonWatches;
};
