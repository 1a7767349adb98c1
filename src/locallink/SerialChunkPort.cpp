#include "locallink/SerialChunkPort.h"

#include "locallink/LocalLinkLog.h"

SerialChunkPort::SerialChunkPort(QObject *parent)
    : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialChunkPort::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialChunkPort::onErrorOccurred);
    connect(&m_gatherer, &ChunkGatherer::chunkReady, this, &SerialChunkPort::chunkReceived);
}

SerialChunkPort::~SerialChunkPort()
{
    // Quietly: no signals into a half-destroyed owner.
    m_port.disconnect(this);
    m_gatherer.disconnect(this);
    if (m_port.isOpen())
        m_port.close();
}

bool SerialChunkPort::open(const QString &portName, qint32 baudRate)
{
    close();
    m_errorString.clear();
    m_port.setPortName(portName);
    m_port.setBaudRate(baudRate);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_errorString = m_port.errorString();
        qCInfo(lcLocalLink) << "cannot open" << portName << m_errorString;
        m_port.clearError();
        return false;
    }
    // Some devices (pseudo-terminals) have no modem lines; that is no reason to fail.
    m_port.setDataTerminalReady(true);
    m_port.setRequestToSend(true);
    m_port.clearError();
    return true;
}

void SerialChunkPort::close()
{
    m_gatherer.clear();
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

qint64 SerialChunkPort::write(const QByteArray &data)
{
    if (!m_port.isOpen())
        return -1;
    return m_port.write(data);
}

void SerialChunkPort::onReadyRead()
{
    m_gatherer.append(m_port.readAll());
}

void SerialChunkPort::onErrorOccurred(QSerialPort::SerialPortError error)
{
    // A read that finds the device readable but gets nothing (a vanished USB adapter or
    // pseudo-terminal) repeats forever as ReadError unless the port is closed.
    const bool failed = error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
    if (!failed || !m_port.isOpen())
        return;
    m_errorString = m_port.errorString();
    qCInfo(lcLocalLink) << "port" << m_port.portName() << "failed:" << m_errorString;
    close();
    emit hangup();
}
