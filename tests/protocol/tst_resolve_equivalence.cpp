// The resolver's own speed-up against the plain walk: the per-model catalogue snapshot,
// the one shared text per reply and the in-place reading of values must give what a
// straightforward walk gives (one catalogue lookup and one Name-column parse per
// object, every text built on its own), field for field, on thousands of generated
// replies and on catalogues that change between calls. The value conversion itself is
// shared by both walks: its own tables (tst_valueconv, tst_valueconv_limits) check it
// against independent expected values.

#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/hex.h"
#include "protocol/resolve.h"
#include "protocol/valueconv.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QStringList>
#include <QtTest>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

namespace reference {
namespace {

// Object lengths as text, shared rather than formatted per item.
const QString &lengthText(int L)
{
    // Built once, on first call, by the lambda; 256 entries cover every value a length byte can
    // hold.
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> t;
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = QString::number(i);
        return t;
    }();
    // Masking with 0xFF keeps the index inside the table for any int.
    return texts[size_t(L & 0xFF)];
}

// The catalogue's data type, two hex digits (blanks around allowed); -1 when not hex.
int dataType(QStringView text)
{
    const QStringView t = text.trimmed();
    // At most seven hex digits keep v inside int: "7FFFFFFF", eight digits, gives -1, as do an
    // empty or blank text.
    if (t.isEmpty() || t.size() > 7)
        return -1;
    int v = 0;
    for (QChar c : t) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

bool allHex(QStringView s)
{
    // An empty view counts as all hex, so the length and object checks alone decide on short
    // input.
    for (QChar c : s)
        if (HexDigitValue(c) < 0)
            return false;
    return true;
}


TCommPackList refResolveCommPack(const QString &s, const QString &EquipmentType, const Catalogue &catalogue)
{
    TCommPackList list;
    const QStringView all(s);
    qsizetype pos = 0;
    while (pos < all.size()) {
        // At the end of the text mid gives a single digit, which then is the whole length: "2"
        // gives 2 and "A" gives 10.
        const QStringView lengthDigits = all.mid(pos, 2);
        if (!allHex(lengthDigits)) {
            break;
        }
        int L = 0;
        for (QChar c : lengthDigits)
            L = L * 16 + HexDigitValue(c);
        // A length below three bytes cannot hold the code, and this discards every item found so
        // far.
        if (L < 3) {
            list.clear();
            break;
        }
        const QStringView object = all.mid(pos, 2 * L);
        // A short or non-hex object ends the walk, keeping the items already found.
        if (object.size() < 2 * L || !allHex(object)) {
            break;
        }
        pos += 2 * L;

        // Code digits: high byte first, the error nibble cleared.
        char16_t digits[4] = {object.at(4).unicode(), object.at(5).unicode(), object.at(2).unicode(),
                              object.at(3).unicode()};
        const QChar errorKey(digits[0]);
        digits[0] = u'0';
        // fromRawData does not copy, so code points into the digits buffer on the stack; it is
        // used only for the lookup, and the item takes found.key() instead.
        const QString code = QString::fromRawData(reinterpret_cast<const QChar *>(digits), 4);
        const auto found = catalogue.lstParamProperty.constFind(code);
        if (found == catalogue.lstParamProperty.constEnd())
            continue;
        const TParameterRecord *record = &found.value();
        // An empty name means the model does not show this code: it is skipped and the walk goes
        // on.
        QString name = Catalogue::ParamNameForType(record->ParamName, EquipmentType);
        if (name.isEmpty())
            continue; // not shown for this model
        const QString &paramCode = found.key();

        TCommPackInfo item;
        const QString source = object.mid(6).toString();
        item.SourceContent = source;
        if (errorKey != QLatin1Char('0'))
            item.ErrorHint = catalogue.GetCommError(QString(errorKey));
        QString shown;
        try {
            const int type = dataType(record->ParamType);
            // An unusable catalogue type throws the same error as a failed conversion, so both end
            // the walk.
            if (type < 0)
                throw ConversionError(QStringLiteral("'%1' is not a valid data type").arg(record->ParamType));
            shown = FromAscToNormal(paramCode, source, type, item.AlertLevel, record->ParamUnit, catalogue);
        } catch (const ConversionError &) {
            break;
        }
        // Any nonzero error nibble marks the shown value with '!'; the object was already checked
        // to be hex, so the value is never -1.
        if (HexDigitValue(errorKey) > 0)
            shown += QLatin1Char('!');
        item.DestContent = shown;
        item.Value = object.toString();
        // Items share one length text per value instead of formatting a new one.
        item.Len = lengthText(L);
        item.ParamCode = paramCode;
        item.Name = std::move(name);
        list.append(std::move(item));
    }
    return list;
}

} // namespace
} // namespace reference

