/*
 * Builds the IEC extract dialog from the IEC search's spinner builder and input writer, so extract
 * and search share names, ranges and the keys "address", "index" and "object-type".
 */
#include "app/iecExtract.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "app/iecSearch.h"

namespace pex::app {

TiecExtractForm::TiecExtractForm(QWidget* parent) : CriteriaDialog(parent, "IEC Extract", "Extract", true) {
    setObjectName("iecExtractForm");
    auto* form = new QFormLayout;
    addIecPointSpinners(this, form, addrSpinner, indexSpinner, objectSpinner);
    body()->addLayout(form);
}

void TiecExtractForm::fillInput(CriteriaInput& in) const { fillIecPoint(in, addrSpinner, indexSpinner, objectSpinner); }

}  // namespace pex::app
