// "Series5 Extract": the values of one point of an RTU.
#pragma once

#include "app/CriteriaDialog.h"

namespace pex::app {

class Ts5ExtractForm : public CriteriaDialog {
    Q_OBJECT
public:
    explicit Ts5ExtractForm(QWidget* parent);

    QLineEdit* AddressEdit;
    QLineEdit* IndexEdit;
    RadioGroup* DataTypeRG;

protected:
    void fillInput(CriteriaInput& in) const override;
};

}  // namespace pex::app
