// The trap file import settings: the RTU's role, inter-character warning and
// timeout, and the DNP3 splitting options.
#pragma once

#include <QDialog>

#include "core/options.h"

class QCheckBox;
class QSpinBox;

namespace pex::app {

class RadioGroup;

class Tfiletype_trap_config_form : public QDialog {
    Q_OBJECT
public:
    explicit Tfiletype_trap_config_form(QWidget* parent);
    void loadFrom(const TrapOptions& t);
    TrapOptions settings() const;

    RadioGroup* TrapFileModeRG;
    QSpinBox* intercharacterWarningEdit;
    QSpinBox* intercharacterTimeoutEdit;
    QCheckBox* extraDNPparsingCB;
    QCheckBox* useICtimeoutCB;
};

}  // namespace pex::app
