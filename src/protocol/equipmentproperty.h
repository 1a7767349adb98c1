#pragma once

// The Orvane unit's network settings as the add-booster window reads and writes them
// over its own serial port: the fixed property query, the checks and the item walk of
// an answer, what an answer changes on the window, and the Apply frame whose new site
// number and unit port come from the clock.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace equipmentproperty {

// Query (serial 1) to site 12345678, sub-device FF, for 0101, 0130, 0131, 0138, 0133,
// 0135, 0136, 0022, 0134, 0137, 013A and 0139, all zero; already escaped.
extern const char *const PropertyQueryFrame;

// One data object of an answer: the code as the walk reads it (four digits, high byte
// first, any device error nibble kept) and the value bytes as hex text.
struct PropertyItem
{
    QString code;
    QString raw;
    bool operator==(const PropertyItem &o) const { return code == o.code && raw == o.raw; }
};

// Walks the data objects. complete is false when the walk had to stop early: a length
// byte below 3 (it cannot advance or holds no code), a length that is not hex, or an
// object running past the end of the text.
struct ItemWalk
{
    QList<PropertyItem> items;
    bool complete = true;
};
ItemWalk walkItems(QStringView ObjStr);

enum class AnswerError { None, Crc, NpFlag, Walk };

// A received frame (hex text as it came off the wire, still escaped) checked as the
// window checks it: CRC, then the NP interaction flag (00, or 80 on a report), then a
// complete item walk.
struct PropertyAnswer
{
    AnswerError error = AnswerError::None;
    QString NPEachFlag;
    QString OperateFlag;
    QList<PropertyItem> items;
};
PropertyAnswer readAnswer(const QString &frameHex);

// What the window keeps from the last answer, also across closing and reopening it.
struct PropertyMemory
{
    QString SiteNum;    // raw hex, frame byte order; "" until a unit has answered
    QString ServerIp;   // dotted
    QString DomainName;
};

// What one answer changes on the window; fields left empty keep their controls.
struct PropertyView
{
    std::optional<bool> domainMode;       // rdoDomainName selected
    std::optional<QString> serverAddress; // cboServerIp
    std::optional<QString> serverHint;    // its hint ("" clears it)
    std::optional<QString> serverPort;
    std::optional<bool> autoIp;           // chkAutoIp ticked
    std::optional<QString> equipmentIp;
    std::optional<QString> subnetMask;
    std::optional<QString> defaultGateway;
    std::optional<QString> macAddress;    // read from the unit: light grey
    std::optional<QString> equipmentCode;
};

// Applies the items in order; the server-address mode uses the 0130 and 013A values
// known when its item comes. Nothing changes (memory included) and nothing is returned
// when a value cannot be decoded.
std::optional<PropertyView> applyItems(PropertyMemory &memory, const QList<PropertyItem> &items);

// A masked address box's text ("192.168.1  .10 ", blanks as spaces): true when every
// part is empty.
bool isBlankAddress(const QString &masked);
// The dotted address in the box (parts trimmed, leading zeros dropped), or nothing
// when it is not four numbers 0-255.
std::optional<QString> dottedAddress(const QString &masked);

// "12-" + month-day-hour-minute-second: a locally administered address of our own.
QString generatedMac(const QDateTime &now);
// A MAC read from the unit that does not begin with "12" is replaced before Apply.
bool macNeedsReplacing(const QString &mac);

struct ApplySettings
{
    QString SiteNum;        // from the last answer, frame byte order
    QString serverPort;     // decimal
    bool autoIp = false;
    QString equipmentIp;    // dotted; used when autoIp is off
    QString subnetMask;
    QString defaultGateway;
    QString macAddress;     // written when macWhite
    bool macWhite = false;
    bool domainMode = false;
    QString serverAddress;  // dotted in IP mode, the domain name in domain mode
};

// The new site number (day, hour, minute, second as four bytes of decimal digits) and
// the unit's own port (minutes and seconds as "nnss" + 1024) for a moment.
QString siteNumberAt(const QDateTime &now);
int unitPortAt(const QDateTime &now);

// The complete un-escaped set frame (hex text, serial 2), or "" with error set when a
// value cannot be written (not a number, a port beyond 16 bits, an address, a domain
// name longer than 50 bytes or not plain ASCII, a site number that is not 4 bytes).
QString buildApplyFrame(const ApplySettings &s, const QDateTime &now, QString *error = nullptr);

} // namespace equipmentproperty
