/*
 * Moves the ring's bookkeeping for each record, undo and redo, and returns the slot whose picture
 * the caller must copy in or show. Slot numbers wrap around the four slots. Undo clears
 * UndoSlotKept on the slot it leaves. The next record copies UndoSlotKept into UndoSlotValid,
 * which makes the undone slots unreachable for redo.
 */
#include "stills/core/UndoRedoBuffer.h"

namespace ravo::stills {

namespace {
// The indexes wrap around the slots: next(3) is 0 and previous(0) is 3.
int next(int i) {
    return i + 1 >= kUndoSlots ? 0 : i + 1;
}
int previous(int i) {
    return i - 1 < 0 ? kUndoSlots - 1 : i - 1;
}
}  // namespace

void zeroUndoRing(TUndoRedoBuffer& ring) {
    ring = TUndoRedoBuffer{};
}

// Trace: records into slots 0, 1 and 2 leave write at 3 and current at 2. One undo clears Kept[2]
// and sets current to 1 and write to 2. The next record rewrites slot 2 and then makes it valid
// again.
int recordUndoStep(TUndoRedoBuffer& ring) {
    const int write = ring.UndoWriteIndex;
    ring.UndoCurrentIndex = write;
    ring.UndoStopIndex = write;
    ring.UndoSlotValid[write] = 1;
    ring.UndoSlotKept[write] = 1;
    ring.UndoSlotValid = ring.UndoSlotKept;  // the undone future is no longer reachable
    ring.UndoWriteIndex = next(write);
    ring.RedoStopIndex = ring.UndoWriteIndex;
    ++ring.UndoStepCount;
    return write;
}

std::optional<int> undoStep(TUndoRedoBuffer& ring) {
    std::optional<int> shown;
    const int target = previous(ring.UndoCurrentIndex);
    // Trace: after five records the latest is in slot 0, so UndoStopIndex is 0. Undo goes to 3,
    // then 2, then 1, and is refused at slot 0, which leaves at most three steps back.
    if (ring.UndoSlotValid[target] && target != ring.UndoStopIndex) {
        ring.UndoSlotKept[ring.UndoCurrentIndex] = 0;
        ring.UndoCurrentIndex = target;
        ring.UndoWriteIndex = previous(ring.UndoWriteIndex);
        shown = target;
    }
    --ring.UndoStepCount;
    return shown;
}

std::optional<int> redoStep(TUndoRedoBuffer& ring) {
    std::optional<int> shown;
    const int target = next(ring.UndoCurrentIndex);
    if (ring.UndoSlotValid[target] && target != ring.RedoStopIndex) {
        ring.UndoCurrentIndex = target;
        ring.UndoWriteIndex = next(ring.UndoWriteIndex);
        ring.UndoSlotKept[target] = 1;
        shown = target;
    }
    ++ring.UndoStepCount;
    return shown;
}

bool undoAvailable(const TUndoRedoBuffer& ring, bool pastePlacing) {
    const int p = previous(ring.UndoCurrentIndex);
    return !pastePlacing && ring.UndoSlotValid[p] && ring.UndoCurrentIndex != ring.RedoStopIndex;
}

// This is the same test redoStep makes, so Redo is offered exactly when redoStep would move.
bool redoAvailable(const TUndoRedoBuffer& ring) {
    const int n = next(ring.UndoCurrentIndex);
    return ring.UndoSlotValid[n] && n != ring.RedoStopIndex;
}

}  // namespace ravo::stills
