// The program's own pictures (splash, logo, about picture, button glyphs) read with the
// program's BMP reader, which refuses a cut-short or corrupt file instead of drawing the
// missing rows black, so the start-up message can name the damaged file.
#pragma once

#include <QPixmap>
#include <QString>

namespace ravo::app {

// The picture at `path`; a null pixmap, with the reason in `error` (when given), for a
// missing, unreadable or damaged file.
QPixmap loadProgramPicture(const QString& path, QString* error = nullptr);

}  // namespace ravo::app
