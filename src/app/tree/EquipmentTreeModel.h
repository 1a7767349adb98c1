#pragma once

#include "protocol/linestate.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QString>

#include <vector>

// The equipment tree: boosters, folders and (for the super user) users. Nodes live
// in a flat vector and are addressed by id; the picture index is a node's state
// (0/1 booster off line, 2/3 on line, 4 booster treated as on line, 6 active user,
// 7 suspended user, 8 folder) and a booster node carries its data string.
class EquipmentTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using NodeId = int;
    static constexpr NodeId None = -1;

    enum Picture {
        BoosterOffline = 0,
        BoosterOfflineSelected = 1,
        BoosterOnline = 2,
        BoosterOnlineSelected = 3,
        BoosterOther = 4,
        UserActive = 6,
        UserSuspended = 7,
        Folder = 8,
    };
    enum Role {
        ImageIndexRole = Qt::UserRole + 1,
        SelectedIndexRole,
        NodeDataRole,
    };

    // A node to add: parent is the index of an earlier seed, or -1 for the target.
    struct Seed
    {
        int parent = -1;
        QString text;
        QString data;
        qint8 image = BoosterOffline;
        qint8 selectedImage = BoosterOfflineSelected;
    };

    explicit EquipmentTreeModel(QObject *parent = nullptr);

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Replaces the whole tree (one model reset).
    void replaceAll(const std::vector<Seed> &seeds);
    // Deletes the children of parent (None: the whole tree) and adds seeds under it.
    void replaceChildren(NodeId parent, const std::vector<Seed> &seeds);
    void clear();

    NodeId addNode(NodeId parent, const QString &text, const QString &data, int image, int selectedImage);
    // Deletes the node and everything under it.
    void deleteNode(NodeId id);
    // Swaps the node with its next sibling.
    void swapWithNext(NodeId id);
    void setImages(NodeId id, int image, int selectedImage);
    void setNodeData(NodeId id, const QString &data);
    void setText(NodeId id, const QString &text);
    // Every booster node to off line (pictures 0/1).
    void setAllBoostersOffline();

    // Line state: for each booster node, the first item with its code sets its
    // pictures (on line 2/3, else 0/1) and, when the reported type differs from the
    // stored one, its data (a band selector is dropped). Returns the nodes changed.
    int applyLineState(const QList<linestate::Item> &items);

    bool isValid(NodeId id) const;
    bool isEmpty() const { return m_top.isEmpty(); }
    NodeId parentOf(NodeId id) const;
    // 0 for top-level nodes.
    int level(NodeId id) const;
    const QList<NodeId> &childrenOf(NodeId parent) const;
    NodeId previousSibling(NodeId id) const;
    NodeId nextSibling(NodeId id) const;
    QString text(NodeId id) const;
    QString nodeData(NodeId id) const;
    int image(NodeId id) const;
    int selectedImage(NodeId id) const;
    bool hasData(NodeId id) const { return !nodeData(id).isEmpty(); }
    // Pictures 0, 2 and 4.
    bool isBooster(NodeId id) const;
    bool isFolder(NodeId id) const { return image(id) == Folder; }
    bool isUser(NodeId id) const;
    static bool isReachablePicture(int image) { return image == BoosterOnline || image == BoosterOther; }

    // All nodes in tree order (depth first).
    QList<NodeId> treeOrder() const;
    // Booster nodes whose text contains needle, in id order. within: search only these
    // (ids of an earlier call): typing on at the end of a filter narrows its last hits,
    // so a key press costs the hits of the last one, not the whole tree.
    std::vector<NodeId> boostersMatching(QStringView needle, Qt::CaseSensitivity cs,
                                         const std::vector<NodeId> *within = nullptr) const;
    // The first booster node in tree order whose code is this one; None when none.
    NodeId firstBoosterWithCode(const QString &code) const;
    qsizetype nodeCount() const { return m_alive; }

    // Changes with every reset: ids taken before it no longer name the same nodes.
    quint64 generation() const { return m_generation; }

    QModelIndex indexOf(NodeId id) const;
    NodeId nodeOf(const QModelIndex &index) const;

private:
    struct Node
    {
        QString text;
        QString data;
        NodeId parent = None;
        int row = 0;
        qint8 image = 0;
        qint8 selectedImage = 0;
        bool alive = true;
        QList<NodeId> children;
    };

    QList<NodeId> &kids(NodeId parent) { return parent == None ? m_top : m_nodes[size_t(parent)].children; }
    NodeId addQuiet(NodeId parent, const QString &text, const QString &data, int image, int selectedImage);
    void addSeedsQuiet(NodeId target, const std::vector<Seed> &seeds);
    void killQuiet(NodeId id);
    void renumber(NodeId parent, int from);
    void notifyChanged(const QList<NodeId> &ids);
    void touchStructure() { m_codeIndexDirty = true; }

    std::vector<Node> m_nodes;
    QList<NodeId> m_top;
    qsizetype m_alive = 0;
    quint64 m_generation = 0;
    mutable QHash<QString, NodeId> m_codeIndex;
    mutable bool m_codeIndexDirty = true;
};
