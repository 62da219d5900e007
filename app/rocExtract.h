// "ROC/ROC+ Extract": the values of one TLP of one RTU.
#pragma once

#include "app/rocSearch.h"

namespace pex::app {

class TrocExtractForm : public RocTlpDialog {
    Q_OBJECT
public:
    explicit TrocExtractForm(QWidget* parent);
};

}  // namespace pex::app
