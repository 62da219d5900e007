#include "app/vanSearch.h"

namespace pex::app {

// Defines the index label shared by both Vancomm dialogs. The search dialog uses the same point
// controls as the extract dialog, and setPointFields reads them back.
const char* const vancommIndexLabel = "Index.  Use <group.point> for status. Ex: 2.2";

TvanSearchForm::TvanSearchForm(QWidget* parent) : CriteriaDialog(parent, "Vancomm Search", "Search", false) {
    setObjectName("vanSearchForm");
    addPointControls(AddressEdit, IndexEdit, vancommIndexLabel, DataTypeRG, false);
}

void TvanSearchForm::fillInput(CriteriaInput& in) const { setPointFields(in, AddressEdit, IndexEdit, DataTypeRG); }

}  // namespace pex::app
