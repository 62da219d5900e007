// "Time Gap Search": the threshold in milliseconds between timestamp lines.
#pragma once

#include <QDialog>

class QSpinBox;

namespace pex::app {

class TtimeGapSearchForm : public QDialog {
    Q_OBJECT
public:
    explicit TtimeGapSearchForm(QWidget* parent);

    QSpinBox* timeGapEdit;
};

}  // namespace pex::app
