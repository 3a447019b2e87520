#include "core/TextEncoding.h"

#include <QStringDecoder>
#include <algorithm>

namespace ravo::text {

std::optional<QStringConverter::Encoding> utf16WithoutBom(const QByteArray& bytes) {
    const qsizetype n = std::min<qsizetype>(bytes.size(), 4096);
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < n; ++i)
        if (bytes[i] == '\0') ++(i % 2 == 0 ? evenZeros : oddZeros);
    // Names, numbers and line ends make up most of such a file, so at least a quarter of the
    // characters carry their zero byte on the same side; stray zeros in a damaged 8-bit file
    // do not.
    const qsizetype most = std::max(evenZeros, oddZeros);
    if (most == 0 || most * 8 < n || std::min(evenZeros, oddZeros) * 4 > most) return std::nullopt;
    return evenZeros > oddZeros ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
}

QString decodeTextFile(const QByteArray& bytes, bool* complete) {
    bool whole = true;
    QString text;
    auto utf16 = [&](QStringConverter::Encoding e, qsizetype skip) {
        const qsizetype size = bytes.size() - skip;
        QStringDecoder dec(e);
        text = dec(bytes.mid(skip, size & ~qsizetype(1)));
        whole = size % 2 == 0 && !dec.hasError();
    };
    if (bytes.startsWith("\xFF\xFE")) {
        utf16(QStringConverter::Utf16LE, 2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        utf16(QStringConverter::Utf16BE, 2);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        QStringDecoder dec(QStringConverter::Utf8);
        text = dec(bytes.mid(3));
        whole = !dec.hasError();
    } else if (auto e = utf16WithoutBom(bytes)) {
        utf16(*e, 0);
    } else {
        QStringDecoder dec(QStringConverter::Utf8);
        text = dec(bytes);
        if (dec.hasError()) text = QString::fromLatin1(bytes);
    }
    if (complete) *complete = whole;
    return text;
}

}  // namespace ravo::text
