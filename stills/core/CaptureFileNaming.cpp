/*
 * Builds the automatic names of captured stills, recordings and tool outputs from a local date and
 * a day counter, and finds the first counter value whose name is not taken. The date and number
 * texts feed stillSaveNames, which derives every path a still save may use for one number.
 * chooseFreeStillNames and chooseFreeVideoName walk the counter forward through firstFreeNumber
 * until the existence predicate reports a free name, then write the value found back into the
 * caller's counter. automaticSaveTarget and dialogSaveTarget turn those names into a format, path,
 * table base and list tab; no file is written here.
 */
#include "stills/core/CaptureFileNaming.h"

#include <sys/stat.h>

#include <QDate>
#include <QLocale>
#include <cstdio>
#include <ctime>

namespace ravo::stills {

namespace {

// Only A-Z change, so UTF-8 multibyte bytes pass untouched; this lets dialogSaveTarget accept
// ".JPG" or ".Bmp".
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Extension of the last path component including the dot ("" when none).
std::string extensionOf(const std::string& path) {
    // A dot before the last slash belongs to a folder name, so "a.b/c" gives "" and not ".b/c".
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot);
}

// Cuts by the extension's length, e.g. "B/Bmp_1.bmp" gives "B/Bmp_1"; the measurement table names
// are built from this base.
std::string withoutExtension(const std::string& path) {
    const std::string ext = extensionOf(path);
    return path.substr(0, path.size() - ext.size());
}

// Skips a second slash when the folder already ends in one; an empty folder yields "/" + name.
std::string join(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace

// localtime_r gives years since 1900 and a 0-based month, hence the +1900 and +1.
LocalDateTime localNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string shortDateText(const LocalDateTime& when) {
    const QDate date(when.year, when.month, when.day);
    return QLocale::system().toString(date, QLocale::ShortFormat).toStdString();
}

std::string dateText(const LocalDateTime& when) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", when.year, when.month, when.day);
    return buf;
}

std::string dateTimeText(const LocalDateTime& when) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", when.year, when.month, when.day,
                  when.hour, when.minute, when.second);
    return buf;
}

// Tabs 1 and 2 both map to the JPG counter, so a still taken while the AVI tab is active is
// counted as a JPG, e.g. kind 0, tab 2 gives 1.
int photoCounterType(int kind, int activeListTab) {
    if (kind == 1) return 2;
    return activeListTab != 0 ? 1 : 0;
}

// The precision in "%.5d" pads to at least five digits: 7 gives "_00007", 123456 gives "_123456".
std::string photoNumberText(const LocalDateTime& when, std::int32_t counter) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "_%.5d", static_cast<int>(counter));
    return dateText(when) + buf;
}

std::string scaleFileNameTag(int scaleUnit, const ScaleSizes& s) {
    std::int32_t w = s.StoredWidthMm, h = s.StoredHeightMm;
    const char* unit = "mm_";
    switch (scaleUnit) {
        case 1:
            w = s.StoredWidthInch, h = s.StoredHeightInch, unit = "in_";
            break;
        case 2:
            w = s.StoredWidthUm, h = s.StoredHeightUm, unit = "um_";
            break;
        case 3:
            w = s.StoredWidthMil, h = s.StoredHeightMil, unit = "mil_";
            break;
        default:
            break;
    }
    return "h" + std::to_string(w) + "v" + std::to_string(h) + unit;
}

// Any lstat failure, not only a missing entry, counts as free.
bool pathExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::optional<std::int32_t> firstFreeNumber(std::int32_t start,
                                            const std::function<std::string(std::int32_t)>& nameFor,
                                            const ExistsFn& exists, int maxTries) {
    std::int32_t n = start;
    for (int i = 0; i < maxTries; ++i) {
        if (!exists(nameFor(n))) return n;
        // Stops at INT32_MAX instead of wrapping, so a start of INT32_MAX - 1 with both names
        // taken gives nothing after two tries.
        if (n == INT32_MAX) break;
        ++n;
    }
    return std::nullopt;
}

