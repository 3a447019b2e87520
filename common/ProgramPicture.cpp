/*
 * Loads the program's pictures through its own BMP reader, and its icon file through a
 * size-bounded whole-file read, so Qt only decodes bytes already in memory. Each loader returns a
 * null result on failure and fills `error` when one is given.
 */
#include "common/ProgramPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "core/BmpFile.h"

namespace ravo::common {

QPixmap loadProgramPicture(const QString& path, QString* error) {
    ravo::Image24 picture;
    std::string why;
    if (!ravo::readBmpFile(QFile::encodeName(path).toStdString(), picture, &why)) {
        if (error) *error = QString::fromStdString(why);
        return {};
    }
    // The image only points at picture's rows, using its stride, so picture must stay alive until
    // fromImage below has converted them.
    const QImage view(picture.bits(), picture.width(), picture.height(), picture.stride(),
                      QImage::Format_BGR888);
    return QPixmap::fromImage(view);  // converts (and so copies) the rows
}

QIcon loadProgramIcon(const QString& path, QString* error) {
    // An icon file holds a few sizes of a small picture.
    constexpr std::size_t kMaxIconFileBytes = std::size_t(4) << 20;
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ravo::files::readWholeFile(QFile::encodeName(path).toStdString(), bytes, kMaxIconFileBytes,
                                    &why)) {
        if (error) *error = QString::fromStdString(why);
        return {};
    }
    QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QIcon icon;
    // At most 16 images are taken; a frame that decodes to a null image is skipped, and the loop
    // ends when the reader cannot move to another image.
    for (int i = 0; i < 16; ++i) {
        const QImage image = reader.read();
        if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
        if (!reader.jumpToNextImage()) break;
    }
    if (icon.isNull() && error) *error = reader.errorString();
    return icon;
}

}  // namespace ravo::common
