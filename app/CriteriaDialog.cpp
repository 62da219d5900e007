/*
 * Provides the shared frame of the protocol search and extract dialogs, plus the helpers that turn
 * their controls into CriteriaInput fields. The constructor lays out an empty body, the Device
 * edit, the EGU edits when asked for, and the button row. A derived dialog fills the body through
 * body(), addNumberEdit, addCheckedEdit and addPointControls after the base constructor has run.
 * input() asks the derived fillInput for its fields, then adds the device and EGU entries.
 */
#include "app/CriteriaDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/DialogButtons.h"
#include "app/RadioGroup.h"
#include "core/StringUtils.h"

namespace pex::app {

CriteriaDialog::CriteriaDialog(QWidget* parent, const QString& caption, const QString& okText, bool eguEdits)
    : QDialog(parent) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    // The body goes into the layout first, so the derived controls, made later, still sit above
    // the device row, the EGU edits and the buttons.
    body_ = new QVBoxLayout;
    layout->addLayout(body_);
    // A capture's server: only its messages are searched or extracted.
    auto* device = new QFormLayout;
    DeviceEdit = new QLineEdit(this);
    DeviceEdit->setObjectName("DeviceEdit");
    DeviceEdit->setPlaceholderText("any (captures: ADDR or ADDR:PORT)");
    device->addRow("Device", DeviceEdit);
    layout->addLayout(device);
    if (eguEdits) {
        auto* egu = new QFormLayout;
        EGUMultiplierEdit = new QLineEdit(this);
        EGUMultiplierEdit->setObjectName("EGUMultiplierEdit");
        EGUOffsetEdit = new QLineEdit(this);
        EGUOffsetEdit->setObjectName("EGUOffsetEdit");
        egu->addRow("EGU Multiplier", EGUMultiplierEdit);
        egu->addRow("EGU Offset", EGUOffsetEdit);
        layout->addLayout(egu);
        // The edits show multiplier 1 and offset 0 until the caller shows the current values.
        showEgu(1.0, 0.0);
    }
    buttons_ = addDialogButtons(this, layout, okText, "OKBtn");
    connect(buttons_.ok, &QPushButton::clicked, this, &QDialog::accept);
}

// The EGU edits and the buttons are made before the dialog's own controls, so
// the focus chain starts with them and a shown dialog would focus its OK button.
// Tabbing still goes round the controls, the EGU edits, then the buttons; the
// first show gives the focus to the first of the dialog's own controls.
void CriteriaDialog::showEvent(QShowEvent* e) {
    // Only the first show moves the focus; later shows leave it alone.
    if (!focusSet_) {
        focusSet_ = true;
        // Walks the focus chain from the widget after Cancel round to Cancel. It focuses the first
        // widget that takes tab focus and is not the dialog, the Device edit, an EGU edit or OK.
        // When no widget qualifies, the focus stays as Qt set it.
        for (QWidget* w = buttons_.cancel->nextInFocusChain(); w != buttons_.cancel; w = w->nextInFocusChain())
            if (w != this && (w->focusPolicy() & Qt::TabFocus) && w != EGUMultiplierEdit && w != EGUOffsetEdit &&
                w != DeviceEdit && w != buttons_.ok) {
                w->setFocus();
                break;
            }
    }
    QDialog::showEvent(e);
}

CriteriaInput CriteriaDialog::input() const {
    CriteriaInput in;
    fillInput(in);
    // A blank or all-space Device edit adds no "device" field at all.
    if (const QString device = DeviceEdit->text().trimmed(); !device.isEmpty()) in["device"] = {device.toStdString()};
    // The EGU edits exist only when the dialog was built with eguEdits, and always together, so
    // testing one covers both. Their text is passed on untrimmed.
    if (EGUMultiplierEdit) {
        in["egu-multiplier"] = {EGUMultiplierEdit->text().toStdString()};
        in["egu-offset"] = {EGUOffsetEdit->text().toStdString()};
    }
    return in;
}

