// "MODBUS Extract": the values of one register of an RTU, or its queries.
#pragma once

#include "app/CriteriaDialog.h"

namespace pex::app {

class TmodExtractForm : public CriteriaDialog {
    Q_OBJECT
public:
    explicit TmodExtractForm(QWidget* parent);

    QLineEdit* AddressEdit;
    QLineEdit* IndexEdit;
    RadioGroup* modbusExtractModeRG;

protected:
    void fillInput(CriteriaInput& in) const override;
};

}  // namespace pex::app