StillSaveNames stillSaveNames(const StillNameRequest& r, const std::string& number) {
    StillSaveNames n;
    n.number = number;
    const std::string tag = r.withScale ? r.scaleTag : std::string();
    const std::string plain = r.withScale ? tag + number : std::string();

    // Without scale the redirect names equal the automatic ones, because tag is then empty; e.g.
    // number "20161231_00007" in folder "B" gives "B/Bmp_20161231_00007.bmp" for both.
    n.bmpRedirectPath = join(r.bmpFolder, (r.withScale ? plain : "Bmp_" + number) + ".bmp");
    n.jpgRedirectPath = join(r.jpgFolder, (r.withScale ? plain : "Jpg_" + number) + ".jpg");
    if (r.withScale) {
        n.bmpTableBase = withoutExtension(n.bmpRedirectPath);
        n.jpgTableBase = withoutExtension(n.jpgRedirectPath);
    }

    const bool bmpTab = r.activeListTab == 0;
    n.filterIndex = bmpTab ? 1 : 2;
    // Only the AVI tab without scale asks to show the JPG tab first.
    n.switchToJpgTab = !r.withScale && r.activeListTab == 2;
    n.initialFolder = bmpTab ? r.bmpFolder : r.jpgFolder;
    n.proposedName = r.withScale ? plain : (bmpTab ? "Bmp_" : "Jpg_") + number;
    // With scale tag "h640v480mm_" the automatic name keeps the type prefix,
    // "Bmp_h640v480mm_20161231_00007", while proposedName drops it.
    const std::string autoBase = join(n.initialFolder, (bmpTab ? "Bmp_" : "Jpg_") + tag + number);
    n.automaticPath = autoBase + (bmpTab ? ".bmp" : ".jpg");
    if (r.withScale) n.automaticTableBase = autoBase;
    return n;
}

namespace {

// A picture with the scale burnt in gets its measurement table beside it (.txt, .xls or
// .xlsx): its name is free only while those names are free too, so no earlier table of the
// user's is replaced by the table of another picture.
ExistsFn takenWithTable(const StillNameRequest& request, const ExistsFn& exists) {
    // Without scale the caller's predicate is used unchanged.
    if (!request.withScale) return exists;
    return [exists](const std::string& picture) {
        if (exists(picture)) return true;
        const std::string base = withoutExtension(picture);
        for (const char* table : {".txt", ".xls", ".xlsx"})
            if (exists(base + table)) return true;
        return false;
    };
}

}  // namespace

bool chooseFreeStillNames(const StillNameRequest& request, const LocalDateTime& when,
                          std::int32_t& counter, SaveMode mode, const ExistsFn& fileExists,
                          StillSaveNames& names) {
    const ExistsFn exists = takenWithTable(request, fileExists);
    // Checks the exact path the chosen mode would write: automaticPath, or the dialog's folder,
    // proposed name and the extension of its filter type.
    auto pathFor = [&](std::int32_t n) {
        const StillSaveNames candidate = stillSaveNames(request, photoNumberText(when, n));
        if (mode == SaveMode::Automatic) return candidate.automaticPath;
        return join(candidate.initialFolder,
                    candidate.proposedName + (candidate.filterIndex == 1 ? ".bmp" : ".jpg"));
    };
    const auto free = firstFreeNumber(counter, pathFor, exists);
    // On failure counter and names are left as they were.
    if (!free) return false;
    counter = *free;
    // Rebuilt for the value found so every field carries the same number.
    names = stillSaveNames(request, photoNumberText(when, counter));
    return true;
}

StillSaveTarget automaticSaveTarget(const StillSaveNames& names) {
    StillSaveTarget t;
    t.write = true;
    t.format = names.filterIndex == 1 ? PictureFormat::Bmp : PictureFormat::Jpeg;
    t.path = names.automaticPath;
    t.tableBase = names.automaticTableBase;
    // The list tab follows the format, so a still saved from the AVI tab appears in the JPG tab.
    t.listTab = names.filterIndex == 1 ? 0 : 1;
    return t;
}

