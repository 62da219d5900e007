#include "app/vanExtract.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "app/vanSearch.h"

namespace pex::app {

// Builds the Vancomm extract dialog from addPointControls with the shared Vancomm index label,
// plus a checkbox. fillInput writes the point fields through setPointFields, then adds the box
// state as the "queries" flag.
TvanExtractForm::TvanExtractForm(QWidget* parent) : CriteriaDialog(parent, "Vancomm Extract", "Extract", false) {
    setObjectName("vanExtractForm");
    addPointControls(AddressEdit, IndexEdit, vancommIndexLabel, DataTypeRG, false);
    ExtractQuerriesCB = new QCheckBox("Extract Querries", this);
    ExtractQuerriesCB->setObjectName("ExtractQuerriesCB");
    body()->addWidget(ExtractQuerriesCB);
}

void TvanExtractForm::fillInput(CriteriaInput& in) const {
    setPointFields(in, AddressEdit, IndexEdit, DataTypeRG);
    in["queries"] = {"", ExtractQuerriesCB->isChecked()};
}

}  // namespace pex::app
