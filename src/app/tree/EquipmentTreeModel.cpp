/*
 * Keeps the equipment tree as a flat vector of nodes addressed by NodeId, and serves it to views
 * as a single-column QAbstractItemModel. Each node stores its parent, its row, its children list,
 * text, a data string and two image indexes; m_top holds the top-level ids. A removed node is only
 * marked dead and keeps its slot, so ids stay stable until replaceAll clears the vector; m_alive
 * counts the living nodes. Public mutators wrap the quiet helpers (addQuiet, killQuiet, renumber)
 * in the matching begin/end or dataChanged signals. firstBoosterWithCode rebuilds its code lookup
 * lazily whenever m_codeIndexDirty is set.
 */
#include "app/tree/EquipmentTreeModel.h"

#include "app/tree/TreeIcons.h"
#include "protocol/equipmentlists.h"

#include <QBrush>
#include <QColor>

#include <algorithm>

namespace {
// Returned by reference from childrenOf for a dead or unknown parent, so that callers still get a
// list to read.
const QList<EquipmentTreeModel::NodeId> kNoChildren;
}

EquipmentTreeModel::EquipmentTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

// Only column 0 exists; an invalid parent means the top level. The internal id of each index is
// the node's NodeId, which nodeOf reads back.
QModelIndex EquipmentTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const NodeId p = parent.isValid() ? nodeOf(parent) : None;
    const QList<NodeId> &list = childrenOf(p);
    if (row >= list.size())
        return {};
    return createIndex(row, 0, quintptr(list.at(row)));
}

// Goes through indexOf on the stored parent, which yields an invalid index whenever that parent is
// not a living node.
QModelIndex EquipmentTreeModel::parent(const QModelIndex &child) const
{
    const NodeId id = nodeOf(child);
    if (!isValid(id))
        return {};
    return indexOf(m_nodes[size_t(id)].parent);
}

// Only column-0 items have children, as the tree has one column.
int EquipmentTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(childrenOf(parent.isValid() ? nodeOf(parent) : None).size());
}

int EquipmentTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

// Dead or foreign indexes give an empty QVariant. The custom roles expose the raw image indexes
// and the data string.
QVariant EquipmentTreeModel::data(const QModelIndex &index, int role) const
{
    const NodeId id = nodeOf(index);
    if (!isValid(id))
        return {};
    const Node &n = m_nodes[size_t(id)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return n.text;
    case Qt::DecorationRole:
        return TreeIcons::icon(n.image, n.selectedImage);
    case Qt::ForegroundRole:
        // Off-line boosters and suspended users are drawn grey.
        if (n.image == BoosterOffline || n.image == UserSuspended)
            return QBrush(QColor(0x80, 0x80, 0x80));
        return {};
    case ImageIndexRole:
        return int(n.image);
    case SelectedIndexRole:
        return int(n.selectedImage);
    case NodeDataRole:
        return n.data;
    default:
        return {};
    }
}

Qt::ItemFlags EquipmentTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Appends without emitting any signal, so the caller must wrap it. The new id is the current
// vector size, so ids only grow until replaceAll. The row is the parent's current child count,
// which places the node last.
EquipmentTreeModel::NodeId EquipmentTreeModel::addQuiet(NodeId parent, const QString &text, const QString &data,
                                                        int image, int selectedImage)
{
    const NodeId id = NodeId(m_nodes.size());
    Node n;
    n.text = text;
    n.data = data;
    n.parent = parent;
    n.image = qint8(image);
    n.selectedImage = qint8(selectedImage);
    QList<NodeId> &list = kids(parent);
    n.row = int(list.size());
    list.append(id);
    m_nodes.push_back(std::move(n));
    ++m_alive;
    return id;
}

// Seeds are added in vector order. A negative s.parent attaches a seed to target; any other value
// indexes an earlier seed. For example, [A(-1), B(0), C(0)] puts A under target and both B and C
// under A. The parent index must be smaller than the seed's own position, because later entries of
// ids are still None.
void EquipmentTreeModel::addSeedsQuiet(NodeId target, const std::vector<Seed> &seeds)
{
    std::vector<NodeId> ids(seeds.size(), None);
    m_nodes.reserve(m_nodes.size() + seeds.size());
    for (size_t i = 0; i < seeds.size(); ++i) {
        const Seed &s = seeds[i];
        const NodeId parent = s.parent < 0 ? target : ids[size_t(s.parent)];
        ids[i] = addQuiet(parent, s.text, s.data, s.image, s.selectedImage);
    }
    touchStructure();
}

// Clearing the vector drops every node, so any NodeId held from before no longer refers to the
// same node. m_generation is bumped here.
void EquipmentTreeModel::replaceAll(const std::vector<Seed> &seeds)
{
    beginResetModel();
    m_nodes.clear();
    m_top.clear();
    m_alive = 0;
    ++m_generation;
    addSeedsQuiet(None, seeds);
    endResetModel();
}

