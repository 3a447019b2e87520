#include "common/DetailTexts.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "common/LanguageFile.h"

namespace ravo::lang {
namespace {

// One phrase: its language key, its English form with %1, %2 for the parts the code fills
// in, and which of those parts are themselves detail phrases (bit 0 for %1, bit 1 for %2).
struct DetailPhrase {
    const char* key;
    const char* english;
    unsigned nested = 0;
};

const DetailPhrase kPhrases[] = {
    // Pictures.
    {"NotBmpFile_Detail", "not a BMP file"},
    {"BmpHeaderCorrupt_Detail", "corrupt BMP header"},
    {"BmpHeaderTruncated_Detail", "truncated BMP header"},
    {"BmpHeaderUnsupported_Detail", "unsupported BMP header"},
    {"BmpCompressed_Detail", "compressed BMP files are not supported"},
    {"BmpBitDepth_Detail", "unsupported BMP bit depth"},
    {"BmpSizeRange_Detail", "BMP picture size out of range"},
    {"BmpPaletteTruncated_Detail", "truncated BMP palette"},
    {"PictureEmpty_Detail", "empty picture"},
    {"BmpTooLarge_Detail", "picture too large for BMP"},
    {"PictureFormatUnknown_Detail", "unknown picture format"},
    {"NotJpegFile_Detail", "not a JPEG file"},
    {"JpegSizeRange_Detail", "JPEG picture size out of range"},
    {"NoRoomForPicture_Detail", "no room for the picture"},
    {"JpegTooLarge_Detail", "picture too large for JPEG"},
    {"JpegEncodingFailed_Detail", "JPEG encoding failed"},
    // Videos.
    {"NotAviFile_Detail", "not an AVI file"},
    {"AviHeadersIncomplete_Detail", "the AVI headers are incomplete"},
    {"NoVideoStream_Detail", "%1 has no video stream"},
    {"VideoUnreadable_Detail", "%1 cannot be read: %2", 2},
    {"NotPlayableVideo_Detail", "not a playable video file"},
    // The program's own files (settings, scales, tables).
    {"CannotWriteFile_Detail", "cannot write %1: %2", 2},
    {"CannotReadFile_Detail", "cannot read %1: %2", 2},
    {"CannotReadFileOnly_Detail", "cannot read %1"},
    {"DamagedCopyFailed_Detail", "cannot keep a copy of the damaged file %1"},
    // Files the program writes and reads whole: the step that failed, then the system's text.
    {"FileOpRename_Detail", "rename: %1"},
    {"FileOpWrite_Detail", "write: %1"},
    {"FileOpOpen_Detail", "open: %1"},
    {"FileOpSync_Detail", "sync: %1"},
    {"FileOpCreate_Detail", "create: %1"},
    {"FileOpFsync_Detail", "fsync: %1"},
    {"FileOpClose_Detail", "close: %1"},
    {"FileOpRead_Detail", "read: %1"},
    {"PathEmpty_Detail", "empty path"},
    {"NotRegularFile_Detail", "not a regular file"},
    {"FileTooLarge_Detail", "file too large"},
    // Deleting and the trash.
    {"TrashMoveFailed_Detail", "cannot move to the trash: %1 (%2)", 2},
    {"TrashRecord_Detail", "cannot write the trash record: %1"},
    {"TrashCannotCreate_Detail", "cannot create %1: %2"},
    {"TrashNotFolder_Detail", "not a folder: %1"},
    {"TrashNoHome_Detail", "no home folder for the trash"},
    {"TrashNoFreeName_Detail", "no free name in the trash for %1"},
    {"NoSuchFile_Detail", "no such file: %1"},
    {"NotAFile_Detail", "not a file: %1"},
    {"NotAFileOnly_Detail", "not a file"},
    {"DeleteFailed_Detail", "cannot delete %1: %2"},
    // Numbers in files and tables.
    {"IntegerValue_Detail", "'%1' is not a valid integer value"},
    // Spreadsheets and tables.
    {"SheetNotCreated_Detail", "The spreadsheet could not be created."},
    {"SheetTooLargeXlsx_Detail", "The table is too large for a .xlsx file."},
    {"SheetTooLargeXls_Detail", "The table is too large for a .xls file."},
    {"SheetIncomplete_Detail", "The spreadsheet could not be written completely."},
    {"FileCannotOpen_Detail", "The file cannot be opened: %1"},
    {"TableTooLarge_Detail", "The table is too large."},
    // Pictures to video.
    {"AviSizeDiffers_Detail", "The picture's size differs from the video's"},
    {"AviFrameTooLarge_Detail", "The frame is too large"},
};

struct CompiledPhrase {
    const DetailPhrase* phrase;
    // The parts matched as long as they go, and as short: a path may hold ": " or " (",
    // a nested phrase is tried both ways.
    QRegularExpression greedy, lazy;
    std::vector<int> argOrder;  // which %n each capture group is
    qsizetype literal = 0;      // characters of the phrase's own text
};

const std::vector<CompiledPhrase>& compiled() {
    static const std::vector<CompiledPhrase> all = [] {
        std::vector<CompiledPhrase> out;
        static const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
        for (const DetailPhrase& p : kPhrases) {
            const QString english = QString::fromUtf8(p.english);
            QString greedy = QStringLiteral("^"), lazy = QStringLiteral("^");
            std::vector<int> order;
            qsizetype at = 0, literal = 0;
            for (auto it = placeholder.globalMatch(english); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QString text = english.mid(at, m.capturedStart() - at);
                literal += text.size();
                greedy += QRegularExpression::escape(text) + QStringLiteral("(.+)");
                lazy += QRegularExpression::escape(text) + QStringLiteral("(.+?)");
                order.push_back(m.captured(1).toInt());
                at = m.capturedEnd();
            }
            const QString tail = QRegularExpression::escape(english.mid(at)) + QStringLiteral("$");
            literal += english.size() - at;
            out.push_back({&p, QRegularExpression(greedy + tail), QRegularExpression(lazy + tail),
                           order, literal});
        }
        // The most specific phrase first: "cannot write the trash record: %1" before
        // "cannot write %1: %2".
        std::stable_sort(
            out.begin(), out.end(),
            [](const CompiledPhrase& a, const CompiledPhrase& b) { return a.literal > b.literal; });
        return out;
    }();
    return all;
}

bool isPhrase(const QString& line, int depth);

// The parts of a match, nested phrases in the language in use; false when a part that
// should be a phrase is none (when required).
bool partsOf(const CompiledPhrase& c, const QRegularExpressionMatch& m, int depth, bool required,
             QStringList& args);

QString localizedLine(const QString& line, int depth) {
    if (line.isEmpty() || depth > 4) return line;
    for (const CompiledPhrase& c : compiled()) {
        QStringList args;
        bool found = false;
        for (const QRegularExpression* re : {&c.lazy, &c.greedy}) {
            const QRegularExpressionMatch m = re->match(line);
            if (m.hasMatch() && partsOf(c, m, depth, true, args)) {
                found = true;
                break;
            }
        }
        if (!found) {
            const QRegularExpressionMatch m = c.greedy.match(line);
            if (!m.hasMatch()) continue;
            partsOf(c, m, depth, false, args);
        }
        const QString text =
            textOr(QString::fromLatin1(c.phrase->key), QString::fromUtf8(c.phrase->english));
        // Each %n once, in one pass, so a part holding "%2" is not filled in again.
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('%') && i + 1 < text.size() &&
                text[i + 1] >= QLatin1Char('1') && text[i + 1] <= QLatin1Char('9')) {
                out += args.value(text[i + 1].unicode() - '1');
                ++i;
            } else {
                out += text[i];
            }
        }
        return out;
    }
    return line;
}

bool isPhrase(const QString& line, int depth) {
    if (depth > 4) return false;
    for (const CompiledPhrase& c : compiled())
        if (c.greedy.match(line).hasMatch()) return true;
    return false;
}

bool partsOf(const CompiledPhrase& c, const QRegularExpressionMatch& m, int depth, bool required,
             QStringList& args) {
    args = QStringList(9);
    bool nestedOk = true;
    for (std::size_t g = 0; g < c.argOrder.size(); ++g) {
        const int n = c.argOrder[g];
        QString part = m.captured(int(g) + 1);
        if (c.phrase->nested & (1u << (n - 1))) {
            nestedOk = nestedOk && isPhrase(part, depth + 1);
            part = localizedLine(part, depth + 1);
        }
        args[n - 1] = part;
    }
    return !required || c.phrase->nested == 0 || nestedOk;
}

}  // namespace

QString localizedDetails(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) line = localizedLine(line, 0);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace ravo::lang
