/*
 * Asks the user for a colour. In scripted mode it records the request and takes the next scripted
 * text instead of showing the dialog.
 */
#include "platform/vcl/ColourDialog.h"

#include <QColorDialog>

#include "platform/vcl/ScriptedAnswers.h"

namespace ravo::vcl {

QColor askColour(QWidget* owner, const QColor& initial) {
    auto& script = ScriptedAnswers::instance();
    if (script.enabled()) {
        script.record({QStringLiteral("colour"), initial.name(), QString(), 0, 0});
        const QString text = script.takeText().value_or(QString());
        // A text that QColor cannot parse also gives an invalid colour.
        return text.isEmpty() ? QColor() : QColor(text);
    }
    return QColorDialog::getColor(initial, owner);
}

}  // namespace ravo::vcl
