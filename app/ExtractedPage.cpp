/*
 * Exposes the session's ExtractGrid, held by reference, as a flat read-only table whose first row
 * is drawn bold as the title row.
 */
#include "app/ExtractedPage.h"

#include <QFont>

namespace pex::app {

int ExtractGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.rowCount(); }

int ExtractGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.shownColumns();
}

QVariant ExtractGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // The grid's cell takes the column first, then the row.
    if (role == Qt::DisplayRole) return QString::fromStdString(grid_.cell(index.column(), index.row()));
    if (role == Qt::FontRole && index.row() == 0) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

}  // namespace pex::app
