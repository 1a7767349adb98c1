// Feeds data objects to ResolveCommPack and texts to the value conversions and range
// hints. Whatever comes in: no crash, no out-of-bounds read, only ConversionError
// escapes the conversions, and every resolved item is well formed.

#include "protocol/catalogue.h"
#include "protocol/conversionerror.h"
#include "protocol/resolve.h"
#include "protocol/valueconv.h"

#include <QLoggingCategory>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

// The second input byte picks one of these 29 data types, so a single parameter table covers each
// of them.
const int kTypes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x10, 0x11, 0x12, 0x14, 0x16,
                      0x17, 0x18, 0x19, 0x21, 0x22, 0x23, 0x24, 0x27, 0x30, 0x31, 0x41, 0x42, 0x71, 0x55};
// The third byte picks a unit. Only 61 to 65 are in lstProportionalNameParam, so "00", "60", "6F",
// the empty text and the non-hex "ZZ" make the unit lookup miss.
const char *const kUnits[] = {"00", "60", "61", "62", "63", "64", "65", "6F", "", "ZZ"};

// One parameter per data type and unit: code 0xTTUU-ish, named for models 01 and 02.
Catalogue makeCatalogue()
{
    Catalogue c;
    // Steps through 0 to 15 across all types, so each of a type's ten units takes a different low
    // digit.
    int unitIndex = 0;
    for (int type : kTypes) {
        for (const char *unit : kUnits) {
            // For example, type 0x16 with unitIndex 3 gives 0x163, written as "0163". Every type
            // is below 0x100, so the code keeps a leading '0', which the check on ParamCode relies
            // on. No two types share a high part, so each code is unique.
            const QString code = QStringLiteral("%1").arg(((type & 0xFF) << 4 | unitIndex) & 0x0FFF, 4, 16, QLatin1Char('0')).toUpper();
            TParameterRecord r;
            r.Flag = QStringLiteral("1");
            // Two upper-case hex digits: type 0x16 becomes "16" and type 0 becomes "00".
            r.ParamType = QStringLiteral("%1").arg(type, 2, 16, QLatin1Char('0')).toUpper();
            r.ParamUnit = QString::fromLatin1(unit);
            r.CanSet = QStringLiteral("01");
            r.Len = QStringLiteral("07");
            // Carries a name for models 01 and 02, which are the two models the resolver is asked
            // for below.
            r.ParamName = QStringLiteral("01*a:P%1;&02*b: Q ;&").arg(code);
            c.lstParamProperty.insert(code, r);
            unitIndex = (unitIndex + 1) % 16;
        }
    }
    // Besides plain ratios, the map holds a zero and a non-number, so the conversions meet both.
    c.lstProportionalNameParam.insert(QStringLiteral("61"), QStringLiteral("10"));
    c.lstProportionalNameParam.insert(QStringLiteral("62"), QStringLiteral("0.1"));
    c.lstProportionalNameParam.insert(QStringLiteral("63"), QStringLiteral("0"));
    c.lstProportionalNameParam.insert(QStringLiteral("64"), QStringLiteral("abc"));
    c.lstProportionalNameParam.insert(QStringLiteral("65"), QStringLiteral("1000"));
    c.lstCommError.insert(QStringLiteral("1"), QStringLiteral("Unknown object"));
    // Besides a well-formed entry, there is one with a non-numeric code and one with no '#'.
    c.lstEquipmentType << QStringLiteral("1#Alder") << QStringLiteral("x#Bad") << QStringLiteral("2");
    // Only type 0x31 parameters get code names, and one of those names has no code before its '#'.
    for (const auto &[code, rec] : c.lstParamProperty.asKeyValueRange())
        if (rec.ParamType == QLatin1String("31"))
            c.lstCodeNameParam.insert(code, {QStringLiteral("0#Off"), QStringLiteral("1#On"), QStringLiteral("#")});
    TParameterHintInfo hint;
    hint.ParameterCodeStr = QStringLiteral("0001;0002;");
    c.lstParameterHint1.push_back(hint);
    return c;
}

QString toHex(const uint8_t *data, size_t size)
{
    // Upper-case, two digits per byte: the byte 0x3C becomes "3C".
    static const char digits[] = "0123456789ABCDEF";
    QString s;
    s.reserve(qsizetype(size * 2));
    for (size_t i = 0; i < size; ++i) {
        s += QLatin1Char(digits[data[i] >> 4]);
        s += QLatin1Char(digits[data[i] & 0xF]);
    }
    return s;
}

// Aborting makes the fuzzer keep the input that broke a rule.
void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built once for all runs. Debug logging is switched off first so that it does not dominate
    // the work.
    static const Catalogue catalogue = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
        return makeCatalogue();
    }();
    if (size < 3)
        return 0;
    // The first three bytes choose the mode, type and unit. They are then dropped from the input.
    const int mode = data[0] % 4;
    const int type = kTypes[data[1] % (sizeof kTypes / sizeof kTypes[0])];
    const QString unit = QString::fromLatin1(kUnits[data[2] % (sizeof kUnits / sizeof kUnits[0])]);
    data += 3;
    size -= 3;

    switch (mode) {
    case 0:
    case 1: {
        // Structured objects (bytes as hex) or raw text, for both models.
        const QString s = mode == 0 ? toHex(data, size)
                                    : QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
        // The parity of the remaining size picks the model.
        const QString model = (size & 1) ? QStringLiteral("01") : QStringLiteral("02");
        const TCommPackList items = ResolveCommPack(s, model, catalogue);
        for (const TCommPackInfo &item : items) {
            // A resolved value has two hex digits per byte of its length, is at least three bytes
            // long, and is taken verbatim from the input.
            check(item.Value.size() == 2 * item.Len.toInt());
            check(item.Len.toInt() >= 3);
            check(item.ParamCode.size() == 4 && item.ParamCode.at(0) == QLatin1Char('0'));
            check(!item.Name.isEmpty());
            check(s.contains(item.Value));
        }
        break;
    }
    case 2: {
        const QString hex = toHex(data, size);
        quint8 level = 0;
        try {
            FromAscToNormal(QStringLiteral("0001"), hex, type, level, unit, catalogue);
        } catch (const ConversionError &) {
        }
        // This call sits outside any try: hex text is expected not to throw, so any exception ends
        // the run as a finding. The digit count runs from 0 to 4.
        HexToFloat(hex, int(size % 5));
        try {
            HexToFloat(QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size)), 2);
        } catch (const ConversionError &) {
        }
        break;
    }
    default: {
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
        // The width runs from 0 to 59.
        const int width = int(size % 60);
        try {
            const QString wire = FromNormalToASC(QStringLiteral("0001"), text, type, width, unit, catalogue);
            // The wire text must be whole bytes of upper-case hex.
            check(wire.size() % 2 == 0);
            for (QChar c : wire)
                check((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')));
        } catch (const ConversionError &) {
        }
        try {
            TParameterHintList hints(1);
            hints[0].ParameterCodeStr = QStringLiteral("0001;");
            // The fuzzed text serves as the range to analyse.
            hints[0].ValueRange = text;
            QString content;
            Catalogue::AnalysisParameterHint(hints, QStringLiteral("0001"), 1, content, text);
        } catch (const ConversionError &) {
        }
        try {
            GetDecimalPlaces(text);
        } catch (const ConversionError &) {
        }
        // Each range grows the text by up to 1000 codes; a few are enough here.
        if (text.count(QLatin1Char('-')) <= 8) {
            QString codes = text;
            Catalogue::expandCodeRanges(codes);
        }
        break;
    }
    }
    return 0;
}
