// The protocol search and extract dialogs by protocol: one line of the table
// in CriteriaDialogs.cpp per dialog.
#pragma once

#include <QWidget>

#include "app/CriteriaDialog.h"
#include "core/definitions.h"

namespace pex::app {

// A new dialog of that protocol and kind, or nullptr when it has none.
CriteriaDialog* makeCriteriaDialog(supported_protocols p, CriteriaKind kind, QWidget* parent);

}  // namespace pex::app
