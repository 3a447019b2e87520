/*
 * Returns false, leaving answer untouched, when scripting is off or the dialog's object name is
 * set to show for real. Otherwise it records the dialog, takes the next scripted text and returns
 * true.
 */
#include "camera/DialogSeam.h"

#include <QDialog>

#include "platform/vcl/ScriptedAnswers.h"

namespace ravo::camera {

bool scriptedDialog(const QDialog& dialog, std::optional<QString>& answer) {
    auto& script = ravo::vcl::ScriptedAnswers::instance();
    if (!script.enabled() || script.showsForReal(dialog.objectName())) return false;
    script.record({dialog.objectName(), dialog.windowTitle(), QString(), 0, 0});
    answer = script.takeText();
    return true;
}

}  // namespace ravo::camera