void CriteriaDialog::showEgu(double multiplier, double offset) {
    // Does nothing on dialogs without EGU edits, so callers may call it on any dialog.
    if (!EGUMultiplierEdit) return;
    EGUMultiplierEdit->setText(QString::fromStdString(formatReal(multiplier)));
    EGUOffsetEdit->setText(QString::fromStdString(formatReal(offset)));
}

QLineEdit* CriteriaDialog::addNumberEdit(QFormLayout* form, const char* name, const QString& label) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    form->addRow(label, edit);
    return edit;
}

QLineEdit* CriteriaDialog::addCheckedEdit(QFormLayout* form, QCheckBox*& box, const char* boxName,
                                          const QString& boxText, const char* editName, const QString& editLabel) {
    box = new QCheckBox(boxText, this);
    box->setObjectName(boxName);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(editName);
    // The edit starts disabled to match the new, unchecked box; the toggled connection keeps the
    // two in step afterwards.
    edit->setEnabled(false);
    connect(box, &QCheckBox::toggled, edit, &QWidget::setEnabled);
    // With no edit label the box serves as the row's label. Otherwise the box takes a row of its
    // own and the labelled edit goes below it.
    if (editLabel.isEmpty()) {
        form->addRow(box, edit);
    } else {
        form->addRow(box);
        form->addRow(editLabel, edit);
    }
    return edit;
}

void CriteriaDialog::addPointControls(QLineEdit*& address, QLineEdit*& index, const QString& indexLabel,
                                      RadioGroup*& dataType, bool controlBlock) {
    auto* form = new QFormLayout;
    address = addNumberEdit(form, "AddressEdit", "RTU Address");
    index = addNumberEdit(form, "IndexEdit", indexLabel);
    body_->addLayout(form);
    // The list order is the radio index sent as "kind": Status is 0 through Analog Output 4, and
    // Control Block is 5 when present.
    QStringList kinds = {"Status", "Analog", "Accumulator", "Digital Output", "Analog Output"};
    if (controlBlock) kinds << "Control Block";
    dataType = new RadioGroup("Data Type", kinds, this);
    dataType->setObjectName("DataTypeRG");
    body_->addWidget(dataType);
}

void setCheckedField(CriteriaInput& in, const char* name, const QCheckBox* box, const QLineEdit* edit) {
    // The edit's text is kept even when the box is unchecked; the flag says whether the text
    // applies.
    in[name] = {edit->text().toStdString(), box->isChecked()};
}

void setPointFields(CriteriaInput& in, const QLineEdit* address, const QLineEdit* index, const RadioGroup* dataType) {
    in["address"] = {address->text().toStdString()};
    in["index"] = {index->text().toStdString()};
    // The kind is the radio index as decimal text; for example, Accumulator gives "2".
    in["kind"] = {std::to_string(dataType->itemIndex())};
}

RtuSearchGroup::RtuSearchGroup(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RTUsearchRG = new RadioGroup("RTU Search", {"Any RTU", "To or From", "Only To", "Only From"}, this);
    RTUsearchRG->setObjectName("RTUsearchRG");
    RTUedit = new QLineEdit(this);
    RTUedit->setObjectName("RTUedit");
    layout->addWidget(RTUsearchRG);
    layout->addWidget(RTUedit, 0, Qt::AlignVCenter);
}

// Item 0 "Any RTU" switches the RTU off; items 1-3 are the directions.
void RtuSearchGroup::fillInput(CriteriaInput& in) const {
    const int item = RTUsearchRG->itemIndex();
    // For example, "Only From" (item 3) gives rtu on and rtu-dir "2". "Any RTU" gives rtu off and
    // rtu-dir "0", and the edit's text is still passed.
    in["rtu"] = {RTUedit->text().toStdString(), item > 0};
    in["rtu-dir"] = {std::to_string(item > 0 ? item - 1 : 0)};
}

}  // namespace pex::app
