/*
 * Turns one line of a log or pane into a DecodedLine, then writes that result out as text, as
 * JSON, or as a one-line error. DecodeLogLine() removes any time stamp, collects the leading hex
 * words as the escaped frame, checks the flags and escapes, un-escapes the frame and passes it to
 * AnalyseFrameLayers(). When the analysis is complete, decodeObjects() walks the length-prefixed
 * data objects and converts each value through the catalogue. The three writers only read the
 * DecodedLine and add no errors of their own.
 */
#include "decode/LogLineDecoder.h"

#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/deviceframe.h"
#include "protocol/hex.h"
#include "protocol/valueconv.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

// Error messages give positions as frame bytes: byte i of the object data is frame byte 14 + i.
constexpr qsizetype kObjectsStart = 14; // byte of the frame where the data objects begin

bool allHex(QStringView text)
{
    for (QChar c : text)
        if (HexDigitValue(c) < 0)
            return false;
    // An empty view is not hex, so an empty word cannot extend a frame.
    return !text.isEmpty();
}

// The un-escaping the wire allows: flags only at both ends, 5E only before 5D or 7D.
QStringList escapeProblems(const QByteArray &wire)
{
    QStringList problems;
    const auto byte = [&](qsizetype i) { return quint8(wire[i]); };
    // A wire shorter than two bytes cannot have both flags, so it is reported without indexing
    // past its end.
    if (wire.size() < 2 || byte(0) != kFrameFlag || byte(wire.size() - 1) != kFrameFlag)
        problems << QStringLiteral("the frame does not end with the flag 7E");
    for (qsizetype i = 1; i + 1 < wire.size(); ++i) {
        if (byte(i) == kFrameFlag) {
            problems << QStringLiteral("flag 7E inside the frame at byte %1").arg(i);
            // Scanning stops at the first problem found inside the frame, so each kind is reported
            // at most once.
            break;
        }
        if (byte(i) == kFrameEscape) {
            // An escape directly before the closing flag has no escaped byte, so it counts as
            // followed by 0 and is reported. For example, in 7E 5E 5D 7E the escape at byte 1 is
            // followed by 5D and passes.
            const quint8 next = i + 2 < wire.size() ? byte(i + 1) : 0;
            if (next != 0x5D && next != 0x7D) {
                problems << QStringLiteral("escape 5E at byte %1 is not followed by 5D or 7D").arg(i);
                break;
            }
            // Skips the escaped byte so it is not read as a flag or as another escape.
            ++i;
        }
    }
    return problems;
}

QString modelName(const TParameterRecord &rec, const DecodeOptions &options)
{
    if (!options.EquipmentType.isEmpty()) {
        const QString name = Catalogue::ParamNameForType(rec.ParamName, options.EquipmentType);
        if (!name.isEmpty())
            return name;
    }
    // The first model the Name column names the code for.
    return Catalogue::ParamNameForType(rec.ParamName, QStringView(rec.ParamName).left(2));
}

void decodeObjects(DecodedLine &d, const Catalogue &catalogue, const DecodeOptions &options)
{
    const QString &objects = d.analysis.record.ObjStr;
    const auto bytes = HexToBytes(objects);
    // Object text that is not valid hex yields no objects and adds no error here.
    if (!bytes)
        return;
    // Each object begins with its total length L, counted in bytes and including that length byte;
    // i advances by L. An L below 3 or past the end stops the walk, and objects decoded before it
    // are kept.
    for (qsizetype i = 0; i < bytes->size();) {
        const int L = quint8(bytes->at(i));
        const qsizetype at = kObjectsStart + i;
        if (L < 3) {
            d.errors << QStringLiteral("data object at byte %1 has the length %2 (at least 3)").arg(at).arg(L);
            return;
        }
        if (i + L > bytes->size()) {
            d.errors << QStringLiteral("data object at byte %1 (length %2) runs past the data unit").arg(at).arg(L);
            return;
        }
        DecodedObject o;
        // For example, L = 5 gives ten hex digits of Raw; mid(6) then leaves the last four digits
        // (two bytes) as the value source.
        o.Raw = objects.mid(2 * i, 2 * L);
        o.Length = L;
        const auto code = ObjectParamCode(o.Raw);
        o.ParamCode = code ? code->ParamCode : QString();
        const int errorKey = code ? code->ErrorKey : 0;
        if (errorKey > 0)
            o.ErrorHint = catalogue.GetCommError(QString::number(errorKey, 16).toUpper());
        const QString source = o.Raw.mid(6);
        // The raw source is the value until a conversion replaces it, so unknown codes and failed
        // conversions still show their data.
        o.Value = source;
        if (const TParameterRecord *rec = catalogue.findParam(o.ParamCode)) {
            o.Known = true;
            o.Name = modelName(*rec, options);
            o.Unit = catalogue.GetUnit(rec->ParamUnit);
            bool ok = false;
            // ParamType is read as hex; if it does not parse, -1 is passed as the type.
            const int type = rec->ParamType.trimmed().toInt(&ok, 16);
            try {
                quint8 level = 0;
                o.Value = FromAscToNormal(o.ParamCode, source, ok ? type : -1, level, rec->ParamUnit, catalogue);
            } catch (const ConversionError &e) {
                // A failed conversion is recorded on the object and on the line, and the object is
                // still listed.
                o.Problem = e.message();
                d.errors << QStringLiteral("data object %1 at byte %2: %3").arg(o.ParamCode).arg(at).arg(o.Problem);
            }
        }
        if (errorKey > 0)
            o.Value += u'!';
        d.objects << o;
        i += L;
    }
}

