// "Series5 Search": one point of an RTU by its kind and coordinate.
#pragma once

#include "app/CriteriaDialog.h"

namespace pex::app {

class Ts5SearchForm : public CriteriaDialog {
    Q_OBJECT
public:
    explicit Ts5SearchForm(QWidget* parent);

    QLineEdit* AddressEdit;
    QLineEdit* IndexEdit;
    RadioGroup* DataTypeRG;

protected:
    void fillInput(CriteriaInput& in) const override;
};

}  // namespace pex::app
