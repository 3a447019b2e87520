// Modal camera dialogs and the scripted answers of the tests.
//
// While the scripted answers are on, a camera dialog is not shown: the question is
// recorded (kind = the dialog's object name) and the next scripted text answers it
// (no text means Cancel), so tests drive the real handlers without a window. A kind the
// test asked to see for real (ScriptedAnswers::showForReal) runs its exec() as usual.
#pragma once

#include <QString>
#include <optional>

class QDialog;

namespace ravo::camera {

// Scripted mode: records the dialog and returns the answer text (nullopt: Cancel).
// Interactive mode: returns nullopt without doing anything; the caller runs exec().
bool scriptedDialog(const QDialog& dialog, std::optional<QString>& answer);

}  // namespace ravo::camera
