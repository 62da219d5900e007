/*
 * Provides the IEC 104 search dialog and two helpers it shares with the extract dialog.
 * addIecPointSpinners builds three spin boxes into a form row by row and returns them through its
 * reference parameters. fillIecPoint writes their current values as decimal strings into the
 * criteria.
 */
#include "app/iecSearch.h"

#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pex::app {

TiecSearchForm::TiecSearchForm(QWidget* parent) : CriteriaDialog(parent, "IEC104 Search", "Search", false) {
    setObjectName("iecSearchForm");
    auto* form = new QFormLayout;
    addIecPointSpinners(this, form, addrSpinner, indexSpinner, objectSpinner);
    body()->addLayout(form);
}

void TiecSearchForm::fillInput(CriteriaInput& in) const { fillIecPoint(in, addrSpinner, indexSpinner, objectSpinner); }

// The common address of an ASDU has two octets; the information object address three.
void addIecPointSpinners(CriteriaDialog* d, QFormLayout* form, QSpinBox*& addr, QSpinBox*& index, QSpinBox*& object) {
    // Each spin box is parented to the dialog, so the dialog owns it; the pointer is returned so
    // it can be stored in the caller's member.
    auto spinner = [&](const char* name, const QString& label, int max, int start) {
        auto* spin = new QSpinBox(d);
        spin->setObjectName(name);
        spin->setRange(0, max);
        spin->setValue(start);
        form->addRow(label, spin);
        return spin;
    };
    // The address allows 0..65535 (two octets) and starts at 1; the index starts at 0; the object
    // number allows 0..127 and starts at 1.
    addr = spinner("addrSpinner", "RTU Address", 65535, 1);
    index = spinner("indexSpinner", "Index/Coordinate", 16777216, 0);
    object = spinner("objectSpinner", "Object Number", 127, 1);
}

void fillIecPoint(CriteriaInput& in, const QSpinBox* addr, const QSpinBox* index, const QSpinBox* object) {
    // Values are written as decimal text, for example an address of 1 becomes "1".
    in["address"] = {std::to_string(addr->value())};
    in["index"] = {std::to_string(index->value())};
    in["object-type"] = {std::to_string(object->value())};
}

}  // namespace pex::app