namespace {

const int kTypes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x10, 0x11, 0x12, 0x14,
                      0x16, 0x17, 0x18, 0x19, 0x21, 0x22, 0x23, 0x24, 0x27, 0x30, 0x31, 0x41, 0x42, 0x71, 0x55};
// Scale codes with divisors that are powers of ten, fractions, zero, junk, blanks.
const char *const kDivisors[][2] = {{"61", "10"},   {"62", "100"},  {"63", "0.1"},  {"64", "0"},
                                    {"65", "1000"}, {"66", " x&7 "}, {"67", "1e1"},  {"68", "10.0"},
                                    {"69", "25"},   {"6A", "-10"},  {"6B", " 1000 "}, {"6C", "1"},
                                    {"6D", "0.001"}, {"6E", "100000000000000000000"}, {"6F", "1000000"}};
// Unit texts include the scale codes of kDivisors plus unknown codes, empty, padded, non-hex and
// overlong texts.
const char *const kUnits[] = {"00", "01", "60", "61", "62", "63", "64", "65", "66", "67", "68", "69", "6A",
                              "6B", "6C", "6D", "6E", "6F", "7F", "", " 61 ", "ZZ", "FFFFFFFFF", "6G"};
// Odd model texts ("7", "001", " 01", "") check that a model is matched by its exact text form.
const char *const kModels[] = {"01", "02", "07", "7", "001", " 01", ""};

// A value in [0, n).
int pick(QRandomGenerator &rng, int n)
{
    return int(rng.bounded(quint32(n)));
}

// Two hex digits of the low byte, upper case unless lower is asked for.
QString hexByte(int b, bool lower = false)
{
    QString s = QStringLiteral("%1").arg(b & 0xFF, 2, 16, QLatin1Char('0'));
    return lower ? s : s.toUpper();
}

QString typeText(QRandomGenerator &rng)
{
    // Each of the four odd forms comes one time in twelve; otherwise a listed type.
    switch (pick(rng, 12)) {
    case 0: return QStringLiteral("ZZ");
    case 1: return QString();
    case 2: return QStringLiteral(" 16 ");
    case 3: return QStringLiteral("7FFFFFFF");
    default: return hexByte(kTypes[pick(rng, std::size(kTypes))]);
    }
}

QString nameColumn(QRandomGenerator &rng, const QString &code)
{
    // Entries take the form model*x:label;&. Each model is left out one time in three, and one
    // label in ten is empty; labels carry blanks around them.
    QString names;
    for (const char *model : {"01", "02", "07", "7"}) {
        if (pick(rng, 3) == 0)
            continue;
        const QString label = pick(rng, 10) == 0 ? QString() : QStringLiteral(" Name %1 for %2 ").arg(code, model);
        names += QStringLiteral("%1*x:%2;&").arg(QLatin1String(model), label);
    }
    if (pick(rng, 8) == 0 && names.endsWith(QLatin1String(";&")))
        names.chop(2); // a last entry without its ";&"
    return names;
}

