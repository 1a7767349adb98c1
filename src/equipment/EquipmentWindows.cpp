/*
 * Builds the add, edit and recycle-bin windows once from one shared context and opens them modally
 * from the menu handlers. The property window borrows the local link's serial port:
 * miSetEquipmentPropertyClick closes the link and marks the add window with the "localLinkClosed"
 * property, and the finished handler clears that mark and reopens the port. Because the plain "Add
 * Booster" path never sets the mark, closing that window never reopens a port it did not close.
 */
#include "equipment/EquipmentWindows.h"

#include "core/Dialogs.h"
#include "core/NetD.h"
#include "equipment/AddEquipmentF.h"
#include "equipment/ModifyEquipmentF.h"
#include "equipment/RecycleEquipmentF.h"
#include "locallink/TLocalCom.h"

EquipmentWindows::EquipmentWindows(const EquipmentContext &context, QWidget *parent)
    : m_context(context)
    , m_add(std::make_unique<TfrmAddEquipment>(context, parent))
    , m_modify(std::make_unique<TfrmModifyEquipment>(context, parent))
    , m_recycle(std::make_unique<TfrmRecycleEquipment>(context, parent))
{
    // The local link takes its port back once the property window has closed (also
    // when the window was shown without a nested loop).
    QObject::connect(m_add.get(), &QDialog::finished, m_add.get(), [this] {
        if (netD().RemoteMode || !m_add->property("localLinkClosed").toBool())
            return;
        m_add->setProperty("localLinkClosed", false);
        // When loginComName is unset, the port is reopened with an empty name.
        if (TLocalCom *link = netD().LocalCom)
            link->OpenCom(m_context.loginComName ? m_context.loginComName() : QString());
    });
}

EquipmentWindows::~EquipmentWindows() = default;

void EquipmentWindows::miAddEquipmentClick()
{
    dialogs().showModal(m_add.get());
}

void EquipmentWindows::miEquipmentRecycleClick()
{
    dialogs().showModal(m_recycle.get());
}

void EquipmentWindows::miSetEquipmentPropertyClick()
{
    if (TLocalCom *link = netD().LocalCom) {
        link->CloseCom();
        m_add->setProperty("localLinkClosed", true);
    }
    dialogs().showModal(m_add.get());
}
