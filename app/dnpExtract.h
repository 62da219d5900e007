// "DNP Extract": the values of one point of an outstation, and class scans.
#pragma once

#include "app/CriteriaDialog.h"

namespace pex::app {

class TdnpExtractForm : public CriteriaDialog {
    Q_OBJECT
public:
    explicit TdnpExtractForm(QWidget* parent);

    QLineEdit* AddressEdit;
    QLineEdit* IndexEdit;
    RadioGroup* DataTypeRG;
    QCheckBox* ExtractClassScanCB;

protected:
    void fillInput(CriteriaInput& in) const override;
};

}  // namespace pex::app
