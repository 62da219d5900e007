// "Vancomm Search": one point of an RTU by its kind and index, or for status
// by its group and the point within it ("2.2").
#pragma once

#include "app/CriteriaDialog.h"

namespace pex::app {

class TvanSearchForm : public CriteriaDialog {
    Q_OBJECT
public:
    explicit TvanSearchForm(QWidget* parent);

    QLineEdit* AddressEdit;
    QLineEdit* IndexEdit;
    RadioGroup* DataTypeRG;

protected:
    void fillInput(CriteriaInput& in) const override;
};

// The index edit's label of the two VANCOMM dialogs.
extern const char* const vancommIndexLabel;

}  // namespace pex::app
