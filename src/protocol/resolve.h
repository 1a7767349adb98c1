#pragma once

#include "protocol/replytext.h"

#include <QList>
#include <QString>

class Catalogue;

// One parameter item of a device reply, ready to show. Value, Name, SourceContent and
// DestContent are views into one text the item shares with the rest of its reply (see
// ReplyText); copies of the item share it too, and a text taken out on its own is a
// QString of its own. Len and a code known to the catalogue's code table come from
// static storage.
class TCommPackInfo
{
public:
    ReplyText Value;         // the whole data object as hex text (length, code, value)
    QString Len;             // object length in decimal
    QString ParamCode;       // four hex digits, high byte first, error nibble cleared
    ReplyText Name;          // the parameter's name for the model
    ReplyText SourceContent; // value bytes as hex text, wire order
    ReplyText DestContent;   // value as shown; ends in "!" when the device reported an error
    quint8 AlertLevel = 0;   // 0 normal, 1 alarm or off, 2 sleeping; enumerations: the value
    QString ErrorHint;       // name of the device's error code, "" when none

    TCommPackInfo() = default;
    TCommPackInfo(const TCommPackInfo &o) { copyFrom(o); }
    TCommPackInfo &operator=(const TCommPackInfo &o)
    {
        if (this != &o)
            copyFrom(o);
        return *this;
    }
    TCommPackInfo(TCommPackInfo &&o) noexcept { moveFrom(o); }
    TCommPackInfo &operator=(TCommPackInfo &&o) noexcept
    {
        if (this != &o)
            moveFrom(o);
        return *this;
    }

private:
    friend QList<TCommPackInfo> ResolveCommPack(const QString &, const QString &, const Catalogue &);

    // An item as the resolver notes it while its reply's text grows: offsets in
    // characters into that text.
    struct Place
    {
        qsizetype at;       // the object's digits
        qsizetype size;     // their count
        qsizetype nameFrom; // the name
        qsizetype nameSize;
        qsizetype destFrom; // the display text
        qsizetype destSize; // -1: DestContent stays a null text
        const void *param;  // the model's entry for the code
        quint8 alertLevel;
        char16_t errorKey;  // the code's error digit, '0' when none
    };

public:
    // For the resolver only (Place is its own): an item built in place in its list,
    // texts pointing into the reply's finished text, whose share it adopts.
    TCommPackInfo(SharedReplyText::Block *reply, const Place &p, QString len, QString code, QString errorHint)
        : Len(std::move(len)), ParamCode(std::move(code)), AlertLevel(p.alertLevel), ErrorHint(std::move(errorHint)),
          m_reply(SharedReplyText::adopt(reply))
    {
        const char16_t *base = m_reply.chars();
        Value.setView(base + p.at, p.size);
        SourceContent.setView(base + p.at + 6, p.size - 6);
        Name.setView(base + p.nameFrom, p.nameSize);
        if (p.destSize >= 0)
            DestContent.setView(base + p.destFrom, p.destSize);
    }

private:
    void copyFrom(const TCommPackInfo &o)
    {
        m_reply = o.m_reply; // first: the views below point into it
        Value.copyAsIs(o.Value);
        Len = o.Len;
        ParamCode = o.ParamCode;
        Name.copyAsIs(o.Name);
        SourceContent.copyAsIs(o.SourceContent);
        DestContent.copyAsIs(o.DestContent);
        AlertLevel = o.AlertLevel;
        ErrorHint = o.ErrorHint;
    }

    void moveFrom(TCommPackInfo &o) noexcept
    {
        m_reply = std::move(o.m_reply);
        Value.moveAsIs(o.Value);
        Len = std::move(o.Len);
        ParamCode = std::move(o.ParamCode);
        Name.moveAsIs(o.Name);
        SourceContent.moveAsIs(o.SourceContent);
        DestContent.moveAsIs(o.DestContent);
        AlertLevel = o.AlertLevel;
        ErrorHint = std::move(o.ErrorHint);
    }

    SharedReplyText m_reply; // the reply's text the views point into; never written
};

// The texts of an item point into its own shared text, not into the item: moving its
// bytes keeps them valid.
Q_DECLARE_TYPEINFO(TCommPackInfo, Q_RELOCATABLE_TYPE);

// Owns its items.
using TCommPackList = QList<TCommPackInfo>;

// Cuts data objects (hex text) apart and resolves them for a model (two hex digits).
// Never fails: a length byte below 3 empties the result; a conversion failure, a
// non-hex digit or a truncated object ends the walk and keeps the items read before.
// Codes unknown to the catalogue or unnamed for the model are left out.
TCommPackList ResolveCommPack(const QString &s, const QString &EquipmentType, const Catalogue &catalogue);