QJsonArray nodesJson(const QList<TFrameTreeNode> &nodes)
{
    QJsonArray out;
    for (const TFrameTreeNode &n : nodes) {
        QJsonObject o{{QStringLiteral("text"), n.Text}};
        if (!n.Children.isEmpty())
            o.insert(QStringLiteral("children"), nodesJson(n.Children));
        out.append(o);
    }
    return out;
}

void nodesText(const QList<TFrameTreeNode> &nodes, int depth, QString &out)
{
    for (const TFrameTreeNode &n : nodes) {
        // Each level of depth indents its text by two more spaces.
        out += QString(2 * depth, u' ') + n.Text + u'\n';
        nodesText(n.Children, depth + 1, out);
    }
}

} // namespace

DecodedLine DecodeLogLine(const QString &line, int lineNumber, const Catalogue &catalogue, const DecodeOptions &options)
{
    DecodedLine d;
    d.lineNumber = lineNumber;
    QString text = line.trimmed();
    // A blank line keeps only its line number and collects no errors.
    if (text.isEmpty())
        return d;

    // The pane writes "hh:mm:ss->" before each event; a frame follows on its own line.
    static const QRegularExpression stamp(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}->"));
    const auto m = stamp.match(text);
    const bool stamped = m.hasMatch();
    if (stamped)
        text = text.mid(m.capturedLength()).trimmed();

    // The pane adds the un-escaped form as "(Truly ...)" and notes after the frame; the
    // frame is the leading run of hex words.
    const qsizetype truly = text.indexOf(QLatin1String("(Truly "));
    const QString head = truly >= 0 ? text.left(truly) : text;
    static const QRegularExpression word(QStringLiteral("\\S+"));
    qsizetype end = 0;
    bool firstWord = true;
    bool firstIsFrame = false;
    // Leading hex words are joined in uppercase until the first non-hex word; end marks where the
    // frame text stops. For example, "7e01 02 ACK" gives "7E0102" with the note "ACK".
    for (auto it = word.globalMatch(head); it.hasNext();) {
        const auto w = it.next();
        if (firstWord)
            firstIsFrame = w.capturedView().startsWith(QLatin1String("7E"), Qt::CaseInsensitive);
        firstWord = false;
        if (!allHex(w.capturedView()))
            break;
        d.escaped += w.captured().toUpper();
        end = w.capturedEnd();
    }
    // On a pane line only a word that begins with the flag is a frame: "ACK", "BAD" or
    // "0A" after a time stamp are words of an event, not a broken frame.
    if (stamped && !firstIsFrame) {
        d.escaped.clear();
        d.kind = DecodedLine::Kind::Event;
        return d;
    }
    // An unstamped line with no leading hex word is reported as not hex.
    if (d.escaped.isEmpty()) {
        d.kind = DecodedLine::Kind::NotHex;
        return d;
    }
    d.kind = DecodedLine::Kind::Frame;
    d.note = text.mid(end).trimmed();
    // Without the start flag, no un-escaping or analysis is attempted.
    if (!d.escaped.startsWith(QLatin1String("7E"))) {
        d.errors << QStringLiteral("the frame does not begin with the flag 7E");
        return d;
    }

    // The escape check needs whole bytes, so it runs only when the digit count is even.
    if (d.escaped.size() % 2 != 0)
        d.errors << QStringLiteral("odd number of hex digits");
    else
        d.errors << escapeProblems(*HexToBytes(d.escaped));
    // The un-escaped form is kept apart from the escaped text; both are shown and written to JSON.
    d.frame = ReceiveTransFormat(d.escaped);

    d.analysis = AnalyseFrameLayers(d.frame, &catalogue);
    // This analysis outcome returns with only the errors collected so far.
    if (d.analysis.outcome == TFrameAnalysis::Outcome::NoStartFlag)
        return d;
    if (!d.analysis.complete()) {
        // frame holds two hex digits per byte, so half its size is the byte count.
        d.errors << QStringLiteral("the frame is too short to parse (%1 bytes, at least %2)")
                        .arg(d.frame.size() / 2)
                        .arg(kFrameOverhead);
        return d;
    }
    // A CRC mismatch is only recorded; the objects are still decoded so they can be inspected.
    if (!d.analysis.crcOk)
        d.errors << QStringLiteral("CRC mismatch: the frame carries %1, its bytes give %2")
                        .arg(d.analysis.receivedCrc, d.analysis.record.CrcCheckHex);
    decodeObjects(d, catalogue, options);
    return d;
}

