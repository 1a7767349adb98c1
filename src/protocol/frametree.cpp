/*
 * Lays out an un-escaped hex frame as a tree of access, network and application layers. It first
 * resolves the record through ResolveOnePackRecord. It then counts the leading hex digits to
 * decide which fields are really present. field checks fixed fields by position. unit checks data
 * units, which reach the CRC and so need the whole text to be even hex. Each layer is filled by a
 * lambda that returns at its first missing field. Only the later fields of that layer are lost,
 * and the next layer is still tried. Along the way the CRC and serial-number verdicts are stored
 * for the caller. A layer with no fields is left out.
 */
#include "protocol/frametree.h"

#include "protocol/catalogue.h"
#include "protocol/deviceframe.h"
#include "protocol/hex.h"

namespace {

TFrameTreeNode node(const QString &text, QList<TFrameTreeNode> children = {})
{
    TFrameTreeNode n;
    n.Text = text;
    n.Children = std::move(children);
    return n;
}

TFrameTreeNode leaf(const QString &text)
{
    return node(text);
}

QString hex4(quint32 value)
{
    // Four upper-case digits, zero-padded: 0x8001 gives "8001" and 0x12 gives "0012".
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

bool SerialIdInRange(qint32 SerialId, const QString &OperateFlag)
{
    if (OperateFlag == QLatin1String("01"))
        return SerialId >= 0x8000 && SerialId <= 0x8FFF;
    return SerialId >= 0 && SerialId <= 0x7FFF;
}

TFrameAnalysis AnalyseFrameLayers(const QString &frame, const Catalogue *catalogue)
{
    TFrameAnalysis a;
    // The outcome stays NoStartFlag and no layers are made.
    if (!frame.startsWith(QLatin1String("7E")))
        return a;
    const TOnePackRecord r = ResolveOnePackRecord(frame, catalogue);
    a.record = r;

    const qsizetype n = frame.size();
    // The last six digits hold the CRC and end flag: for a 34-digit frame, tail is 28, and no
    // header field may reach past digit 28.
    const qsizetype tail = n - 6; // the CRC and the end flag are the last six digits
    qsizetype hexDigits = 0;
    // Counts leading hex digits only, so a stray non-hex character cuts off every field after it.
    while (hexDigits < n && HexDigitValue(frame[hexDigits]) >= 0)
        ++hexDigits;
    const bool evenHex = hexDigits == n && n % 2 == 0;
    // A field of count bytes from byte first: wholly before the tail, every digit hex.
    auto field = [&](qsizetype first, qsizetype count) {
        // Byte first starts at digit 2*first: field(1, 1) needs digits 2-3 present, i.e. end 4
        // within both limits.
        const qsizetype end = 2 * (first + count);
        return end <= tail && end <= hexDigits;
    };
    // A data unit from byte first to the CRC: measured from the end, so the whole text
    // must be even and hex.
    auto unit = [&](qsizetype first) { return evenHex && 2 * first <= tail; };
    // The CRC is read only when the text is even hex and at least 2*kFrameOverhead digits long;
    // otherwise the outcome is Incomplete.
    const bool tailRead = evenHex && n >= 2 * kFrameOverhead;
    a.outcome = tailRead ? TFrameAnalysis::Outcome::Complete : TFrameAnalysis::Outcome::Incomplete;

    // Access layer.
    TFrameTreeNode ap = node(QStringLiteral("Access layer(AP)"));
    ap.Expanded = true;
    ap.Children << node(QStringLiteral("Start signs: ") + r.StartFlag, {leaf(QStringLiteral("Lenght: 1"))});
    // Run at once, so that return ends this layer and not the whole analysis.
    [&] {
        if (!field(1, 1))
            return;
        ap.Children << leaf(QStringLiteral("Type of agreement: ") + r.AgreementType);
        if (!field(2, 1))
            return;
        ap.Children << leaf(QStringLiteral("Bearing type agreement: ") + r.ChildType);
        if (!unit(3))
            return;
        ap.Children << node(QStringLiteral("Data unit: ") + r.NetDataStr,
                            {leaf(QStringLiteral("Results: wait for deal..."))});
        if (!tailRead)
            return;
        // CheckCode holds the received bytes low byte first; rebuilt high byte first, they compare
        // as text with the computed CrcCheckHex. The node opens only on a mismatch.
        const quint32 received = quint32(r.CheckCode[1]) << 8 | r.CheckCode[0];
        a.crcRead = true;
        a.receivedCrc = hex4(received);
        a.crcOk = a.receivedCrc == r.CrcCheckHex;
        TFrameTreeNode check = node(QStringLiteral("Check unit: ") + a.receivedCrc,
                                    {leaf(QStringLiteral("Value: ") + QString::number(received)),
                                     leaf(QStringLiteral("Length: 2")),
                                     leaf(a.crcOk ? QStringLiteral("Results: OK")
                                                  : QStringLiteral("Results: Error(Reference value ")
                                                        + r.CrcCheckHex + u')')});
        check.Expanded = !a.crcOk;
        ap.Children << check;
        ap.Children << leaf(QStringLiteral("End signs: ") + r.EndFlag);
    }();
    a.layers << ap;

    // Network layer.
    TFrameTreeNode np = node(QStringLiteral("Network layer(NP)"));
    np.Expanded = true;
    [&] {
        if (!field(3, 4))
            return;
        // The text is shown as it stands, in wire order, and its value is that text read as one
        // hex number: "01000000" shows 16777216.
        np.Children << node(QStringLiteral("Site No.: ") + r.SiteNum,
                            {leaf(QStringLiteral("Value: ") + QString::number(r.SiteNum.toULongLong(nullptr, 16))),
                             leaf(QStringLiteral("Length: 4"))});
        if (!field(7, 1))
            return;
        const QString equipment = QString::number(r.EquipmentNum);
        np.Children << node(QStringLiteral("Equipment No.: ") + equipment,
                            {leaf(QStringLiteral("Value: ") + equipment), leaf(QStringLiteral("Length: 1"))});
        if (!field(8, 2))
            return;
        // The range depends on the command, which a cut frame may not carry: any
        // other command then.
        const QString command = field(12, 1) ? r.OperateFlag : QString();
        a.serialRead = true;
        a.serialOk = SerialIdInRange(r.SerialId, command);
        TFrameTreeNode serial = node(QStringLiteral(" Package serial number:") + hex4(quint32(r.SerialId)),
                                     {leaf(QStringLiteral("Value: ") + QString::number(r.SerialId)),
                                      leaf(QStringLiteral("Length: 2")),
                                      leaf(a.serialOk ? QStringLiteral("Results: OK") : QStringLiteral("Results: Error"))});
        serial.Expanded = !a.serialOk;
        np.Children << serial;
        if (!field(10, 1))
            return;
        np.Children << node(QStringLiteral("NP signs of interaction: ") + r.NPEachFlag,
                            {leaf(QStringLiteral("Results: ") + GetNpEachFlag(r.NPEachFlag))});
        if (!field(11, 1))
            return;
        np.Children << leaf(QStringLiteral("Application Protocol logo: ") + r.ApplyFlag);
        if (!unit(12))
            return;
        np.Children << node(QStringLiteral("Data Unit: ") + r.MapDataStr,
                            {leaf(QStringLiteral("Results: Wait for Deal..."))});
    }();
    if (!np.Children.isEmpty())
        a.layers << np;

    // Application layer.
    TFrameTreeNode map = node(QStringLiteral("Application Layer(MAP)"));
    map.Expanded = true;
    [&] {
        if (!field(12, 1))
            return;
        map.Children << node(QStringLiteral("Command logo: ") + r.OperateFlag,
                             {leaf(QStringLiteral("Results: ") + r.AttributeName)});
        if (!field(13, 1))
            return;
        // Without a catalogue every response flag is shown as "Other Error".
        const QString response = catalogue ? catalogue->GetResponseFlag(r.ResponseFlag) : QStringLiteral("Other Error");
        map.Children << node(QStringLiteral("Responses signs: ") + r.ResponseFlag,
                             {leaf(QStringLiteral("Results: ") + response)});
        if (!unit(14))
            return;
        map.Children << node(QStringLiteral("Data Unit: ") + r.ObjStr,
                             {leaf(QStringLiteral("Results: Wait for Deal..."))});
    }();
    // The access layer is always added, since the text starts with "7E"; the other two layers
    // appear only with a field.
    if (!map.Children.isEmpty())
        a.layers << map;
    return a;
}
