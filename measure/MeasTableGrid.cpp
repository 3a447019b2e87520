/*
 * Serves a MeasTable to a Qt table view without copying its cells: the view's data rows are the
 * table's rows after its FixedRows, and the table's row 0 supplies the horizontal header. setTable
 * resets the view. refresh compares the table's current size with the counts last reported and
 * announces only the rows and columns inserted or removed.
 */
#include "measure/MeasTableGrid.h"

#include <QHeaderView>

using ravo::measure::MeasTable;

void MeasTableGridModel::setTable(const MeasTable* table) {
    beginResetModel();
    table_ = table;
    // With rowCount 7, the view gets 7 - FixedRows rows; the max keeps a table shorter than
    // FixedRows at 0 rather than negative.
    rows_ = table ? std::max(0, table->rowCount() - MeasTable::FixedRows) : 0;
    columns_ = table ? table->colCount() : 0;
    endResetModel();
}

void MeasTableGridModel::refresh() {
    const int rows = table_ ? std::max(0, table_->rowCount() - MeasTable::FixedRows) : 0;
    const int columns = table_ ? table_->colCount() : 0;
    // Rows come and go without a reset, so the view keeps its column widths and scroll place.
    if (columns > columns_) {
        beginInsertColumns({}, columns_, columns - 1);
        columns_ = columns;
        endInsertColumns();
    } else if (columns < columns_) {
        beginRemoveColumns({}, columns, columns_ - 1);
        columns_ = columns;
        endRemoveColumns();
    }
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
    // Cells can change in place without a size change, so every shown cell and header is marked
    // changed.
    if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
    if (columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

int MeasTableGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int MeasTableGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant MeasTableGridModel::data(const QModelIndex& index, int role) const {
    if (!table_ || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    // MeasTable::cell takes the column first, and the row is shifted past the fixed rows.
    return table_->cell(index.column(), index.row() + MeasTable::FixedRows);
}

QVariant MeasTableGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!table_ || orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return table_->cell(section, 0);
}

TTntStringGrid::TTntStringGrid(QWidget* parent)
    : QTableView(parent), model_(new MeasTableGridModel(this)) {
    setModel(model_);
}

QString TTntStringGrid::text(int row, int column) const {
    return model_->data(model_->index(row, column), Qt::DisplayRole).toString();
}

QString TTntStringGrid::headerText(int column) const {
    return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}
