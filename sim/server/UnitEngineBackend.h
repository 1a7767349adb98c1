#pragma once

#include "UnitBackend.h"

#include <QString>

#include <memory>

class Catalogue;
class UnitEngine;

// A hosted unit run by the unit simulator's engine: the model's full parameter set
// with plausible, slowly wandering readings. Built only when the unit simulator's
// library is part of the build.
class UnitEngineBackend : public UnitBackend
{
public:
    // The catalogue must outlive the backend.
    UnitEngineBackend(int equipmentType, const QString &equipmentCode, const Catalogue &catalogue);
    ~UnitEngineBackend() override;

    QByteArray handleFrame(const QByteArray &request) override;
    UnitEngine &engine() { return *m_engine; }

private:
    std::unique_ptr<UnitEngine> m_engine;
};
