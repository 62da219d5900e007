#include "app/timeGapSearch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/DialogButtons.h"
#include "core/definitions.h"

namespace pex::app {

// Builds the time gap dialog: a spin box for the gap in milliseconds with a "ms" label beside it,
// plus the dialog buttons. The value starts at 500, and Search accepts the dialog so the caller
// can read timeGapEdit.
TtimeGapSearchForm::TtimeGapSearchForm(QWidget* parent) : QDialog(parent) {
    setObjectName("timeGapSearchForm");
    setWindowTitle("Time Gap Search");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("(Useful for finding unexpected poll delays.  In ms.)", this));
    auto* row = new QHBoxLayout;
    timeGapEdit = new QSpinBox(this);
    timeGapEdit->setObjectName("timeGapEdit");
    timeGapEdit->setRange(0, maxInt32);
    timeGapEdit->setValue(500);
    row->addWidget(timeGapEdit);
    row->addWidget(new QLabel("ms", this));
    row->addStretch();
    layout->addLayout(row);
    // Only the returned ok button is kept, and it is tied to accept so Search ends the dialog as
    // Accepted.
    connect(addDialogButtons(this, layout, "Search", "OKBtn").ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace pex::app
