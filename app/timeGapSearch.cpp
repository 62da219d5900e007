#include "app/timeGapSearch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/definitions.h"

namespace pex::app {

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
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton("Search", this);
    ok->setObjectName("OKBtn");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelBtn");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

}  // namespace pex::app
