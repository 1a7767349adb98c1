#include "UnitEngineBackend.h"

#include "UnitEngine.h"

UnitEngineBackend::UnitEngineBackend(int equipmentType, const QString &equipmentCode, const Catalogue &catalogue)
{
    // Each unit its own site number, stable across runs.
    const quint32 site = (qHash(equipmentCode, 0x5eed) & 0x7FFFFFFFu) | 0x00010000u;
    m_engine = std::make_unique<UnitEngine>(equipmentType, equipmentCode, site, catalogue);
    m_engine->setRandomSeed(site);
}

UnitEngineBackend::~UnitEngineBackend() = default;

QByteArray UnitEngineBackend::handleFrame(const QByteArray &request)
{
    // Readings move a step between requests, so stored readings differ over time.
    m_engine->tick();
    return m_engine->handleFrame(request);
}
