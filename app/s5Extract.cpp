#include "app/s5Extract.h"

namespace pex::app {

// addPointControls fills the address, index and data-type members passed by reference, and
// setPointFields reads those same three back.
Ts5ExtractForm::Ts5ExtractForm(QWidget* parent) : CriteriaDialog(parent, "Series5 Extract", "Extract", true) {
    setObjectName("s5ExtractForm");
    addPointControls(AddressEdit, IndexEdit, "Index:  (coordinate)", DataTypeRG, false);
}

void Ts5ExtractForm::fillInput(CriteriaInput& in) const { setPointFields(in, AddressEdit, IndexEdit, DataTypeRG); }

}  // namespace pex::app
