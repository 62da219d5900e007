/*
 * Builds a non-modal text search dialog with a direction group, a text edit and a red "Not Found"
 * label. Pressing Search does not close the dialog. It emits searchRequested with the text and the
 * direction, so the dialog can stay open for repeated searches. Nothing in this file shows the
 * label; each show of the dialog hides it again.
 */
#include "app/textSearch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/DialogButtons.h"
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
    const DialogButtons buttons = addDialogButtons(this, layout, "Search", "SearchBtn");
    SearchBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    connect(SearchBtn, &QPushButton::clicked, this, [this] { emit searchRequested(TextEdit->text(), forward()); });
}

// Any index other than 1 counts as forward.
bool TtextSearchForm::forward() const { return DirectionRG->itemIndex() != 1; }

void TtextSearchForm::showEvent(QShowEvent* e) {
    // Hiding the label before the base show keeps a Not Found left from an earlier search from
    // appearing when the dialog is reopened.
    notFoundLabel->hide();
    QDialog::showEvent(e);
}

}  // namespace pex::app
