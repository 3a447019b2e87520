/*
 * Splits slash-separated paths into folder, name and extension at the last '/' and the last '.',
 * and tests text for digits and line feeds, for both byte and UTF-16 text.
 */
#include "platform/system/PathHelpers.h"

namespace {

// Index just past the folder part (0 when the path has no '/').
qsizetype nameStart(const QString& path) {
    // Without a '/', lastIndexOf gives -1, so the name starts at 0.
    return path.lastIndexOf(u'/') + 1;
}

// Index of the extension's dot, or -1.
qsizetype extensionDot(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot in the folder part is ignored, as in "/a.b/c".
    return dot >= nameStart(path) ? dot : -1;
}

}  // namespace

QString WideExtractFileName(const QString& path) {
    return path.mid(nameStart(path));
}

QString WideRemoveFileExt(const QString& path) {
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? path : path.left(dot);
}

QString WideExtractFilePath(const QString& path) {
    return path.left(nameStart(path));
}

QString WideExtractFileExt(const QString& path) {
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot);
}

bool IsDigitString(std::string_view text) {
    for (const char c : text)
        if (c != '\n' && (c < '0' || c > '9')) return false;
    return true;
}

bool IsDigitString(QStringView text) {
    for (const QChar c : text)
        if (c != u'\n' && (c < u'0' || c > u'9')) return false;
    return true;
}
