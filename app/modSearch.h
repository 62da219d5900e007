// "MODBUS Search": the RTU and a register.
#pragma once

#include "app/CriteriaDialog.h"

namespace pex::app {

class TmodSearchForm : public CriteriaDialog {
    Q_OBJECT
public:
    explicit TmodSearchForm(QWidget* parent);

    RtuSearchGroup* RTUsearch;
    QCheckBox* IndexCB;
    QLineEdit* IndexEdit;

protected:
    void fillInput(CriteriaInput& in) const override;
};

}  // namespace pex::app