QString randomCode(QRandomGenerator &rng)
{
    switch (pick(rng, 10)) {
    // Case 0 gives lower-case hex digits, case 1 a first digit that is not 0, which no resolved
    // code can equal since the walk clears the error nibble, case 2 a leading blank; the rest stay
    // in 0000–007F.
    case 0: return QStringLiteral("0%1").arg(pick(rng, 0x1000), 3, 16, QLatin1Char('0')); // lower case
    case 1: return QStringLiteral("%1").arg(0x1000 + pick(rng, 0xF000), 4, 16, QLatin1Char('0')).toUpper();
    case 2: return QStringLiteral(" 0%1").arg(pick(rng, 0x100), 2, 16, QLatin1Char('0')).toUpper();
    default: return QStringLiteral("0%1").arg(pick(rng, 0x80), 3, 16, QLatin1Char('0')).toUpper();
    }
}

bool isNumberType(int type)
{
    switch (type) {
    case 0x11: case 0x12: case 0x14: case 0x16: case 0x17: case 0x18: case 0x19: case 0x27: case 0x41: case 0x42:
        return true;
    default:
        return false;
    }
}

// Mostly rows a shipped catalogue holds; now and then an odd one.
TParameterRecord randomRecord(QRandomGenerator &rng, const QString &code)
{
    TParameterRecord r;
    r.Flag = QStringLiteral("1");
    // One record in six gets an odd type and any unit; otherwise a listed type, with a numeric
    // type getting a scale code half the time and "00" the rest.
    if (pick(rng, 6) == 0) {
        r.ParamType = typeText(rng);
        r.ParamUnit = QString::fromLatin1(kUnits[pick(rng, std::size(kUnits))]);
    } else {
        const int type = kTypes[pick(rng, std::size(kTypes))];
        r.ParamType = hexByte(type);
        static const char *const scales[] = {"61", "62", "63", "65", "6B", "6C", "6D", "6F", "68", "69"};
        r.ParamUnit = isNumberType(type) && pick(rng, 2) ? QString::fromLatin1(scales[pick(rng, std::size(scales))])
                                                         : QStringLiteral("00");
    }
    r.CanSet = QStringLiteral("01");
    r.Len = QStringLiteral("07");
    r.ParamName = nameColumn(rng, code);
    return r;
}

Catalogue randomCatalogue(QRandomGenerator &rng)
{
    Catalogue c;
    // Repeated random codes overwrite one another, so a catalogue can hold fewer than 90 entries.
    // Each code-name list includes a malformed "x#Bad" entry.
    for (int i = 0; i < 90; ++i) {
        const QString code = randomCode(rng);
        c.lstParamProperty.insert(code, randomRecord(rng, code));
        c.lstCodeNameParam[code] = {QStringLiteral("0#Off"), QStringLiteral("1# On "), QStringLiteral("x#Bad")};
    }
    for (const auto &d : kDivisors)
        c.lstProportionalNameParam.insert(QString::fromLatin1(d[0]), QString::fromLatin1(d[1]));
    c.lstCommError.insert(QStringLiteral("1"), QStringLiteral("Object identifier unknown"));
    // A lower-case error key, matched when an object's error nibble is written in lower case.
    c.lstCommError.insert(QStringLiteral("a"), QStringLiteral("Lower-case key"));
    c.lstEquipmentType << QStringLiteral("1#Alder") << QStringLiteral("2# Linden ") << QStringLiteral("x#Bad");
    return c;
}

