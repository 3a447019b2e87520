// Automatic names of every file the program captures or converts, and the
// daily photo counters behind them (CaptureFileNaming).
//
// Everything here is pure logic: the clock is handed in (LocalDateTime), the
// settings record is handed in (any record with the fields TodayDate,
// BmpNumber, JpgNumber, AviNumber, such as DefData), and file existence is
// asked through a predicate. Writing the settings file after a counter moved
// is the caller's job (TMainForm::GetPhotoNumber writes the whole file).
//
// Paths are UTF-8 and built with '/'. List tabs and file types are
// CaptureFileType values: 0 BMP, 1 JPG, 2 AVI.
//
// Typical still save (TMainForm::Save_ImageFile):
//   std::int32_t value = takePhotoNumber(DefData, 0, ActiveListTab, shortDateText(now));
//   StillNameRequest req{ListPath[0], ListPath[1], ActiveListTab, withScale, tag};
//   StillSaveNames names;
//   chooseFreeStillNames(req, now, photoCounter(DefData, photoCounterType(0, ActiveListTab)),
//                        SaveMode::Automatic, pathExists, names);   // then write the settings
//   StillSaveTarget t = automaticSaveTarget(names);   // or dialogSaveTarget(...) after the dialog
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "stills/core/PictureLoader.h"

