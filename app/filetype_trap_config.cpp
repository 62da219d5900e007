/*
 * Edits TrapOptions through a set of controls: a radio group for the RTU's role, two millisecond
 * spin boxes and two DNP check boxes. loadFrom writes a TrapOptions into the controls, and
 * settings reads the same fields back. Radio index 1 means the RTU is the remote. The constructor
 * starts from the default TrapOptions.
 */
#include "app/filetype_trap_config.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/RadioGroup.h"

namespace pex::app {

Tfiletype_trap_config_form::Tfiletype_trap_config_form(QWidget* parent) : QDialog(parent) {
    setObjectName("filetype_trap_config_form");
    setWindowTitle("Trap-file Import Configuration");
    auto* layout = new QVBoxLayout(this);
    TrapFileModeRG = new RadioGroup("RTU is master or remote?",
                                    {"RTU as master (ModbusM, etc.)", "RTU as remote (ModbusR, etc.)"}, this);
    TrapFileModeRG->setObjectName("TrapFileModeRG");
    layout->addWidget(TrapFileModeRG);
    auto* form = new QFormLayout;
    auto spin = [&](QSpinBox*& box, const char* name, const char* label) {
        box = new QSpinBox(this);
        // The range is 1..9999 ms. QSpinBox clamps values set outside it, so loading 0 shows 1 and
        // settings then returns 1.
        box->setRange(1, 9999);
        box->setObjectName(name);
        form->addRow(label, box);
    };
    spin(intercharacterWarningEdit, "intercharacterWarningEdit",
         "Inter-character warning (ms)  (highlighted in parsed data)");
    spin(intercharacterTimeoutEdit, "intercharacterTimeoutEdit", "Inter-character timeout (ms)  (used to split messages)");
    layout->addLayout(form);
    extraDNPparsingCB = new QCheckBox("Do extra 05/64 parsing. (Usually not necessary.)", this);
    extraDNPparsingCB->setObjectName("extraDNPparsingCB");
    layout->addWidget(extraDNPparsingCB);
    useICtimeoutCB = new QCheckBox(
        "Split DNP messages based on inter-character timeout (always done on other protocols)", this);
    useICtimeoutCB->setObjectName("useICtimeoutCB");
    layout->addWidget(useICtimeoutCB);
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // The controls start at the TrapOptions defaults, so settings is meaningful even before
    // loadFrom is called.
    loadFrom(TrapOptions{});
}

void Tfiletype_trap_config_form::loadFrom(const TrapOptions& t) {
    TrapFileModeRG->setItemIndex(t.rtuIsRemote ? 1 : 0);
    intercharacterWarningEdit->setValue(t.icWarningMs);
    intercharacterTimeoutEdit->setValue(t.icTimeoutMs);
    extraDNPparsingCB->setChecked(t.extraDnpParsing);
    useICtimeoutCB->setChecked(t.useICtimeoutForDnp);
}

TrapOptions Tfiletype_trap_config_form::settings() const {
    TrapOptions t;
    // Index 1 is "RTU as remote"; index 0 and any other value read as master.
    t.rtuIsRemote = TrapFileModeRG->itemIndex() == 1;
    t.icWarningMs = intercharacterWarningEdit->value();
    t.icTimeoutMs = intercharacterTimeoutEdit->value();
    t.extraDnpParsing = extraDNPparsingCB->isChecked();
    t.useICtimeoutForDnp = useICtimeoutCB->isChecked();
    return t;
}

}  // namespace pex::app
