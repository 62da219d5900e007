/*
 * Builds the five edits that the ROC search and extract dialogs share, and fillInput copies their
 * text unchanged into the unit, group, type, location and parameter fields. Only unit and group
 * get a validator. The search dialog is this base with its own caption and the flag set to false.
 */
#include "app/rocSearch.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace pex::app {

RocTlpDialog::RocTlpDialog(QWidget* parent, const QString& caption, const QString& okText, bool eguEdits)
    : CriteriaDialog(parent, caption, okText, eguEdits) {
    auto* form = new QFormLayout;
    unitEdit = addNumberEdit(form, "unitEdit", "RTU Unit");
    groupEdit = addNumberEdit(form, "groupEdit", "RTU Group");
    // Unit and group are one byte each; a larger group would name another unit's address.
    const QRegularExpression byte("25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9]");
    for (QLineEdit* e : {unitEdit, groupEdit}) e->setValidator(new QRegularExpressionValidator(byte, e));
    typeEdit = addNumberEdit(form, "typeEdit", "Type");
    locationEdit = addNumberEdit(form, "locationEdit", "Location");
    parameterEdit = addNumberEdit(form, "parameterEdit", "Parameter");
    body()->addLayout(form);
}

void RocTlpDialog::fillInput(CriteriaInput& in) const {
    in["unit"] = {unitEdit->text().toStdString()};
    in["group"] = {groupEdit->text().toStdString()};
    in["type"] = {typeEdit->text().toStdString()};
    in["location"] = {locationEdit->text().toStdString()};
    in["parameter"] = {parameterEdit->text().toStdString()};
}

TrocSearchForm::TrocSearchForm(QWidget* parent) : RocTlpDialog(parent, "ROC/ROC+ Search", "Search", false) {
    setObjectName("rocSearchForm");
}

}  // namespace pex::app
