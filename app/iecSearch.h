// "IEC104 Search": common address, information object address and type.
#pragma once

#include "app/CriteriaDialog.h"

namespace pex::app {

class TiecSearchForm : public CriteriaDialog {
    Q_OBJECT
public:
    explicit TiecSearchForm(QWidget* parent);

    QSpinBox* addrSpinner;
    QSpinBox* indexSpinner;
    QSpinBox* objectSpinner;

protected:
    void fillInput(CriteriaInput& in) const override;
};

// The three spinners of the IEC 104 search and extract dialogs.
void addIecPointSpinners(CriteriaDialog* d, QFormLayout* form, QSpinBox*& addr, QSpinBox*& index, QSpinBox*& object);
void fillIecPoint(CriteriaInput& in, const QSpinBox* addr, const QSpinBox* index, const QSpinBox* object);

}  // namespace pex::app
