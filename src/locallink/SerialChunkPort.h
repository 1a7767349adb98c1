#pragma once

#include "locallink/ChunkGatherer.h"

#include <QObject>
#include <QSerialPort>

// A serial port set up as the units expect (8 data bits, no parity, 1 stop bit, no flow
// control, DTR and RTS on) that hands received bytes over in chunks gathered until
// 100 ms of silence, and reports a port that failed while open as a hang-up.
// The local link and the add-equipment window each own one.
class SerialChunkPort : public QObject
{
    Q_OBJECT

public:
    explicit SerialChunkPort(QObject *parent = nullptr);
    ~SerialChunkPort() override;

    // Closes the port if open, then opens portName. False when it cannot be opened
    // (errorString() says why).
    bool open(const QString &portName, qint32 baudRate = 9600);
    void close();
    bool isOpen() const { return m_port.isOpen(); }
    QString portName() const { return m_port.portName(); }
    QString errorString() const { return m_errorString; }

    // Queues the bytes for writing; -1 when the port refuses them (closed, failed).
    qint64 write(const QByteArray &data);

    // The silence that ends a chunk (100 ms).
    ChunkGatherer &gatherer() { return m_gatherer; }

signals:
    void chunkReceived(const QByteArray &chunk);
    // The open port failed (device gone, read failure); the port is closed by then.
    void hangup();

private:
    void onReadyRead();
    void onErrorOccurred(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    ChunkGatherer m_gatherer;
    QString m_errorString;
};