// Value bytes as a parameter of this type usually carries them.
QList<int> randomValue(QRandomGenerator &rng, int type)
{
    QList<int> bytes;
    // The width starts random in 0–8 for types with no usual width, and one value in ten gets a
    // random width of 0–11 instead of its usual one.
    int width = pick(rng, 9);
    switch (type) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07: case 0x08: case 0x09:
    case 0x11: case 0x12: case 0x30: case 0x31: width = 1; break;
    case 0x14: case 0x16: case 0x17: case 0x18: case 0x27: width = 2; break;
    case 0x19: case 0x41: case 0x23: case 0x71: width = 4; break;
    case 0x42: width = 8; break;
    case 0x22: width = 7; break;
    case 0x24: width = 6; break;
    case 0x21: width = pick(rng, 64); break;
    default: break;
    }
    if (pick(rng, 10) == 0)
        width = pick(rng, 12); // a device that sends another width
    for (int b = 0; b < width; ++b) {
        if (type == 0x21)
            bytes << (pick(rng, 4) == 0 ? 0x20 * pick(rng, 2) : 'A' + pick(rng, 26));
        else if (type == 0x22)
            bytes << (pick(rng, 10) << 4 | pick(rng, 10));
        else if (type == 0x42 && b >= 4)
            bytes << (bytes.at(3) >= 0x80 ? 0xFF : 0);
        else if (width == 1 && type < 0x10)
            bytes << pick(rng, 3);
        else
            bytes << pick(rng, 256);
    }
    return bytes;
}

// One data object for a code in frame order; mostly well formed.
QString randomObject(QRandomGenerator &rng, const QString &code, const Catalogue &c)
{
    bool ok = false;
    const int number = code.toInt(&ok, 16);
    const bool lower = pick(rng, 12) == 0;
    const int errorNibble = pick(rng, 6) == 0 ? pick(rng, 16) : 0;
    // A code that does not parse as hex gets a random code value instead.
    const int codeValue = ok ? number : pick(rng, 0x10000);
    const TParameterRecord *record = c.findParam(code);
    // Without a record the type is random, so the value width is random too.
    const int type = record ? record->ParamType.toInt(nullptr, 16) : pick(rng, 0x80);
    const QList<int> value = randomValue(rng, type);
    // The length byte counts the value bytes plus itself and the two code bytes; the high byte
    // carries the code's third hex digit, with the error nibble above it.
    QString object = hexByte(int(value.size()) + 3) + hexByte(codeValue & 0xFF, lower)
        + hexByte(((codeValue >> 8) & 0x0F) | errorNibble << 4, lower);
    for (int b : value)
        object += hexByte(b, lower);
    return object;
}

QString randomReply(QRandomGenerator &rng, const Catalogue &c)
{
    const QStringList codes = c.lstParamProperty.keys();
    QString s;
    // Up to 39 objects; one in eight uses a fresh random code that may be absent from the
    // catalogue.
    const int objects = pick(rng, 40);
    for (int i = 0; i < objects; ++i)
        s += randomObject(rng, pick(rng, 8) == 0 ? randomCode(rng) : codes.at(pick(rng, codes.size())), c);
    // One reply in sixteen each gets a too-small length, a cut end of up to four characters, a 'G'
    // or a blank at a random place.
    switch (pick(rng, 16)) {
    case 0: s += QStringLiteral("02") + randomObject(rng, codes.first(), c); break; // empties the result
    case 1: s.chop(pick(rng, 5)); break;                                           // truncated
    case 2: if (!s.isEmpty()) s[pick(rng, s.size())] = QLatin1Char('G'); break;     // not hex
    case 3: if (!s.isEmpty()) s[pick(rng, s.size())] = QLatin1Char(' '); break;
    default: break;
    }
    return s;
}

// Field by field, as the texts read.
QString difference(const TCommPackList &got, const TCommPackList &want)
{
    // An empty result means the lists agree; otherwise it names the first difference found.
    if (got.size() != want.size())
        return QStringLiteral("%1 items instead of %2").arg(got.size()).arg(want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        const TCommPackInfo &g = got.at(i), &w = want.at(i);
        const std::pair<QString, QString> texts[] = {
            {g.Value, w.Value}, {g.Len, w.Len}, {g.ParamCode, w.ParamCode}, {g.Name, w.Name},
            {g.SourceContent, w.SourceContent}, {g.DestContent, w.DestContent}, {g.ErrorHint, w.ErrorHint}};
        for (const auto &[a, b] : texts)
            if (a != b)
                return QStringLiteral("item %1: \"%2\" instead of \"%3\"").arg(i).arg(a, b);
        if (g.AlertLevel != w.AlertLevel)
            return QStringLiteral("item %1: alert level %2 instead of %3").arg(i).arg(g.AlertLevel).arg(w.AlertLevel);
    }
    return QString();
}

