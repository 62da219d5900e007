/*
 * Builds the DNP search dialog: an RTU search group plus three edits, each paired with a check
 * box. fillInput lets the group write its own entries, then passes each check box with its edit to
 * setCheckedField under the keys "class", "variation" and "index".
 */
#include "app/dnpSearch.h"

#include <QFormLayout>
#include <QVBoxLayout>

namespace pex::app {

TdnpSearchForm::TdnpSearchForm(QWidget* parent) : CriteriaDialog(parent, "DNP Search", "Search", false) {
    setObjectName("dnpSearchForm");
    RTUsearch = new RtuSearchGroup(this);
    body()->addWidget(RTUsearch);
    auto* form = new QFormLayout;
    classEdit = addCheckedEdit(form, classCB, "classCB", "Object Class: (60 for class scans)", "classEdit");
    VariEdit = addCheckedEdit(form, VariCB, "VariCB", "Variation:", "VariEdit");
    IndexEdit = addCheckedEdit(form, IndexCB, "IndexCB", "Index (coordinate)", "IndexEdit");
    body()->addLayout(form);
}

void TdnpSearchForm::fillInput(CriteriaInput& in) const {
    RTUsearch->fillInput(in);
    setCheckedField(in, "class", classCB, classEdit);
    setCheckedField(in, "variation", VariCB, VariEdit);
    setCheckedField(in, "index", IndexCB, IndexEdit);
}

}  // namespace pex::app
