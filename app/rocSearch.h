// "ROC/ROC+ Search": the lines of one TLP (point type, logical number,
// parameter) of one RTU (unit and group).
#pragma once

#include "app/CriteriaDialog.h"

namespace pex::app {

// The RTU and TLP edits of the ROC search and extract dialogs.
class RocTlpDialog : public CriteriaDialog {
    Q_OBJECT
public:
    RocTlpDialog(QWidget* parent, const QString& caption, const QString& okText, bool eguEdits);

    QLineEdit* unitEdit;
    QLineEdit* groupEdit;
    QLineEdit* typeEdit;
    QLineEdit* locationEdit;
    QLineEdit* parameterEdit;

protected:
    void fillInput(CriteriaInput& in) const override;
};

class TrocSearchForm : public RocTlpDialog {
    Q_OBJECT
public:
    explicit TrocSearchForm(QWidget* parent);
};

}  // namespace pex::app
