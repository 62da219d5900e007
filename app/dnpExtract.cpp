#include "app/dnpExtract.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/RadioGroup.h"

namespace pex::app {

TdnpExtractForm::TdnpExtractForm(QWidget* parent) : CriteriaDialog(parent, "DNP Extract", "Extract", true) {
    setObjectName("dnpExtractForm");
    auto* form = new QFormLayout;
    AddressEdit = addNumberEdit(form, "AddressEdit", "RTU Address");
    IndexEdit = addNumberEdit(form, "IndexEdit", "Index:  (coordinate)");
    body()->addLayout(form);
    DataTypeRG = new RadioGroup(
        "Data Type", {"Status", "Analog", "Accumulator", "Digital Output", "Analog Output", "Control Block"}, this);
    DataTypeRG->setObjectName("DataTypeRG");
    body()->addWidget(DataTypeRG);
    ExtractClassScanCB = new QCheckBox("Show Class Scans", this);
    ExtractClassScanCB->setObjectName("ExtractClassScanCB");
    body()->addWidget(ExtractClassScanCB);
}

void TdnpExtractForm::fillInput(CriteriaInput& in) const {
    in["address"] = {AddressEdit->text().toStdString()};
    in["index"] = {IndexEdit->text().toStdString()};
    in["kind"] = {std::to_string(DataTypeRG->itemIndex())};
    in["class-scans"] = {"", ExtractClassScanCB->isChecked()};
}

}  // namespace pex::app
