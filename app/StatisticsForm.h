// The "Statistics" dialog: the counters of the last decode run.
#pragma once

#include <QDialog>

#include <vector>

#include "core/definitions.h"

class QLabel;
class QLineEdit;

namespace pex::app {

class TStatisticsForm : public QDialog {
    Q_OBJECT
public:
    explicit TStatisticsForm(QWidget* parent);
    // Fills the edits; the three line-error figures are enabled for trap input only.
    void fill(const ParseStats& stats, supported_files loaded);

    std::vector<QLabel*> labels;
    std::vector<QLineEdit*> edits;
};

}  // namespace pex::app