// None stands for the whole tree and is handled by replaceAll. Any other parent that is not valid
// is ignored. The old children stay in the vector as dead slots.
void EquipmentTreeModel::replaceChildren(NodeId parent, const std::vector<Seed> &seeds)
{
    if (parent != None && !isValid(parent))
        return;
    if (parent == None) {
        replaceAll(seeds);
        return;
    }
    const QList<NodeId> old = kids(parent);
    if (!old.isEmpty()) {
        beginRemoveRows(indexOf(parent), 0, int(old.size()) - 1);
        for (NodeId c : old)
            killQuiet(c);
        kids(parent).clear();
        touchStructure();
        endRemoveRows();
    }
    // Only seeds with a negative parent become rows of parent, so only they are announced. Seeds
    // nested under them sit inside rows that views learn about as new. With three seeds of which
    // one is top level, rows 0..0 are inserted.
    const qsizetype top = std::count_if(seeds.begin(), seeds.end(), [](const Seed &s) { return s.parent < 0; });
    if (top == 0)
        return;
    beginInsertRows(indexOf(parent), 0, int(top) - 1);
    addSeedsQuiet(parent, seeds);
    endInsertRows();
}

void EquipmentTreeModel::clear()
{
    replaceAll({});
}

// An unknown parent falls back to the top level. The node is appended as that parent's last row,
// so the announced row equals the child count before the insert.
EquipmentTreeModel::NodeId EquipmentTreeModel::addNode(NodeId parent, const QString &text, const QString &data,
                                                       int image, int selectedImage)
{
    if (parent != None && !isValid(parent))
        parent = None;
    const int row = int(kids(parent).size());
    beginInsertRows(indexOf(parent), row, row);
    const NodeId id = addQuiet(parent, text, data, image, selectedImage);
    touchStructure();
    endInsertRows();
    return id;
}

// Marks the node and its whole subtree dead and empties their children lists. It does not touch
// the parent's list, so the caller must remove the id from it. An already dead node returns early,
// so m_alive drops once per node.
void EquipmentTreeModel::killQuiet(NodeId id)
{
    Node &n = m_nodes[size_t(id)];
    if (!n.alive)
        return;
    n.alive = false;
    --m_alive;
    const QList<NodeId> children = std::move(n.children);
    n.children = {};
    for (NodeId c : children)
        killQuiet(c);
}

// After removeAt, renumber restores each later sibling's row. For example, deleting row 1 of [a,
// b, c] moves c from row 2 to row 1.
void EquipmentTreeModel::deleteNode(NodeId id)
{
    if (!isValid(id))
        return;
    const NodeId parent = m_nodes[size_t(id)].parent;
    const int row = m_nodes[size_t(id)].row;
    beginRemoveRows(indexOf(parent), row, row);
    killQuiet(id);
    kids(parent).removeAt(row);
    renumber(parent, row);
    touchStructure();
    endRemoveRows();
}

// Keeps the invariant that node.row equals its position in its parent's list, which indexOf and
// the row signals rely on.
void EquipmentTreeModel::renumber(NodeId parent, int from)
{
    const QList<NodeId> &list = kids(parent);
    for (int r = from; r < list.size(); ++r)
        m_nodes[size_t(list.at(r))].row = r;
}

// A last child has no next sibling and is left as it is. If beginMoveRows refuses the move,
// nothing changes.
void EquipmentTreeModel::swapWithNext(NodeId id)
{
    const NodeId next = nextSibling(id);
    if (next == None)
        return;
    const NodeId parent = m_nodes[size_t(id)].parent;
    const int row = m_nodes[size_t(id)].row;
    const QModelIndex p = indexOf(parent);
    // Moving the next one in front keeps the persistent indexes (and the
    // selection) on their nodes.
    if (!beginMoveRows(p, row + 1, row + 1, p, row))
        return;
    QList<NodeId> &list = kids(parent);
    list.swapItemsAt(row, row + 1);
    renumber(parent, row);
    touchStructure();
    endMoveRows();
}

// Emits nothing when both images already match. The values are stored as qint8.
void EquipmentTreeModel::setImages(NodeId id, int image, int selectedImage)
{
    if (!isValid(id))
        return;
    Node &n = m_nodes[size_t(id)];
    if (n.image == image && n.selectedImage == selectedImage)
        return;
    n.image = qint8(image);
    n.selectedImage = qint8(selectedImage);
    const QModelIndex i = indexOf(id);
    emit dataChanged(i, i);
}