// A change of the kind a reload or a hand edit makes.
void mutate(QRandomGenerator &rng, Catalogue &c)
{
    const QStringList codes = c.lstParamProperty.keys();
    const QString code = codes.at(pick(rng, codes.size()));
    // The five changes are a new name column, a new type text, removing a code, adding a code and
    // giving a scale code another divisor.
    switch (pick(rng, 5)) {
    case 0: c.lstParamProperty[code].ParamName = nameColumn(rng, code); break;
    case 1: c.lstParamProperty[code].ParamType = typeText(rng); break;
    case 2: c.lstParamProperty.remove(code); break;
    case 3: {
        const QString added = randomCode(rng);
        c.lstParamProperty.insert(added, randomRecord(rng, added));
        break;
    }
    default: {
        const auto &d = kDivisors[pick(rng, std::size(kDivisors))];
        c.lstProportionalNameParam.insert(QString::fromLatin1(d[0]),
                                          QString::fromLatin1(kDivisors[pick(rng, std::size(kDivisors))][1]));
        break;
    }
    }
}

} // namespace

class TestResolveEquivalence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void generatedReplies();
    void catalogueChangesBetweenCalls();
};

void TestResolveEquivalence::initTestCase()
{
    // Every refused object would log a line.
    QLoggingCategory::setFilterRules(QStringLiteral("orvane.protocol.*.debug=false"));
}

void TestResolveEquivalence::generatedReplies()
{
    // A fixed seed makes every reply reproducible; six catalogues each answer a thousand replies.
    QRandomGenerator rng(20240611);
    int items = 0;
    for (int round = 0; round < 6; ++round) {
        const Catalogue catalogue = randomCatalogue(rng);
        for (int frame = 0; frame < 1000; ++frame) {
            const QString s = randomReply(rng, catalogue);
            // All models are drawn, including the odd forms that should match nothing.
            const QString model = QString::fromLatin1(kModels[pick(rng, std::size(kModels))]);
            const TCommPackList got = ResolveCommPack(s, model, catalogue);
            const QString fault = difference(got, reference::refResolveCommPack(s, model, catalogue));
            QVERIFY2(fault.isEmpty(), qPrintable(model + " " + s + ": " + fault));
            items += int(got.size());
        }
    }
    // The replies must exercise the decoder, not only its refusals.
    QVERIFY2(items > 8000, qPrintable(QString::number(items)));
}

void TestResolveEquivalence::catalogueChangesBetweenCalls()
{
    QRandomGenerator rng(77);
    Catalogue catalogue = randomCatalogue(rng);
    for (int step = 0; step < 400; ++step) {
        // The catalogue is changed before each step, so the resolver must answer from its current
        // content.
        mutate(rng, catalogue);
        // A copy answers for itself, before and after its own change.
        Catalogue copy = catalogue;
        for (int k = 0; k < 3; ++k) {
            const QString s = randomReply(rng, catalogue);
            // Only the first four models are drawn here: "01", "02", "07" and "7".
            const QString model = QString::fromLatin1(kModels[pick(rng, 4)]);
            QString fault = difference(ResolveCommPack(s, model, catalogue),
                                       reference::refResolveCommPack(s, model, catalogue));
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("step %1: ").arg(step) + fault));
            mutate(rng, copy);
            fault = difference(ResolveCommPack(s, model, copy), reference::refResolveCommPack(s, model, copy));
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("copy, step %1: ").arg(step) + fault));
        }
    }
}

// Runs the tests with no application object.
QTEST_APPLESS_MAIN(TestResolveEquivalence)
#include "tst_resolve_equivalence.moc"
