#include "camera/CameraTexts.h"

namespace ravo::camera {

QString messageText(const char* key) {
    return QString::fromLatin1(key);
}
QString hintText(const char* key) {
    return QString::fromLatin1(key);
}
QString labelText(const char*, const char* englishDefault) {
    return QString::fromUtf8(englishDefault);
}
QString compressDialogText(const char*, const char* englishDefault) {
    return QString::fromUtf8(englishDefault);
}
QString dialogButtonText(const char*, const char* englishDefault) {
    return QString::fromUtf8(englishDefault);
}

}  // namespace ravo::camera