namespace ravo::stills {

// A local calendar time (month 1-12, day 1-31, hour 0-23).
struct LocalDateTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The system clock's current local time.
LocalDateTime localNow();

// The day as the system locale writes a short date; the day counters restart
// whenever this text changes (a new day, or a changed date format).
std::string shortDateText(const LocalDateTime& when);

// "yyyymmdd" and "yyyymmdd-hhnnss".
std::string dateText(const LocalDateTime& when);
std::string dateTimeText(const LocalDateTime& when);

// ---- Day counters -----------------------------------------------------------

// The counter a number request uses: kind 1 asks for a video number (AVI
// counter); any other kind asks for a still number, counted on the BMP counter
// when the active list tab is 0 and on the JPG counter otherwise.
int photoCounterType(int kind, int activeListTab);

template <class Counters>
std::int32_t& photoCounter(Counters& data, int counterType) {
    if (counterType == 2) return data.AviNumber;
    if (counterType == 1) return data.JpgNumber;
    return data.BmpNumber;
}

// Day check (TMainForm::CheckPhotoDate): true when todayText equals the
// stored day; otherwise stores it and sets all three counters to 0.
template <class Counters>
bool checkPhotoDate(Counters& data, const std::string& todayText) {
    if (data.TodayDate == todayText) return true;
    data.TodayDate = todayText;
    data.BmpNumber = data.JpgNumber = data.AviNumber = 0;
    return false;
}

// Number request (the counting half of TMainForm::GetPhotoNumber): day check,
// then the chosen counter moves on by one. Returns the new value. A number is
// used up by every call, also when the save that follows is cancelled.
template <class Counters>
std::int32_t takePhotoNumber(Counters& data, int kind, int activeListTab,
                             const std::string& todayText) {
    checkPhotoDate(data, todayText);
    std::int32_t& counter = photoCounter(data, photoCounterType(kind, activeListTab));
    if (counter < INT32_MAX) ++counter;
    return counter;
}

// Number text: "yyyymmdd" + "_" + the counter zero-padded to five digits
// (longer counters are printed whole), for example "20161231_00007".
std::string photoNumberText(const LocalDateTime& when, std::int32_t counter);

// ---- Scale tag --------------------------------------------------------------

// The stored integer sizes of a ruler scale (RulerScaleControl's fields).
struct ScaleSizes {
    std::int32_t StoredWidthMm = 0, StoredHeightMm = 0;      // 1/100 mm
    std::int32_t StoredWidthInch = 0, StoredHeightInch = 0;  // 1/10000 inch
    std::int32_t StoredWidthUm = 0, StoredHeightUm = 0;
    std::int32_t StoredWidthMil = 0, StoredHeightMil = 0;
};

// ScaleFileNameTag: "h" + width + "v" + height + unit tag, the sizes taken for
// the scale's unit (0 mm "mm_", 1 inch "in_", 2 um "um_", 3 mil "mil_"; any
// other unit counts as mm). Example: "h640v480mm_".
std::string scaleFileNameTag(int scaleUnit, const ScaleSizes& sizes);

// The same straight from a ruler-scale record with ScaleUnit and the Stored* fields.
template <class RulerScale>
std::string ScaleFileNameTag(const RulerScale& s) {
    ScaleSizes z;
    z.StoredWidthMm = s.StoredWidthMm;
    z.StoredHeightMm = s.StoredHeightMm;
    z.StoredWidthInch = s.StoredWidthInch;
    z.StoredHeightInch = s.StoredHeightInch;
    z.StoredWidthUm = s.StoredWidthUm;
    z.StoredHeightUm = s.StoredHeightUm;
    z.StoredWidthMil = s.StoredWidthMil;
    z.StoredHeightMil = s.StoredHeightMil;
    return scaleFileNameTag(static_cast<int>(s.ScaleUnit), z);
}

// ---- Free names -------------------------------------------------------------

using ExistsFn = std::function<bool(const std::string& path)>;

// True when anything (file, folder, dangling link) has that path.
bool pathExists(const std::string& path);

// The first counter value from start on whose name (nameFor) does not exist,
// trying at most maxTries values; nothing when all of them are taken. An
// automatic name must never replace a file that is already there, whatever
// made the counter fall behind (a clock or locale change, lost settings).
std::optional<std::int32_t> firstFreeNumber(std::int32_t start,
                                            const std::function<std::string(std::int32_t)>& nameFor,
                                            const ExistsFn& exists, int maxTries = 100000);

// ---- Still names ------------------------------------------------------------

struct StillNameRequest {
    std::string bmpFolder;   // ListPath[0]
    std::string jpgFolder;   // ListPath[1]
    int activeListTab = 1;   // ActiveListTab
    bool withScale = false;  // DrawToOutputImage: drawings and scale burnt in
    std::string scaleTag;    // ScaleFileNameTag, used when withScale
};

// Every name a still save may use, for one number.
struct StillSaveNames {
    std::string number;              // "yyyymmdd_nnnnn"
    int filterIndex = 2;             // save dialog type and automatic format: 1 BMP, 2 JPEG
    bool switchToJpgTab = false;     // AVI tab active without scale: show the JPG tab first
    std::string initialFolder;       // save dialog's folder
    std::string proposedName;        // save dialog's file name (no extension)
    std::string automaticPath;       // automatic save: full path with extension
    std::string automaticTableBase;  // measurement table of the automatic save ("" = none)
    std::string bmpRedirectPath;     // ".bmp" chosen inside the JPG folder tree goes here
    std::string jpgRedirectPath;     // ".jpg" chosen inside the BMP folder tree goes here
    std::string bmpTableBase;        // table beside a redirected BMP ("" without scale)
    std::string jpgTableBase;        // table beside a redirected JPEG ("" without scale)
};

// Builds the names for one number text (no file system access).
//  BMP tab: dialog type 1 in bmpFolder, proposed "Bmp_" + number, automatic
//  bmpFolder/"Bmp_" + tag + number + ".bmp". JPG or AVI tab: the same with
//  type 2, jpgFolder, "Jpg_" and ".jpg". With scale the proposed and redirect
//  names are tag + number (no type prefix) and the tables sit beside the
//  pictures; without scale the redirect names are the automatic ones.
StillSaveNames stillSaveNames(const StillNameRequest& request, const std::string& numberText);

enum class SaveMode {
    Automatic,  // auto-save or a timed still capture: automaticPath is written
    Dialog,     // the save dialog proposes initialFolder/proposedName
};

// Builds the names for counter, moving counter on while the name the mode
// would use is taken (Automatic: automaticPath; Dialog: the proposed name with
// the dialog type's extension), or, for a picture with the scale, a table name
// beside it. False when no free name was found. The caller writes the settings
// when counter changed.
bool chooseFreeStillNames(const StillNameRequest& request, const LocalDateTime& when,
                          std::int32_t& counter, SaveMode mode, const ExistsFn& exists,
                          StillSaveNames& names);

// What a save writes.
struct StillSaveTarget {
    bool write = false;  // false: nothing is written and the save reports false
    PictureFormat format = PictureFormat::Unknown;
    std::string path;
    std::string tableBase;    // measurement table to write beside it ("" = none)
    int listTab = 1;          // tab that shows the file afterwards (0 BMP, 1 JPG)
    bool redirected = false;  // the dialog's choice was moved to the list folder
    bool mayReplace = false;  // only a name the user chose (and confirmed) may replace a file
};

// The automatic case: the format follows the dialog type (1 BMP, 2 JPEG).
StillSaveTarget automaticSaveTarget(const StillSaveNames& names);

// The dialog case, from the chosen full path. The format follows the chosen
// extension (".bmp" or ".jpg", any case), never the dialog type; any other
// extension writes nothing. A ".jpg" chosen inside "DATA/Image/Bmp" is
// redirected to jpgRedirectPath and a ".bmp" inside "DATA/Image/Jpg" to
// bmpRedirectPath. A redirect name that is taken moves counter on to a free
// number (the redirect and its table then use that number); when none is
// found nothing is written.
StillSaveTarget dialogSaveTarget(const StillNameRequest& request, const StillSaveNames& names,
                                 const std::string& chosenPath, const LocalDateTime& when,
                                 std::int32_t& counter, const ExistsFn& exists);

// ---- Video and tool names ---------------------------------------------------

// aviFolder + "/Avi_" + number + ".avi".
std::string videoFileName(const std::string& aviFolder, const std::string& numberText);

// The recording's name for counter, moving counter on past taken names.
std::optional<std::string> chooseFreeVideoName(const std::string& aviFolder,
                                               const LocalDateTime& when, std::int32_t& counter,
                                               const ExistsFn& exists);

// Automatic output folder name of a capture tool: prefix + "_" + "yyyymmdd-hhnnss"
// (prefixes "TCbmp", "TCjpg", "TCavi", "V2Ibmp", "V2Ijpg", "I2Vvid").
std::string toolAutoFolderName(const std::string& prefix, const LocalDateTime& when);

// Digits of the picture index of a video-to-pictures run of pictureCount
// pictures: 1 up to 10, 2 up to 100, ... 6 up to 1000000, 7 above.
int videoToPicturesIndexDigits(std::int64_t pictureCount);

// videoBaseName + "_" + index zero-padded to those digits (no extension).
std::string videoToPicturesFileName(const std::string& videoBaseName, std::int64_t index,
                                    std::int64_t pictureCount);

// Pictures-to-video output name: prefix + "_" + "yyyymmdd-hhnnss" + ".avi" in
// the automatic mode, prefix + ".avi" in the key-in mode.
std::string picturesToVideoFileName(const std::string& prefix, bool automatic,
                                    const LocalDateTime& when);

}  // namespace ravo::stills
