#include "app/rocExtract.h"

namespace pex::app {

// This is RocTlpDialog with the extract caption, an Extract button and the flag set to true.
TrocExtractForm::TrocExtractForm(QWidget* parent) : RocTlpDialog(parent, "ROC/ROC+ Extract", "Extract", true) {
    setObjectName("rocExtractForm");
}

}  // namespace pex::app
