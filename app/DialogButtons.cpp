/*
 * Appends a right-aligned row with the default button and Cancel to a dialog's layout. Cancel is
 * wired to reject, and the default button is left for the caller to connect.
 */
#include "app/DialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

namespace pex::app {

DialogButtons addDialogButtons(QDialog* dialog, QBoxLayout* layout, const QString& okText, const char* okName) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    DialogButtons b{new QPushButton(okText, dialog), new QPushButton("Cancel", dialog)};
    b.ok->setObjectName(okName);
    // Enter in the dialog activates this button.
    b.ok->setDefault(true);
    b.cancel->setObjectName("CancelBtn");
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(b.ok);
    row->addWidget(b.cancel);
    layout->addLayout(row);
    return b;
}

}  // namespace pex::app
