#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// The server's end of the link to one unit: wire frames out, wire frames in. The
// identity fields are learned when the unit identifies itself.
class UnitLink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void send(const QByteArray &wire) = 0;
    virtual void close() = 0;
    // Where the unit is, as the device-traffic relay reports it.
    virtual QString peerAddress() const = 0;
    virtual quint16 peerPort() const = 0;

    QString equipmentCode() const { return m_equipmentCode; }
    QString equipmentType() const { return m_equipmentType; }
    QByteArray siteNum() const { return m_siteNum; }
    quint8 equipmentNum() const { return m_equipmentNum; }
    bool isIdentified() const { return !m_equipmentCode.isEmpty(); }

    void setAddressing(const QByteArray &siteNum, quint8 equipmentNum)
    {
        m_siteNum = siteNum;
        m_equipmentNum = equipmentNum;
    }
    void setIdentity(const QString &code, const QString &type)
    {
        m_equipmentCode = code;
        m_equipmentType = type;
    }

signals:
    void frameReceived(const QByteArray &wire);
    void closed();

private:
    QString m_equipmentCode;
    QString m_equipmentType;
    QByteArray m_siteNum = QByteArray::fromHex("78563412");
    quint8 m_equipmentNum = 0xFF;
};
