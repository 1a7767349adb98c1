// The frame tools: a frame (as typed, or the hex of bytes) taken apart into the layer
// tree of the frame window, and its data objects resolved into the data-body grid in
// both orders. Whatever arrives: no crash, ordering keeps every object, and the grid
// answers for every cell.

#include "FuzzSupport.h"

#include "protocol/databody.h"
#include "protocol/frametree.h"
#include "protocol/hex.h"
#include "protocol/resolve.h"
#include "tools/DataBodyModel.h"

using fuzzsupport::fail;

namespace {

int depthOf(const QList<TFrameTreeNode> &nodes)
{
    int depth = 0;
    for (const TFrameTreeNode &node : nodes)
        depth = std::max(depth, 1 + depthOf(node.Children));
    return depth;
}

void showGrid(const TCommPackList &items)
{
    DataBodyModel model;
    model.setItems(items);
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            (void)model.data(model.index(row, column));
    for (int column = 0; column < model.columnCount(); ++column)
        (void)model.headerData(column, Qt::Horizontal);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 14)
        return 0;
    const Catalogue &catalogue = fuzzsupport::shippedCatalogue();
    static const QStringList types = {QStringLiteral("01"), QStringLiteral("03"), QStringLiteral("16"), QString()};
    const QString type = types.at(data[0] % types.size());
    const QByteArrayView raw = fuzzsupport::bytesOf(data + 1, size - 1);

    for (const QString &frame : {QString::fromLatin1(raw), BytesToHex(raw)}) {
        const TFrameAnalysis analysis = AnalyseFrameLayers(frame, (data[0] & 0x80) ? nullptr : &catalogue);
        if (depthOf(analysis.layers) > 16)
            fail("the layer tree grew deeper than a frame has layers");
        (void)SerialIdInRange(qint32(size) - 100, analysis.record.OperateFlag);

        const TCommPackList items = ResolveCommPack(analysis.record.ObjStr, type, catalogue);
        for (const DataBodyOrder order : {DataBodyOrder::Default, DataBodyOrder::ParamCode}) {
            const TCommPackList ordered = OrderDataBody(items, order);
            if (ordered.size() != items.size())
                fail("ordering the data body lost or added objects");
            showGrid(ordered);
        }
        for (const TCommPackInfo &item : items) {
            (void)ParamTypeDisplayName(catalogue.lstParamProperty.value(item.ParamCode).ParamType, item.ParamCode, catalogue);
            (void)ParameterExplanation(item.ParamCode, catalogue);
        }
        // The grid also takes the data objects typed on their own.
        showGrid(ResolveCommPack(frame, type, catalogue));
    }
    return 0;
}
