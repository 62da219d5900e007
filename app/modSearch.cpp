/*
 * Builds the MODBUS Search dialog from the shared RTU search group and a register edit guarded by
 * a checkbox. fillInput lets the group write its fields first, then setCheckedField adds "index"
 * from the box and the edit.
 */
#include "app/modSearch.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace pex::app {

TmodSearchForm::TmodSearchForm(QWidget* parent) : CriteriaDialog(parent, "MODBUS Search", "Search", false) {
    setObjectName("modSearchForm");
    RTUsearch = new RtuSearchGroup(this);
    body()->addWidget(RTUsearch);
    auto* form = new QFormLayout;
    IndexEdit = addCheckedEdit(form, IndexCB, "IndexCB", "Data search:", "IndexEdit", "Modbus address:");
    body()->addLayout(form);
}

void TmodSearchForm::fillInput(CriteriaInput& in) const {
    RTUsearch->fillInput(in);
    setCheckedField(in, "index", IndexCB, IndexEdit);
}

}  // namespace pex::app
