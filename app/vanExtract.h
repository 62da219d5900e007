// "Vancomm Extract": the values of one point of an RTU. It has no EGU edits,
// and its "Extract Querries" box changes nothing: requests carry no values.
#pragma once

#include "app/CriteriaDialog.h"

namespace pex::app {

class TvanExtractForm : public CriteriaDialog {
    Q_OBJECT
public:
    explicit TvanExtractForm(QWidget* parent);

    QLineEdit* AddressEdit;
    QLineEdit* IndexEdit;
    RadioGroup* DataTypeRG;
    QCheckBox* ExtractQuerriesCB;

protected:
    void fillInput(CriteriaInput& in) const override;
};

}  // namespace pex::app
