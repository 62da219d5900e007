// The "Extracted" page: a table view over the session's grid, title row first.
#pragma once

#include <QAbstractTableModel>

#include "core/searchDefs.h"

namespace pex::app {

class ExtractGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ExtractGridModel(const ExtractGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Brackets a run that rewrites the grid: the view reads nothing meanwhile.
    void beginUpdate() { beginResetModel(); }
    void endUpdate() { endResetModel(); }

private:
    const ExtractGrid& grid_;
};

}  // namespace pex::app