// Unlike setText and setImages, a data change also calls touchStructure, as applyLineState does
// when it rewrites data.
void EquipmentTreeModel::setNodeData(NodeId id, const QString &data)
{
    if (!isValid(id))
        return;
    Node &n = m_nodes[size_t(id)];
    if (n.data == data)
        return;
    n.data = data;
    touchStructure();
    const QModelIndex i = indexOf(id);
    emit dataChanged(i, i);
}

void EquipmentTreeModel::setText(NodeId id, const QString &text)
{
    if (!isValid(id) || m_nodes[size_t(id)].text == text)
        return;
    m_nodes[size_t(id)].text = text;
    const QModelIndex i = indexOf(id);
    emit dataChanged(i, i);
}

// Any living node with non-empty data is switched to the offline images here. Only the nodes that
// actually change are collected for notifyChanged.
void EquipmentTreeModel::setAllBoostersOffline()
{
    QList<NodeId> changed;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Node &n = m_nodes[i];
        if (!n.alive || n.data.isEmpty())
            continue;
        if (n.image != BoosterOffline || n.selectedImage != BoosterOfflineSelected) {
            n.image = BoosterOffline;
            n.selectedImage = BoosterOfflineSelected;
            changed.append(NodeId(i));
        }
    }
    notifyChanged(changed);
}

// Returns how many nodes changed. When a code appears more than once in items, its first item
// wins. The type check reads the two characters that follow the code and one separator character;
// a mismatch rebuilds the data with the item's type, keeping the code and address.
int EquipmentTreeModel::applyLineState(const QList<linestate::Item> &items)
{
    if (items.isEmpty())
        return 0;
    // The keys view strings inside items, which outlive this map because it is local to the call.
    QHash<QStringView, const linestate::Item *> first;
    first.reserve(items.size());
    // Back to front: the first item of a code is inserted last and stays.
    for (qsizetype i = items.size() - 1; i >= 0; --i)
        first.insert(QStringView(items.at(i).code), &items.at(i));

    QList<NodeId> changed;
    bool dataChangedAny = false;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Node &n = m_nodes[i];
        if (!n.alive || n.data.isEmpty())
            continue;
        const QStringView code = equipmentlists::codeOf(n.data);
        const auto found = first.constFind(code);
        if (found == first.cend())
            continue;
        const linestate::Item &item = **found;
        bool touched = false;
        const qsizetype at = code.size();
        if (QStringView(n.data).mid(at + 1, 2) != QStringView(item.type)) {
            const equipmentlists::NodeData d = equipmentlists::parseNodeData(n.data);
            n.data = equipmentlists::nodeData(d.code, item.type, d.address);
            touched = true;
            dataChangedAny = true;
        }
        const qint8 image = item.online() ? BoosterOnline : BoosterOffline;
        const qint8 selected = item.online() ? BoosterOnlineSelected : BoosterOfflineSelected;
        if (n.image != image || n.selectedImage != selected) {
            n.image = image;
            n.selectedImage = selected;
            touched = true;
        }
        if (touched)
            changed.append(NodeId(i));
    }
    if (dataChangedAny)
        touchStructure();
    notifyChanged(changed);
    return int(changed.size());
}

// The span from the smallest to the largest changed row includes unchanged rows between them. For
// example, rows 2 and 5 under one parent give a single dataChanged for rows 2..5.
void EquipmentTreeModel::notifyChanged(const QList<NodeId> &ids)
{
    if (ids.isEmpty())
        return;
    // One signal per parent, covering the rows changed under it.
    QHash<NodeId, std::pair<int, int>> spans;
    for (NodeId id : ids) {
        const Node &n = m_nodes[size_t(id)];
        auto it = spans.find(n.parent);
        if (it == spans.end())
            spans.insert(n.parent, {n.row, n.row});
        else
            *it = {qMin(it->first, n.row), qMax(it->second, n.row)};
    }
    for (auto it = spans.cbegin(); it != spans.cend(); ++it) {
        const QModelIndex p = indexOf(it.key());
        emit dataChanged(index(it->first, 0, p), index(it->second, 0, p));
    }
}

// An id is invalid when it is negative, out of range, or names a dead slot.
bool EquipmentTreeModel::isValid(NodeId id) const
{
    return id >= 0 && size_t(id) < m_nodes.size() && m_nodes[size_t(id)].alive;
}

EquipmentTreeModel::NodeId EquipmentTreeModel::parentOf(NodeId id) const
{
    return isValid(id) ? m_nodes[size_t(id)].parent : None;
}

// Counts the ancestors: a top-level node has level 0.
int EquipmentTreeModel::level(NodeId id) const
{
    int l = 0;
    for (NodeId p = parentOf(id); p != None; p = parentOf(p))
        ++l;
    return l;
}

