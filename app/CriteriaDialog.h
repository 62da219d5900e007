// The base of the protocol search and extract dialogs. A dialog only shows
// controls; what they hold goes to the criteria through the core's one
// mapping (search/criteria.h), as a CriteriaInput.
#pragma once

#include <QDialog>

#include "app/DialogButtons.h"
#include "search/criteria.h"

class QCheckBox;
class QFormLayout;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;

namespace pex::app {

class RadioGroup;

class CriteriaDialog : public QDialog {
    Q_OBJECT
public:
    // okText is "Search" or "Extract"; extract dialogs but Vancomm's have the EGU edits.
    CriteriaDialog(QWidget* parent, const QString& caption, const QString& okText, bool eguEdits);

    // What the controls hold.
    CriteriaInput input() const;
    // The EGU edits show the current multiplier and offset each time the dialog opens.
    void showEgu(double multiplier, double offset);

    QLineEdit* EGUMultiplierEdit = nullptr;
    QLineEdit* EGUOffsetEdit = nullptr;
    QLineEdit* DeviceEdit = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    // The controls' part of the input; the EGU edits are added by input().
    virtual void fillInput(CriteriaInput& in) const = 0;
    // The place for the dialog's own controls, above the EGU edits and the buttons.
    QVBoxLayout* body() const { return body_; }
    // A labelled edit for a whole number.
    QLineEdit* addNumberEdit(QFormLayout* form, const char* name, const QString& label);
    // A check box that enables its edit: on one row of the form, or with an
    // edit label, the box on a row and the labelled edit below it.
    QLineEdit* addCheckedEdit(QFormLayout* form, QCheckBox*& box, const char* boxName, const QString& boxText,
                              const char* editName, const QString& editLabel = {});
    // "RTU Address", the point's index and the "Data Type" group (Status,
    // Analog, Accumulator, Digital Output, Analog Output, and for DNP3
    // Control Block) of the DNP3, Series 5 and VANCOMM dialogs.
    void addPointControls(QLineEdit*& address, QLineEdit*& index, const QString& indexLabel, RadioGroup*& dataType,
                          bool controlBlock);

private:
    QVBoxLayout* body_;
    DialogButtons buttons_;
    bool focusSet_ = false;
};

// "RTU Search" of the Modbus and DNP3 search dialogs: "Any RTU", "To or
// From", "Only To", "Only From", and the RTU address.
class RtuSearchGroup : public QWidget {
    Q_OBJECT
public:
    explicit RtuSearchGroup(QWidget* parent);
    void fillInput(CriteriaInput& in) const;

    RadioGroup* RTUsearchRG;
    QLineEdit* RTUedit;
};

// A field of the input from a check box and its edit.
void setCheckedField(CriteriaInput& in, const char* name, const QCheckBox* box, const QLineEdit* edit);
// The address, index and kind fields from the controls of addPointControls.
void setPointFields(CriteriaInput& in, const QLineEdit* address, const QLineEdit* index, const RadioGroup* dataType);

}  // namespace pex::app
