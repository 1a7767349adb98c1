#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Catalogue;
struct TParameterRecord;

// The pure part of querying and setting a booster: cutting a command's data objects
// into pieces that each fit one device frame, taking apart the relayed device traffic
// of server command 01, the per-booster cache of query replies, and the one-object
// requests of the test-parameter box.
namespace querysplit {

// Hex digits a frame adds around its data objects (17 bytes).
inline constexpr int kFrameOverheadDigits = 34;

// The pieces of Dictate (data objects as hex text) for frames of at most MaxPackageLen
// bytes. Text that fits one frame is the only piece, as it is. Longer text is cut
// object by object (objects are never split; an object too big for any frame goes
// alone); blanks between objects are dropped, and so are five or fewer digits left
// over. A length byte that is not hex or below 3 cannot be walked past: the text from
// there on is dropped.
QStringList splitDictate(const QString &Dictate, int MaxPackageLen);

// Incoming command 01: booster ID code "@" IP address "&" port "^" device frame "#" name.
struct DeviceRelay
{
    QString EquipmentCode;
    QString EquipmentIp;
    QString EquipmentPort;
    QString SourcePackage; // the escaped device frame as hex text
    QString EquipmentName; // trimmed
};
// Nothing when a separator is missing.
std::optional<DeviceRelay> parseDeviceRelay(const QString &payload);

// A filed reply: command "^" booster ID code "#" data objects.
struct FiledReply
{
    QString OperateFlag;
    QString EquipmentCode;
    QString Data; // trimmed
};
QString filedReplyText(const QString &OperateFlag, const QString &EquipmentCode, const QString &Data);
std::optional<FiledReply> parseFiledReply(const QString &text);

// The cache of query replies (lstHistoryQueryPack): entries key ":" data objects, the
// key being the booster ID code, "#" and the active tab of the panel's PageControl1
// (activeTab < 0: the panel has none, the key ends with "#").
QString cacheKey(const QString &EquipmentCode, int activeTab);
// The key of an entry: its text before the first ":".
QString cacheEntryKey(const QString &entry);
// Files one reply's data objects under a key. newQuery: the reply is the first one of a
// new query, whose data replace what the entry held (an entry keeps the pieces of one
// query only, so a refresh every minute neither grows it nor leaves the first refresh's
// readings in front); otherwise the data are appended to the entry as a further piece.
// An entry that does not exist yet is added as key ":" data.
void fileQueryReply(QStringList &cache, const QString &key, const QString &data, bool newQuery = false);
// Removes the first entry with this key; false when there is none.
bool dropCacheEntry(QStringList &cache, const QString &key);
// The last readings of a booster, as the selection restores them: the trimmed data of
// every entry for the code, in order. For type 20 (k) the band selector picks the
// panel's entries: "00" (the tabbed panel) skips entries without a tab, "01" entries
// with one. Empty when nothing is cached.
QString cachedReadings(const QStringList &cache, const QString &EquipmentCode, int k, const QString &bandSelector);

// The test box's query object of a code: the catalogue's Len digits, the code's low
// and high byte and L - 3 zero bytes (at most 55). "" when Len is not a hex number.
QString queryObject(const TParameterRecord &rec, const QString &code);
// The test box's set object: Len digits, low and high byte and the value encoded by the
// parameter's type (FromNormalToASC). Throws ConversionError when the value cannot be
// encoded, or its encoding does not fill the object's L - 3 bytes.
QString setObject(const TParameterRecord &rec, const QString &code, const QString &value, const Catalogue &catalogue);

// The test box's choices for a settable code: the display texts of the one-byte types
// 0x01 ... 0x09 in their order, the labels of an enumeration (0x31); empty otherwise.
QStringList setChoices(const TParameterRecord &rec, const QString &code, const Catalogue &catalogue);

} // namespace querysplit