// Hands out a reference to the stored list, which stays valid only until the tree next changes.
const QList<EquipmentTreeModel::NodeId> &EquipmentTreeModel::childrenOf(NodeId parent) const
{
    if (parent == None)
        return m_top;
    return isValid(parent) ? m_nodes[size_t(parent)].children : kNoChildren;
}

EquipmentTreeModel::NodeId EquipmentTreeModel::previousSibling(NodeId id) const
{
    if (!isValid(id))
        return None;
    const Node &n = m_nodes[size_t(id)];
    return n.row > 0 ? childrenOf(n.parent).at(n.row - 1) : None;
}

EquipmentTreeModel::NodeId EquipmentTreeModel::nextSibling(NodeId id) const
{
    if (!isValid(id))
        return None;
    const Node &n = m_nodes[size_t(id)];
    const QList<NodeId> &list = childrenOf(n.parent);
    return n.row + 1 < list.size() ? list.at(n.row + 1) : None;
}

QString EquipmentTreeModel::text(NodeId id) const
{
    return isValid(id) ? m_nodes[size_t(id)].text : QString();
}

QString EquipmentTreeModel::nodeData(NodeId id) const
{
    return isValid(id) ? m_nodes[size_t(id)].data : QString();
}

int EquipmentTreeModel::image(NodeId id) const
{
    return isValid(id) ? m_nodes[size_t(id)].image : -1;
}

int EquipmentTreeModel::selectedImage(NodeId id) const
{
    return isValid(id) ? m_nodes[size_t(id)].selectedImage : -1;
}

bool EquipmentTreeModel::isBooster(NodeId id) const
{
    const int i = image(id);
    return i == BoosterOffline || i == BoosterOnline || i == BoosterOther;
}

bool EquipmentTreeModel::isUser(NodeId id) const
{
    const int i = image(id);
    return i == UserActive || i == UserSuspended;
}

// Pre-order, with parents before their children and siblings in row order. Dead nodes are never
// reached, because killQuiet empties their children lists and they are removed from their parents'
// lists.
QList<EquipmentTreeModel::NodeId> EquipmentTreeModel::treeOrder() const
{
    QList<NodeId> out;
    out.reserve(m_alive);
    // Depth first without recursion: a stack of (list, position).
    std::vector<std::pair<const QList<NodeId> *, qsizetype>> stack;
    stack.emplace_back(&m_top, 0);
    while (!stack.empty()) {
        auto &[list, pos] = stack.back();
        if (pos >= list->size()) {
            stack.pop_back();
            continue;
        }
        const NodeId id = list->at(pos++);
        out.append(id);
        const QList<NodeId> &children = m_nodes[size_t(id)].children;
        if (!children.isEmpty())
            stack.emplace_back(&children, 0);
    }
    return out;
}

// When within is given, only those ids are tested, in their given order, and out-of-range ids are
// skipped. Otherwise every slot is tested in storage order. Dead nodes and nodes with empty data
// never match.
std::vector<EquipmentTreeModel::NodeId> EquipmentTreeModel::boostersMatching(QStringView needle, Qt::CaseSensitivity cs,
                                                                              const std::vector<NodeId> *within) const
{
    std::vector<NodeId> out;
    auto test = [&](NodeId id) {
        const Node &n = m_nodes[size_t(id)];
        if (n.alive && !n.data.isEmpty() && QStringView(n.text).contains(needle, cs))
            out.push_back(id);
    };
    if (within) {
        for (NodeId id : *within)
            if (id >= 0 && size_t(id) < m_nodes.size())
                test(id);
    } else {
        for (size_t i = 0; i < m_nodes.size(); ++i)
            test(NodeId(i));
    }
    return out;
}

// The rebuild walks treeOrder, so when several nodes share a code, the first one in tree order is
// kept. Returns None when the code is unknown.
EquipmentTreeModel::NodeId EquipmentTreeModel::firstBoosterWithCode(const QString &code) const
{
    if (m_codeIndexDirty) {
        m_codeIndex.clear();
        for (NodeId id : treeOrder()) {
            const Node &n = m_nodes[size_t(id)];
            if (n.data.isEmpty())
                continue;
            const QString code = equipmentlists::codeOf(n.data).toString();
            if (!m_codeIndex.contains(code))
                m_codeIndex.insert(code, id);
        }
        m_codeIndexDirty = false;
    }
    return m_codeIndex.value(code, None);
}

// Builds the index from the stored row, so it is only correct while renumber keeps rows current.
QModelIndex EquipmentTreeModel::indexOf(NodeId id) const
{
    if (!isValid(id))
        return {};
    return createIndex(m_nodes[size_t(id)].row, 0, quintptr(id));
}

// An index from another model, or an invalid one, maps to None.
EquipmentTreeModel::NodeId EquipmentTreeModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return None;
    return NodeId(index.internalId());
}
