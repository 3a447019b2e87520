// TUndoRedoBuffer: the four-slot undo ring of the still image.
//
// The ring keeps the latest state of the still and at most three earlier ones.
// This record holds only the bookkeeping; the four slot pictures live beside it
// with their owner, which copies the picture a call names into or out of a slot.
// UndoStepCount is the edit-step counter: edits since the ring started are not
// saved while it is above 1 (the still's document, StillDocument, keeps what the
// ring no longer counts).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace ravo::stills {

struct TUndoRedoBuffer {
    std::int32_t UndoWriteIndex = 0;    // slot that the next record writes (0..3)
    std::int32_t UndoCurrentIndex = 0;  // slot holding the picture now shown
    std::int32_t UndoStopIndex = 0;     // slot of the latest record; undo never moves onto it
    std::int32_t RedoStopIndex = 0;     // slot after the latest record; redo never moves onto it
    std::int32_t UndoStepCount = 0;
    std::array<std::uint8_t, 4> UndoSlotValid{};  // reachable by undo or redo
    std::array<std::uint8_t, 4> UndoSlotKept{};   // on the current line of edits
    std::int32_t UndoViewTop = 0;                 // still position restored by undo and redo
    std::int32_t UndoViewLeft = 0;
};

constexpr int kUndoSlots = 4;

// All fields to 0: nothing valid, no steps.
void zeroUndoRing(TUndoRedoBuffer& ring);
// Books a new step and returns the slot the caller must fill with the still. The
// redo future is dropped and UndoStepCount rises by one.
int recordUndoStep(TUndoRedoBuffer& ring);
// One step back: the slot whose picture becomes the still, or nothing when no
// earlier state is reachable. UndoStepCount falls by one in either case.
std::optional<int> undoStep(TUndoRedoBuffer& ring);
// One step forward: the slot to show, or nothing. UndoStepCount rises by one in either case.
std::optional<int> redoStep(TUndoRedoBuffer& ring);
// What the idle update offers: undo is refused while a paste is being placed.
bool undoAvailable(const TUndoRedoBuffer& ring, bool pastePlacing);
bool redoAvailable(const TUndoRedoBuffer& ring);

}  // namespace ravo::stills
