// The right-aligned row of a dialog's default button and its "Cancel".
#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace pex::app {

struct DialogButtons {
    QPushButton* ok;
    QPushButton* cancel;  // rejects the dialog
};

// okName is the default button's object name; the caller connects it.
DialogButtons addDialogButtons(QDialog* dialog, QBoxLayout* layout, const QString& okText, const char* okName);

}  // namespace pex::app
