/*
 * Builds the MODBUS Extract dialog from RTU address and register edits and a two-item mode group,
 * and writes them out as criteria fields. Choosing the second item, which extracts queries,
 * disables the register edit. fillInput still sends the register text under "index" in both modes.
 */
#include "app/modExtract.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/RadioGroup.h"

namespace pex::app {

TmodExtractForm::TmodExtractForm(QWidget* parent) : CriteriaDialog(parent, "MODBUS Extract", "Extract", true) {
    setObjectName("modExtractForm");
    auto* form = new QFormLayout;
    AddressEdit = addNumberEdit(form, "AddressEdit", "RTU Address");
    IndexEdit = addNumberEdit(form, "IndexEdit", "Modbus register");
    body()->addLayout(form);
    modbusExtractModeRG = new RadioGroup(
        "", {"Extract Data (by RTU address and registger)", "Extract Queries (by RTU address only)"}, this);
    modbusExtractModeRG->setObjectName("modbusExtractModeRG");
    // Only item 0, data by address and register, uses the register edit, so each click enables it
    // for item 0 and disables it for item 1.
    connect(modbusExtractModeRG, &RadioGroup::itemClicked, this,
            [this](int item) { IndexEdit->setEnabled(item == 0); });
    body()->addWidget(modbusExtractModeRG);
}

void TmodExtractForm::fillInput(CriteriaInput& in) const {
    in["address"] = {AddressEdit->text().toStdString()};
    in["index"] = {IndexEdit->text().toStdString()};
    // The text is left empty and the flag goes in the second member, true only when item 1 is
    // chosen.
    in["queries"] = {"", modbusExtractModeRG->itemIndex() == 1};
}

}  // namespace pex::app
