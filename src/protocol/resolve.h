#pragma once

#include "protocol/replytext.h"

#include <QList>
#include <QString>

class Catalogue;

// One parameter item of a device reply, ready to show. Value, SourceContent and a
// written DestContent are views into one text the item shares with the rest of its
// reply (see ReplyText); copies of the item share it too, and a text taken out on its
// own is a QString of its own.
class TCommPackInfo
{
public:
    ReplyText Value;         // the whole data object as hex text (length, code, value)
    QString Len;             // object length in decimal
    QString ParamCode;       // four hex digits, high byte first, error nibble cleared
    QString Name;            // the parameter's name for the model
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

    // Points the item's texts into its reply's finished text: the object's digits at
    // valueAt (valueSize of them), the display text at destFrom unless destSize < 0.
    void bindReply(const QString &reply, qsizetype valueAt, qsizetype valueSize, qsizetype destFrom,
                   qsizetype destSize)
    {
        m_reply = reply;
        const char16_t *base = reinterpret_cast<const char16_t *>(m_reply.utf16());
        Value.setView(base + valueAt, valueSize);
        SourceContent.setView(base + valueAt + 6, valueSize - 6);
        if (destSize >= 0)
            DestContent.setView(base + destFrom, destSize);
    }

    void copyFrom(const TCommPackInfo &o)
    {
        m_reply = o.m_reply; // first: the views below point into it
        Value.copyAsIs(o.Value);
        Len = o.Len;
        ParamCode = o.ParamCode;
        Name = o.Name;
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
        Name = std::move(o.Name);
        SourceContent.moveAsIs(o.SourceContent);
        DestContent.moveAsIs(o.DestContent);
        AlertLevel = o.AlertLevel;
        ErrorHint = std::move(o.ErrorHint);
    }

    QString m_reply; // the reply's text the views point into; shared, never written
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