StillSaveTarget dialogSaveTarget(const StillNameRequest& request, const StillSaveNames& names,
                                 const std::string& chosenPath, const LocalDateTime& when,
                                 std::int32_t& counter, const ExistsFn& fileExists) {
    const ExistsFn exists = takenWithTable(request, fileExists);
    StillSaveTarget t;
    const std::string ext = lowerAscii(extensionOf(chosenPath));
    const bool jpeg = ext == ".jpg";
    // Any other extension, ".jpeg" included, returns the default target whose write is false.
    if (!jpeg && ext != ".bmp") return t;

    t.format = jpeg ? PictureFormat::Jpeg : PictureFormat::Bmp;
    t.listTab = jpeg ? 1 : 0;
    // A JPEG chosen in the BMP folder tree (or a BMP in the JPG tree) goes to its own list folder.
    const char* otherTree = jpeg ? "DATA/Image/Bmp" : "DATA/Image/Jpg";
    // A plain substring test, so the tree name may appear anywhere in the chosen path.
    if (chosenPath.find(otherTree) != std::string::npos) {
        auto redirectFor = [&](std::int32_t n) {
            const StillSaveNames c = stillSaveNames(request, photoNumberText(when, n));
            return jpeg ? c.jpgRedirectPath : c.bmpRedirectPath;
        };
        StillSaveNames use = names;
        const std::string wanted = jpeg ? names.jpgRedirectPath : names.bmpRedirectPath;
        if (exists(wanted)) {
            const auto free =
                firstFreeNumber(counter + (counter < INT32_MAX ? 1 : 0), redirectFor, exists);
            if (!free) return t;
            counter = *free;
            use = stillSaveNames(request, photoNumberText(when, counter));
        }
        t.path = jpeg ? use.jpgRedirectPath : use.bmpRedirectPath;
        t.tableBase = jpeg ? use.jpgTableBase : use.bmpTableBase;
        t.redirected = true;
    } else {
        // The user's own path is kept as chosen and not checked for existence; mayReplace marks
        // that it may overwrite.
        t.path = chosenPath;
        if (request.withScale) t.tableBase = withoutExtension(chosenPath);
        t.mayReplace = true;
    }
    t.write = true;
    return t;
}

std::string videoFileName(const std::string& aviFolder, const std::string& numberText) {
    return join(aviFolder, "Avi_" + numberText + ".avi");
}

std::optional<std::string> chooseFreeVideoName(const std::string& aviFolder,
                                               const LocalDateTime& when, std::int32_t& counter,
                                               const ExistsFn& exists) {
    const auto free = firstFreeNumber(
        counter, [&](std::int32_t n) { return videoFileName(aviFolder, photoNumberText(when, n)); },
        exists);
    if (!free) return std::nullopt;
    counter = *free;
    return videoFileName(aviFolder, photoNumberText(when, counter));
}

std::string toolAutoFolderName(const std::string& prefix, const LocalDateTime& when) {
    return prefix + "_" + dateTimeText(when);
}

// Example: 250 pictures pass the limits 10 and 100 and stop at 1000, giving 3 digits; 1000001
// pictures give 7.
int videoToPicturesIndexDigits(std::int64_t pictureCount) {
    std::int64_t limit = 10;
    for (int digits = 1; digits <= 6; ++digits, limit *= 10)
        if (pictureCount <= limit) return digits;
    return 7;
}

std::string videoToPicturesFileName(const std::string& videoBaseName, std::int64_t index,
                                    std::int64_t pictureCount) {
    char buf[32];
    // The '*' width takes the digit count, so index 7 of 250 pictures gives "_007".
    std::snprintf(buf, sizeof buf, "_%0*lld", videoToPicturesIndexDigits(pictureCount),
                  static_cast<long long>(index));
    return videoBaseName + buf;
}

std::string picturesToVideoFileName(const std::string& prefix, bool automatic,
                                    const LocalDateTime& when) {
    return (automatic ? toolAutoFolderName(prefix, when) : prefix) + ".avi";
}

}  // namespace ravo::stills
