// The measuring engine's part in a change of ruler scale (a lens change, the ruler-scale
// dialog), and the rule that keeps the measurement table in step with the drawing layer outside
// overlap mode. Labels, burnt-in copies and table rows all read the engine's scale, so after a
// change every figure still on the layer is labelled and listed again in the scale in force.
#include "measure/core/DrawFunction.h"
#include "measure/core/MeasureEngine.h"

namespace ravo::measure {

void MeasureEngine::RedrawForNewScale() {
    if (rec_.DrawOverlapMode) {
        if (current_ < 0) return;
        // A table loaded from a file while no figure is kept has no rows of figures to replace.
        bool figures = false;
        for (int i = 0; i <= current_ && i < static_cast<int>(nodes_.size()); ++i)
            if (!IsSamePoint(nodes_[i].P1, nodes_[i].P2)) figures = true;
        if (figures) MeasureTextEditorMode(3);
        DrawUndoRedo();
        return;
    }
    // Outside overlap mode the drawing layer holds the ruler and at most the last finished
    // figure. Both are drawn again from a blank layer, so only the ruler in force is shown (over a
    // frozen picture the ruler layer is emptied, the ruler lying in the drawing layer as after
    // every figure); a finished figure writes its rows again in place of the ones it had.
    StartDrawScale(0);
    if (!d().ObjectInProgress) {
        ReDrawBitmap(layer_);
        return;
    }
    // A figure being built has no label or row yet; its rubber band follows at the next move.
    if (graphState_ == GraphState::Paused) StartDrawScale(5);
    auto c = canvasFactory_(layer_);
    layers_.drawRuler(*c);
    publishLayer();
}

void MeasureEngine::replaceRowsOfLayer() {
    // Overlap mode keeps every figure and its rows; replays and burnt-in copies write no rows.
    if (rec_.DrawOverlapMode || rec_.ReplayingHistory || d().DrawToOutputImage) return;
    table_.resetTableWriteRow();
    MeasureTextEditorMode(3);
}

}  // namespace ravo::measure
