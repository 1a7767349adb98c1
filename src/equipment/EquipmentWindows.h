#pragma once

#include "equipment/EquipmentContext.h"

#include <memory>

class QWidget;
class TfrmAddEquipment;
class TfrmModifyEquipment;
class TfrmRecycleEquipment;

// The three booster-record windows, made once at start-up and kept to the end.
class EquipmentWindows
{
public:
    EquipmentWindows(const EquipmentContext &context, QWidget *parent);
    ~EquipmentWindows();

    TfrmAddEquipment *add() const { return m_add.get(); }
    TfrmModifyEquipment *modify() const { return m_modify.get(); }
    TfrmRecycleEquipment *recycle() const { return m_recycle.get(); }

    // "Add Booster": the add window, modally.
    void miAddEquipmentClick();
    // "Booster Recycle Bin": the bin, modally.
    void miEquipmentRecycleClick();
    // "Set Orvane Property" (local mode): the local link lets go of the port while the
    // window holds it, and takes it again once the window has closed.
    void miSetEquipmentPropertyClick();

private:
    EquipmentContext m_context;
    std::unique_ptr<TfrmAddEquipment> m_add;
    std::unique_ptr<TfrmModifyEquipment> m_modify;
    std::unique_ptr<TfrmRecycleEquipment> m_recycle;
};
