#include "app/textSearch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/RadioGroup.h"

namespace pex::app {

TtextSearchForm::TtextSearchForm(QWidget* parent) : QDialog(parent) {
    setObjectName("textSearchForm");
    setWindowTitle("Plain Text Search");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("(Useful for finding timestamp strings or other plain text)", this));
    DirectionRG = new RadioGroup("Direction", {"Forward", "Reverse"}, this);
    DirectionRG->setObjectName("DirectionRG");
    layout->addWidget(DirectionRG);
    TextEdit = new QLineEdit(this);
    TextEdit->setObjectName("TextEdit");
    layout->addWidget(TextEdit);
    notFoundLabel = new QLabel("Not Found", this);
    notFoundLabel->setObjectName("notFoundLabel");
    notFoundLabel->setStyleSheet("color: red");
    layout->addWidget(notFoundLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    SearchBtn = new QPushButton("Search", this);
    SearchBtn->setObjectName("SearchBtn");
    SearchBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    buttons->addWidget(SearchBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(SearchBtn, &QPushButton::clicked, this, [this] { emit searchRequested(TextEdit->text(), forward()); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

bool TtextSearchForm::forward() const { return DirectionRG->itemIndex() != 1; }

void TtextSearchForm::showEvent(QShowEvent* e) {
    notFoundLabel->hide();
    QDialog::showEvent(e);
}

}  // namespace pex::app