QString DecodedLineText(const DecodedLine &d)
{
    QString out = QStringLiteral("Frame (line %1): %2\n").arg(d.lineNumber).arg(d.escaped);
    // The un-escaped frame is printed only when it differs from the escaped text.
    if (d.frame != d.escaped && !d.frame.isEmpty())
        out += QStringLiteral("Un-escaped: ") + d.frame + u'\n';
    if (!d.note.isEmpty())
        out += QStringLiteral("Note: ") + d.note + u'\n';
    nodesText(d.analysis.layers, 1, out);
    // The object section appears only for a complete analysis, the only case in which objects are
    // decoded.
    if (d.analysis.complete()) {
        out += QStringLiteral("  Data objects: %1\n").arg(d.objects.size());
        for (const DecodedObject &o : d.objects) {
            out += QStringLiteral("    ") + o.ParamCode + QStringLiteral("  ");
            if (o.Known) {
                out += (o.Name.isEmpty() ? QStringLiteral("(no name)") : o.Name) + QStringLiteral(" = ") + o.Value;
                if (!o.Unit.isEmpty())
                    out += u' ' + o.Unit;
            } else {
                out += QStringLiteral("(not in the catalogue) = ") + o.Value;
            }
            if (!o.ErrorHint.isEmpty())
                out += QStringLiteral("  device error: ") + o.ErrorHint;
            out += QStringLiteral("  [") + o.Raw + QStringLiteral("]\n");
        }
    }
    // The result line lists every collected error, joined with "; ".
    out += d.failed() ? QStringLiteral("  Result: FAILED (") + d.errors.join(QStringLiteral("; ")) + QStringLiteral(")\n")
                      : QStringLiteral("  Result: OK\n");
    return out;
}

QJsonObject DecodedLineJson(const DecodedLine &d)
{
    const TFrameAnalysis &a = d.analysis;
    const TOnePackRecord &r = a.record;
    QJsonObject o{
        {QStringLiteral("line"), d.lineNumber},
        {QStringLiteral("ok"), !d.failed()},
        {QStringLiteral("errors"), QJsonArray::fromStringList(d.errors)},
        {QStringLiteral("escaped"), d.escaped},
        {QStringLiteral("frame"), d.frame},
        {QStringLiteral("layers"), nodesJson(a.layers)},
    };
    if (!d.note.isEmpty())
        o.insert(QStringLiteral("note"), d.note);
    // Header fields are written only when the analysis is complete; the serial and CRC blocks each
    // depend on their own read flags.
    if (a.complete()) {
        o.insert(QStringLiteral("site"), r.SiteNum);
        o.insert(QStringLiteral("equipment"), int(r.EquipmentNum));
        o.insert(QStringLiteral("command"), r.OperateFlag);
        o.insert(QStringLiteral("commandName"), r.AttributeName);
        o.insert(QStringLiteral("response"), r.ResponseFlag);
        o.insert(QStringLiteral("npFlag"), r.NPEachFlag);
    }
    if (a.serialRead)
        o.insert(QStringLiteral("serial"), QJsonObject{{QStringLiteral("value"), r.SerialId},
                                                       {QStringLiteral("ok"), a.serialOk}});
    if (a.crcRead)
        o.insert(QStringLiteral("crc"), QJsonObject{{QStringLiteral("received"), a.receivedCrc},
                                                    {QStringLiteral("computed"), r.CrcCheckHex},
                                                    {QStringLiteral("ok"), a.crcOk}});
    if (a.complete()) {
        QJsonArray objects;
        for (const DecodedObject &x : d.objects) {
            QJsonObject j{{QStringLiteral("code"), x.ParamCode},
                          {QStringLiteral("length"), x.Length},
                          {QStringLiteral("raw"), x.Raw},
                          {QStringLiteral("known"), x.Known},
                          {QStringLiteral("value"), x.Value}};
            // Name and unit are written only for codes found in the catalogue.
            if (x.Known) {
                j.insert(QStringLiteral("name"), x.Name);
                j.insert(QStringLiteral("unit"), x.Unit);
            }
            if (!x.ErrorHint.isEmpty())
                j.insert(QStringLiteral("deviceError"), x.ErrorHint);
            if (!x.Problem.isEmpty())
                j.insert(QStringLiteral("problem"), x.Problem);
            objects.append(j);
        }
        o.insert(QStringLiteral("objects"), objects);
    }
    return o;
}

QString DecodedLineError(const DecodedLine &d)
{
    // A NotHex line carries no errors, so a fixed reason stands in for the joined list.
    const QString reasons = d.kind == DecodedLine::Kind::NotHex ? QStringLiteral("not a hex frame")
                                                                 : d.errors.join(QStringLiteral("; "));
    return QStringLiteral("line %1: %2").arg(d.lineNumber).arg(reasons);
}
