// RulerScaleFile: the scale file "DATA/ScaleData_Temp.txt" and its records.
//
// The file is text, one record per 15 consecutive lines, records numbered from 1
// in file order:
//   0 name, 1 record number, 2 unit, 3 width and 4 height in 1/100 mm (with up to three
//   decimals where the scale's unit needs them: 965 um is 96.5, 1.0001 in is 2540.254),
//   5 horizontal and 6 vertical ruler position, 7 horizontal and 8 vertical
//   origin, 9 ruler colour (decimal 0x00BBGGRR), 10 monitor size mode,
//   11 manual monitor width in cm, 12 monitor unit, 13 "1"/"0" magnification
//   shown, 14 magnification mode of saved pictures.
// The first six records are the built-in presets of the lens heads; their names
// start with "@". The file is written as UTF-16LE with a byte-order mark and
// CR LF line ends, and replaced atomically.
#pragma once

#include <QString>
#include <QStringList>
#include <array>

#include "measure/core/RulerScale.h"

namespace ravo::ruler {

constexpr int kLinesPerRecord = 15;
constexpr int kPresetCount = 6;
constexpr int kMinimumLines = kPresetCount * kLinesPerRecord;  // 90
constexpr int kLensPresetIndex = 5;

// The words of the preset names in the current language (RulerFileLang).
struct PresetWords {
    QString High, Low, Current, NonContact;
};

// Name of preset `index` (0..5) in the given words, e.g. "@4X Low[24.1cm,Non-contact]".
QString presetName(int index, const PresetWords& words);
// Name of the lens preset for a lens type (0 "4X " in cm, 1 "10X " in mm, 2 "FL " in mm) and
// distance: "@" + lens + Current + "[" + distance + "," + NonContact + "]".
QString lensPresetName(int lensType, float distance, const PresetWords& words);

// Width of preset `index` in 1/100 mm and its height (3/4 of it, 9/16 for 16:9 video).
int presetWidth(int index);
int presetHeight(int index, bool wideVideo);
// The values every preset shares: unit mm, both rulers centred with centred origins, red,
// detected monitor width, magnification shown in both forms.
void setPresetDefaults(RulerScaleControl& s);

// The 15 lines of a record (record number from s.RecordNumber).
std::array<QString, kLinesPerRecord> recordLines(const RulerScaleControl& s);
// Reads record `index` (0-based) of `lines` into the record fields it stores (name, number,
// unit, the size as millimetre integers and as the unit's own integers, rulers, colour,
// monitor, magnification); garbled numbers read as 0.
// False when the record is not complete.
bool readRecord(const QStringList& lines, int index, RulerScaleControl& s);

// The scale-data lines (the dialog's memo).
class ScaleData {
public:
    QStringList lines;

    int recordCount() const { return lines.size() / kLinesPerRecord; }
    QString recordName(int index) const;
    QStringList names() const;
    void append(const RulerScaleControl& s);
    // Puts the lines of `s` over record `index` (nothing when there is no such record).
    void replace(int index, const RulerScaleControl& s);
    // Removes record `index` and renumbers line 1 of every later record.
    void remove(int index);
    void setName(int index, const QString& name);
    // The six presets with the given names; the current scale's monitor and ruler fields are
    // set to the preset defaults on the way (as building the presets does).
    void buildPresets(RulerScaleControl& s, const PresetWords& words, bool wideVideo);
    // Puts the six built-in presets over the first six records and keeps every record after
    // them (the user's own scales). With fewer than six records, the presets come first and
    // the records there were follow as they are.
    void resetPresets(const PresetWords& words, bool wideVideo);
    // Appends the user's own records found in the lines of a damaged file (see
    // readableUserRecords), numbered after the records already here. Returns how many.
    int appendRecovered(const QStringList& damagedLines);
    // A preset (index 0..5) whose name lost its "@" mark.
    bool presetMarkLost(int index) const;
};

// A scale file holds a few hundred bytes per record; one beyond this size was grown by
// something else and is read only this far.
constexpr long long kScaleFileLimit = 16LL << 20;

// Reads a scale file (in the encodings of core/TextEncoding.h). False when it does not exist or
// cannot be read, and when it is no regular file (a pipe, a device: `whole` is then cleared);
// `lines` is then empty. Of a file over kScaleFileLimit only the first bytes are read, and
// `whole` is cleared. `whole`, when given, is cleared when some bytes could not
// be decoded (the lines then hold what could); `bytes`, when given, receives the file as read.
// `unreadable`, when given, receives the system's reason when the file is there but cannot be
// read (closed to this user, a read error half-way, no regular file); it is empty otherwise.
bool readScaleFile(const QString& path, QStringList& lines, bool* whole = nullptr,
                   QByteArray* bytes = nullptr, QString* unreadable = nullptr);

// The records of a damaged file that can still be read, 15 lines each: a name line followed
// by the fourteen number lines of a record. The scan moves on line by line past anything
// that is not a record, so a lost or garbled line costs only the record it belonged to.
// Presets ("@" names) are left out: they are rebuilt from the program's own values.
QList<QStringList> readableUserRecords(const QStringList& lines);
// Replaces the file atomically (the folder is created when missing). False, with the old file
// untouched and the reason in `error`, when it could not be written.
bool writeScaleFile(const QString& path, const QStringList& lines, QString* error = nullptr);

// "DATA/ScaleData_Temp.txt" under the per-user data folder (which ends with '/').
QString scaleFilePath(const QString& userDataDir);
// "Sys/DefScaleData.ini" in the program folder (which ends with '/').
QString defScaleMarkerPath(const QString& programFolder);

}  // namespace ravo::ruler
