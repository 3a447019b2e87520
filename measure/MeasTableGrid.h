// TTntStringGrid: the measurement window's grid over a MeasTable. The view reads the cells
// where it draws them, so a table of tens of thousands of rows shows at once and holds no
// second copy of its texts; the table's header row is the grid's header.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include "measure/core/MeasTable.h"

class MeasTableGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MeasTableGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Shows `table` (which must outlive the model or be replaced first); then, after every
    // change of the table, refresh() tells the view what changed.
    void setTable(const ravo::measure::MeasTable* table);
    void refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const ravo::measure::MeasTable* table_ = nullptr;
    int rows_ = 0, columns_ = 0;  // what the view was last told
};

// String grid: one fixed header row shown as the table's header.
class TTntStringGrid : public QTableView {
    Q_OBJECT
public:
    explicit TTntStringGrid(QWidget* parent = nullptr);

    // The grid shows `table` from now on, and again after each change (showTable).
    void setTable(const ravo::measure::MeasTable* table) { model_->setTable(table); }
    void showTable() { model_->refresh(); }

    // Data rows and columns shown, a cell's text (row 0 is the first data row) and a header.
    int rowCount() const { return model_->rowCount(); }
    int columnCount() const { return model_->columnCount(); }
    QString text(int row, int column) const;
    QString headerText(int column) const;
    int currentRow() const { return currentIndex().row(); }

private:
    MeasTableGridModel* model_;
};
