// The measuring engine's figure history in overlap mode: the nodes of undo and redo, what a
// node keeps of a figure and its label settings, and the moves along the list.
#include "measure/core/DrawFunction.h"
#include "measure/core/MeasureEngine.h"

namespace ravo::measure {

namespace {

// The figure's fields a history node keeps, copied either way between the node and the
// records, so that what is kept and what is restored are always the same fields.
template <class From, class To>
void copyFigure(const From& f, To& t) {
    t.P1 = f.P1;
    t.P2 = f.P2;
    t.P3 = f.P3;
    t.P4 = f.P4;
    t.PenWidth = f.PenWidth;
    t.PenStyle = f.PenStyle;
    t.PenColor = f.PenColor;
    t.Tool = f.Tool;
    t.NodeLineList = f.NodeLineList;
    t.MultiLineList = f.MultiLineList;
    t.PolygonList = f.PolygonList;
}

// The label settings a history node keeps, copied either way.
template <class From, class To>
void copyLabelSettings(const From& f, To& t) {
    t.LineInfo = f.LineInfo;
    t.CircleInfo = f.CircleInfo;
    t.EllipseInfo = f.EllipseInfo;
    t.PolygonInfo = f.PolygonInfo;
    t.ArcInfo = f.ArcInfo;
    t.ArchInfo = f.ArchInfo;
    t.DisplayUnit = f.DisplayUnit;
    t.Precision = f.Precision;
    t.TextColor = f.TextColor;
    t.ObjectNumber = f.ObjectNumber;
}

}  // namespace

void MeasureEngine::DrawDataRead(dsRedoUndoList& n) const {
    copyFigure(rec_.DrawObject, n);
}

void MeasureEngine::DrawInfoDataRead(dsRedoUndoList& n) const {
    copyLabelSettings(rec_.MeasureInfo, n);
}

void MeasureEngine::DrawDataSet(const dsRedoUndoList& n) {
    copyFigure(n, rec_.DrawObject);
}

void MeasureEngine::DrawInfoDataSet(const dsRedoUndoList& n) {
    copyLabelSettings(n, rec_.MeasureInfo);
}

void MeasureEngine::DataSaveToTemp() {
    rec_.MeasureInfoBackup = rec_.MeasureInfo;
    rec_.DrawObjectBackup = rec_.DrawObject;
}

void MeasureEngine::DataReadFromTemp() {
    rec_.MeasureInfo = rec_.MeasureInfoBackup;
    rec_.DrawObject = rec_.DrawObjectBackup;
}

void MeasureEngine::Insert_Node() {
    if (nodes_.empty() || current_ < 0) {
        info().ObjectNumber = 0;
        table_.resetTableWriteRow();
        MeasureTextEditorMode(3);
    }
    dsRedoUndoList node;
    DrawDataRead(node);
    DrawInfoDataRead(node);
    if (nodes_.empty()) {
        nodes_.push_back(node);
        current_ = 0;
        rec_.UndoAvailable = rec_.RedoAvailable = false;
    } else if (current_ < 0) {
        nodes_.insert(nodes_.begin(), node);
        rec_.RedoAvailable = false;
    } else if (current_ == static_cast<int>(nodes_.size()) - 1) {
        nodes_.push_back(node);
        ++current_;
        rec_.UndoAvailable = true;
        rec_.RedoAvailable = false;
    } else {
        nodes_.insert(nodes_.begin() + current_ + 1, node);
        ++current_;
        rec_.UndoAvailable = rec_.RedoAvailable = true;
    }
}

void MeasureEngine::Record_Node() {
    Insert_Node();
    if (current_ < 0 || current_ == static_cast<int>(nodes_.size()) - 1) return;
    // A figure finished after some undos discards the undone figures.
    nodes_.erase(nodes_.begin() + current_ + 1, nodes_.end());
    rec_.UndoAvailable = true;
    rec_.RedoAvailable = false;
}

void MeasureEngine::RecordUndoRedoData() {
    Record_Node();
}

void MeasureEngine::MoveToPver_Node() {
    if (current_ > 0) {
        --current_;
        rec_.UndoAvailable = current_ > 0;
        rec_.RedoAvailable = true;
    } else if (!nodes_.empty()) {
        current_ = 0;
    }
}

void MeasureEngine::MoveToNext_Node() {
    const int last = static_cast<int>(nodes_.size()) - 1;
    if (current_ < last) {
        ++current_;
        rec_.UndoAvailable = true;
        rec_.RedoAvailable = current_ < last;
    } else {
        current_ = last;
    }
}

void MeasureEngine::DeleteAllLink() {
    if (nodes_.empty()) return;
    nodes_.clear();
    current_ = -1;
    rec_.UndoAvailable = rec_.RedoAvailable = false;
    MeasureTextEditorMode(3);
}

}  // namespace ravo::measure
