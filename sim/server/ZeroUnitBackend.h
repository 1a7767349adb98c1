#pragma once

#include "UnitBackend.h"

#include <QHash>
#include <QString>

// The server's own minimal unit: it knows its ID code (0022) and equipment type
// (0003), answers every other queried object with zero bytes unless a value was set,
// and stores what a set writes. Enough for the server's flows and tests when no
// fuller unit engine is at hand.
class ZeroUnitBackend : public UnitBackend
{
public:
    ZeroUnitBackend(const QString &equipmentCode, quint8 equipmentType,
                    const QByteArray &siteNum = QByteArray::fromHex("01000000"), quint8 equipmentNum = 0x00);

    QByteArray handleFrame(const QByteArray &request) override;

    // The value bytes a query of the code answers from now on (cut or zero-padded to
    // the asked length).
    void setValue(quint16 code, const QByteArray &value);
    QByteArray value(quint16 code) const { return m_values.value(code); }

    int framesHandled() const { return m_framesHandled; }
    // Bytes of the largest request frame so far, un-escaped.
    int largestRequest() const { return m_largestRequest; }

private:
    QHash<quint16, QByteArray> m_values;
    QByteArray m_siteNum;
    quint8 m_equipmentNum;
    int m_framesHandled = 0;
    int m_largestRequest = 0;
};
