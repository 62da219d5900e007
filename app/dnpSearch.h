// "DNP Search": the RTU, and the object class, variation and point index.
#pragma once

#include "app/CriteriaDialog.h"

namespace pex::app {

class TdnpSearchForm : public CriteriaDialog {
    Q_OBJECT
public:
    explicit TdnpSearchForm(QWidget* parent);

    RtuSearchGroup* RTUsearch;
    QCheckBox* classCB;
    QLineEdit* classEdit;
    QCheckBox* VariCB;
    QLineEdit* VariEdit;
    QCheckBox* IndexCB;
    QLineEdit* IndexEdit;

protected:
    void fillInput(CriteriaInput& in) const override;
};

}  // namespace pex::app
