// "IEC Extract": the values of one information object.
#pragma once

#include "app/CriteriaDialog.h"

namespace pex::app {

class TiecExtractForm : public CriteriaDialog {
    Q_OBJECT
public:
    explicit TiecExtractForm(QWidget* parent);

    QSpinBox* addrSpinner;
    QSpinBox* indexSpinner;
    QSpinBox* objectSpinner;

protected:
    void fillInput(CriteriaInput& in) const override;
};

}  // namespace pex::app
