// Video compressors for AVI recording: the GStreamer video encoders whose output
// avimux accepts, in a stable order (by element name), plus a generic description of
// an encoder's properties for a small configuration dialog.
//
// Index coding as the recording uses it: 0 means no compressor, n the (n-1)-th entry
// of allCompressors(). The compressor dialog lists only the entries that
// isCompressorListed() accepts and whose clips the program can play, remembering each
// one's index.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace ravo::media {

struct CompressorInfo {
    QString element;       // GStreamer element name ("jpegenc")
    QString friendlyName;  // its long name ("JPEG image encoder")
    QString outputCaps;    // the media type it gives avimux ("image/jpeg")
};

// Every encoder avimux accepts, sorted by element name (stable between runs).
std::vector<CompressorInfo> allCompressors();

// The compressor dialog's filter: false when the friendly name is empty or contains
// (case-sensitive) one of the excluded names.
bool isCompressorListed(const QString& friendlyName);
const QStringList& excludedCompressorNames();

// The compressors the dialog offers, with their recording index (position in
// allCompressors() + 1): those whose name passes the filter and whose clips play back
// in this program: a decoder for the encoder's output is registered, and a short clip
// made with it is read back the way the player and the list thumbnails read one
// (worked out once per encoder per run).
struct ListedCompressor {
    int index = 0;
    CompressorInfo info;
};
std::vector<ListedCompressor> listedCompressors();

// The check of which compressors make playable clips loads every encoder's and decoder's
// libraries; run in a process of the program's own, none of that stays in this one. With a
// program set, listedCompressors() asks it (`program --compressor-playback-check
// ELEMENT...`, see runPlaybackCheckIfAsked) and waits at most perCompressor for each
// answer: a compressor whose check crashes or hangs the child is not listed. With none set
// (the default) the check runs here. A program that cannot be started at all leaves the
// check to this process.
void setPlaybackCheckProgram(const std::string& program,
                             std::chrono::milliseconds perCompressor = std::chrono::seconds(30));

// The child's side, for the program's main() before anything else: when the arguments ask
// for the playback check, checks each element named, writes one answer line each, and
// gives the process's exit status; -1 for any other command line.
int runPlaybackCheckIfAsked(int argc, char** argv);

// One configurable property of an encoder.
struct EncoderProperty {
    enum class Type { Bool, Int, Double, Enum, String };
    QString name;   // property name ("quality")
    QString nick;   // short label
    QString blurb;  // one-line description
    Type type = Type::Int;
    QVariant minimum, maximum, defaultValue, value;
    QStringList enumNames;  // Enum: the value nicks
    QList<int> enumValues;  // Enum: the matching values
};

// The words a settings form shows for a property: its nick where that is a label of its own
// (not the name spelt again), else the first sentence of its description (without the
// "(... codec option ...)" note) when short, else its name in words ("quant_deadzone" ->
// "Quant deadzone").
QString propertyLabel(const EncoderProperty& p);

// The writable, non-construct-only properties of encoder element (its class defaults,
// overridden by values set below). Empty when the element does not exist.
std::vector<EncoderProperty> encoderProperties(const QString& element);
// Remembers a property value for element; applied to every encoder created for a
// recording from now on. False when the property does not exist or the value does not fit.
bool setEncoderProperty(const QString& element, const QString& property, const QVariant& value);
void resetEncoderProperties(const QString& element);
// True when the element has any configurable property (the dialog is worth showing).
bool encoderHasSettings(const QString& element);

// Settings of an encoder by property name, as the configuration dialog and the
// recording apply them over the encoder's own defaults.
using EncoderSettings = std::map<QString, QVariant>;
// The settings remembered for element (set with setEncoderProperty).
EncoderSettings encoderSettings(const QString& element);
// Forgets one remembered setting: the encoder's default applies again.
void forgetEncoderProperty(const QString& element, const QString& property);

// What an encoder made of one test picture of the recording's size.
struct EncoderCheck {
    enum class Verdict {
        Takes,           // the picture was encoded
        RefusesSetting,  // the encoder's defaults take the size; a setting does not
        RefusesFormat,   // even with its defaults the encoder refuses this picture size
    };
    Verdict verdict = Verdict::Takes;
    // RefusesSetting: the setting the encoder refused on its own (several names when
    // only their combination is refused), its label and the refused value as shown.
    QStringList properties;
    QString label;
    QString valueText;
    // The encoder's own error, as the pipeline reported it on its bus.
    QString reason;
    bool takes() const { return verdict == Verdict::Takes; }
};
// Encodes one test picture of width x height through element with settings over its
// defaults. When that fails, finds out whether the size itself or a setting is refused,
// and which setting: the defaults alone are tried, then each setting alone. A try that
// passed is remembered for the run (same encoder, size and settings pass again without
// encoding). Safe to call from any thread.
EncoderCheck checkEncoder(const QString& element, int width, int height,
                          const EncoderSettings& settings);

}  // namespace ravo::media
