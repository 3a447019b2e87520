/*
 * Reads a BMP with the program's reader into a 24-bit image and wraps its rows, blue-green-red per
 * pixel, in a QImage without copying. The pixmap conversion copies them before the image goes
 * away.
 */
#include "app/ProgramPicture.h"

#include <QFile>
#include <QImage>
#include <string>

#include "core/BmpFile.h"

namespace ravo::app {

QPixmap loadProgramPicture(const QString& path, QString* error) {
    ravo::Image24 picture;
    std::string why;
    if (!ravo::readBmpFile(QFile::encodeName(path).toStdString(), picture, &why)) {
        if (error) *error = QString::fromStdString(why);
        return {};
    }
    const QImage view(picture.bits(), picture.width(), picture.height(), picture.stride(),
                      QImage::Format_BGR888);
    return QPixmap::fromImage(view);  // converts (and so copies) the rows
}

}  // namespace ravo::app
