// The server's byte stream: arbitrary bytes arrive in arbitrary pieces, the frame cutter
// cuts them, and every payload goes to every reply parser (tree lists 10 and 15, line
// state 12, history 17 and 18, recycle bin 0D, add and modify replies 08 and 0A,
// password recovery 14). Whatever arrives: no crash, pieces cut the same frames as the
// whole stream, and what the parsers return holds together.

#include "FuzzSupport.h"

#include "protocol/accountfields.h"
#include "protocol/equipmentlists.h"
#include "protocol/equipmentrecords.h"
#include "protocol/historyreply.h"
#include "protocol/linestate.h"
#include "protocol/servercutter.h"

#include <QHash>
#include <QStringList>

using fuzzsupport::fail;

namespace {

struct CutFrame
{
    int kind;
    QString code;
    QString payload;
    bool operator==(const CutFrame &) const = default;
};

QList<CutFrame> cutAll(ServerCutter &cutter)
{
    QList<CutFrame> frames;
    for (;;) {
        const ServerCut cut = cutter.cutOne();
        if (cut.kind == ServerCut::Nothing)
            return frames;
        if (cut.kind == ServerCut::Frame && cut.code.size() != 2)
            fail("a frame's code is not two characters");
        frames.push_back({int(cut.kind), cut.code, cut.payload});
    }
}

void parseEverything(const QString &payload)
{
    const Catalogue &catalogue = fuzzsupport::shippedCatalogue();
    const qsizetype records = payload.count(equipmentlists::RecordSeparator) + 1;

    const auto users = equipmentlists::parseUserEquipment(payload);
    if (users.size() > records)
        fail("more tree rows than records");
    for (const auto &row : users) {
        (void)equipmentlists::rowKind(row.FolderClassify, row.EquipmentCode);
        const QString data = equipmentlists::nodeData(row.EquipmentCode, row.EquipmentType, row.InstallAddress);
        const auto node = equipmentlists::parseNodeData(data);
        if (node.ok && node.code != equipmentlists::codeOf(data))
            fail("node data's code read two ways");
    }
    if (equipmentlists::parseEquipmentRegister(payload).size() > records)
        fail("more register rows than records");
    (void)equipmentlists::parseNodeData(payload);

    const linestate::Report lines = linestate::parse(payload);
    for (const auto &item : lines.items)
        if (item.code.isEmpty() || item.type.size() != 2)
            fail("a line-state item without code or two-digit type");
    const auto first = linestate::firstByCode(lines.items);
    for (auto it = first.cbegin(); it != first.cend(); ++it)
        if (lines.items.at(it.value()).code != it.key())
            fail("firstByCode points at another code");
    QStringList online{QStringLiteral("0001@01")};
    (void)linestate::applyToOnlineList(online, lines.items, {{QStringLiteral("01"), QStringLiteral("0301,0302")}});

    QList<historyreply::Row> rows;
    for (const auto &record : historyreply::split(payload))
        if (record.body.size() > payload.size())
            fail("a history record longer than its reply");
    historyreply::alertRows(payload, catalogue, historyreply::StateFilter{}, rows);
    historyreply::StateFilter everyState;
    everyState.silence = true;
    historyreply::alertRows(payload, catalogue, everyState, rows);
    static const QSet<QString> bands = historyreply::bandsOf(catalogue);
    historyreply::queryRows(payload, catalogue, bands,
                            historyreply::KeywordFilter(false, QString()), rows);
    historyreply::queryRows(payload, catalogue, historyreply::classicBands(),
                            historyreply::KeywordFilter(true, payload.left(8)), rows);
    // The history window's compact table holds the same rows as the plain list.
    QList<historyreply::Row> listed;
    historyreply::RowTable table;
    historyreply::queryRows(payload, catalogue, bands, historyreply::KeywordFilter(false, QString()), listed);
    historyreply::queryRows(payload, catalogue, bands, historyreply::KeywordFilter(false, QString()), table);
    if (table.size() != listed.size())
        fail("the history table and list differ in length");
    for (qsizetype i = 0; i < listed.size(); ++i)
        for (int c = 0; c < 5; ++c)
            if (table.cell(i, c) != (c == 0 ? listed[i].booster : c == 1 ? listed[i].band : c == 2 ? listed[i].name
                                      : c == 3 ? listed[i].value : listed[i].time))
                fail("the history table and list differ in a cell");

    (void)equipmentrecords::parseRecycleBin(payload);
    (void)equipmentrecords::addReplyKind(payload);
    (void)equipmentrecords::addReplyOtherName(payload);
    (void)equipmentrecords::modifyReplyKind(payload);

    if (const auto recovery = AccountFields::parseRecoveryReply(payload))
        (void)AccountFields::recoveryMessage(recovery->status);
    (void)AccountFields::registrationReply(payload);
    (void)AccountFields::passwordChangeReply(payload);
    (void)AccountFields::contactChangeReply(payload);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    // The first byte sets how the stream is cut into arrivals; the code page is the
    // server's default or UTF-8.
    const uint8_t shape = data[0];
    const QByteArrayView stream = fuzzsupport::bytesOf(data + 1, size - 1);
    const QByteArray codePage = (shape & 0x80) ? QByteArray("UTF-8") : QByteArray(ServerCodePage::DefaultName);

    ServerCutter whole(codePage);
    whole.append(stream);
    const QList<CutFrame> expected = cutAll(whole);

    ServerCutter pieces(codePage);
    QList<CutFrame> got;
    const qsizetype step = 1 + (shape & 0x3F);
    for (qsizetype at = 0; at < stream.size(); at += step) {
        pieces.append(stream.sliced(at, std::min(step, stream.size() - at)));
        // Cut as the timer does: now and then, not after every arrival.
        if ((at / step) % 3 == 0)
            got += cutAll(pieces);
    }
    got += cutAll(pieces);
    if (got != expected)
        fail("pieces cut other frames than the whole stream");
    // Blanks after a frame are skipped when they are there at the cut, so only the
    // rest's text must agree.
    if (ServerCutter::trimmed(pieces.remaining()) != ServerCutter::trimmed(whole.remaining()))
        fail("pieces left another rest than the whole stream");

    for (const CutFrame &frame : expected)
        if (frame.kind == ServerCut::Frame)
            parseEverything(frame.payload);
    // A payload straight off the wire, as a handler may meet it after a cut.
    parseEverything(whole.codePage().decode(stream));
    return 0;
}
