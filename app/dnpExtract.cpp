/*
 * Builds the DNP extract dialog on CriteriaDialog: the shared point controls (address, index, data
 * type) plus a class-scan check box. fillInput writes the point fields through setPointFields and
 * adds a "class-scans" entry with empty text and the box state.
 */
#include "app/dnpExtract.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "app/RadioGroup.h"

namespace pex::app {

TdnpExtractForm::TdnpExtractForm(QWidget* parent) : CriteriaDialog(parent, "DNP Extract", "Extract", true) {
    setObjectName("dnpExtractForm");
    addPointControls(AddressEdit, IndexEdit, "Index:  (coordinate)", DataTypeRG, true);
    ExtractClassScanCB = new QCheckBox("Show Class Scans", this);
    ExtractClassScanCB->setObjectName("ExtractClassScanCB");
    body()->addWidget(ExtractClassScanCB);
}

void TdnpExtractForm::fillInput(CriteriaInput& in) const {
    setPointFields(in, AddressEdit, IndexEdit, DataTypeRG);
    in["class-scans"] = {"", ExtractClassScanCB->isChecked()};
}

}  // namespace pex::app
