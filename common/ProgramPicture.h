// The program's own pictures (splash, logo, about picture, button glyphs) read with the
// program's BMP reader, which refuses a cut-short or corrupt file instead of drawing the
// missing rows black, so the start-up message can name the damaged file.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace ravo::common {

// The picture at `path`; a null pixmap, with the reason in `error` (when given), for a
// missing, unreadable or damaged file.
QPixmap loadProgramPicture(const QString& path, QString* error = nullptr);

// The program's icon file (every size it holds), read as a regular file of bounded size
// before the toolkit decodes the bytes: a pipe or a huge file in its place gives a null
// icon with the reason in `error`, never a wait.
QIcon loadProgramIcon(const QString& path, QString* error = nullptr);

}  // namespace ravo::common
