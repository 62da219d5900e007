#include "app/s5Search.h"

namespace pex::app {

// These are the Series5 extract controls, built by addPointControls and read back by
// setPointFields, but with the Search caption and the flag set to false.
Ts5SearchForm::Ts5SearchForm(QWidget* parent) : CriteriaDialog(parent, "Series5 Search", "Search", false) {
    setObjectName("s5SearchForm");
    addPointControls(AddressEdit, IndexEdit, "Index:  (coordinate)", DataTypeRG, false);
}

void Ts5SearchForm::fillInput(CriteriaInput& in) const { setPointFields(in, AddressEdit, IndexEdit, DataTypeRG); }

}  // namespace pex::app
