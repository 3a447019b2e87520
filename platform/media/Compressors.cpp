#include "platform/media/Compressors.h"

#include <gst/gst.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "platform/media/ChildAnswers.h"
#include "platform/media/EncoderScratch.h"
#include "platform/media/MediaSystem.h"

namespace ravo::media {
namespace {

std::mutex settingsMutex;
std::map<QString, std::map<QString, QVariant>> remembered;

// The compressed video types avimux takes (its raw formats are what "no compressor" gives).
GstCaps* aviCompressedCaps() {
    GstElementFactory* f = gst_element_factory_find("avimux");
    if (!f) return nullptr;
    GstCaps* out = gst_caps_new_empty();
    for (const GList* l = gst_element_factory_get_static_pad_templates(f); l; l = l->next) {
        auto* t = static_cast<GstStaticPadTemplate*>(l->data);
        if (t->direction != GST_PAD_SINK || !g_str_has_prefix(t->name_template, "video")) continue;
        GstCaps* caps = gst_static_caps_get(&t->static_caps);
        for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
            if (!gst_structure_has_name(gst_caps_get_structure(caps, i), "video/x-raw"))
                gst_caps_append_structure(out, gst_structure_copy(gst_caps_get_structure(caps, i)));
        }
        gst_caps_unref(caps);
    }
    gst_object_unref(f);
    return out;
}

bool toGValue(GParamSpec* spec, const QVariant& v, GValue* out) {
    g_value_init(out, spec->value_type);
    const GType t = G_TYPE_FUNDAMENTAL(spec->value_type);
    bool ok = true;
    switch (t) {
        case G_TYPE_BOOLEAN:
            g_value_set_boolean(out, v.toBool());
            break;
        case G_TYPE_INT:
            g_value_set_int(out, v.toInt(&ok));
            break;
        case G_TYPE_UINT:
            g_value_set_uint(out, v.toUInt(&ok));
            break;
        case G_TYPE_INT64:
            g_value_set_int64(out, v.toLongLong(&ok));
            break;
        case G_TYPE_UINT64:
            g_value_set_uint64(out, v.toULongLong(&ok));
            break;
        case G_TYPE_LONG:
            g_value_set_long(out, v.toLongLong(&ok));
            break;
        case G_TYPE_ULONG:
            g_value_set_ulong(out, v.toULongLong(&ok));
            break;
        case G_TYPE_FLOAT:
            g_value_set_float(out, v.toFloat(&ok));
            break;
        case G_TYPE_DOUBLE:
            g_value_set_double(out, v.toDouble(&ok));
            break;
        case G_TYPE_ENUM:
            g_value_set_enum(out, v.toInt(&ok));
            break;
        case G_TYPE_STRING:
            g_value_set_string(out, v.toString().toUtf8().constData());
            break;
        default:
            ok = false;
    }
    // g_param_value_validate returns TRUE when it had to change the value: out of range.
    if (ok && g_param_value_validate(spec, out)) ok = false;
    if (!ok) g_value_unset(out);
    return ok;
}

bool describe(GParamSpec* p, const GValue* current, EncoderProperty& e) {
    e.name = QString::fromUtf8(p->name);
    e.nick = QString::fromUtf8(g_param_spec_get_nick(p));
    e.blurb = QString::fromUtf8(g_param_spec_get_blurb(p));
    const GType t = G_TYPE_FUNDAMENTAL(p->value_type);
    switch (t) {
        case G_TYPE_BOOLEAN:
            e.type = EncoderProperty::Type::Bool;
            e.defaultValue = bool(G_PARAM_SPEC_BOOLEAN(p)->default_value);
            e.value = bool(g_value_get_boolean(current));
            return true;
#define RANGE(T, SPEC, GET, TYPE)                                     \
    case T:                                                           \
        e.type = EncoderProperty::Type::TYPE;                         \
        e.minimum = QVariant::fromValue(SPEC(p)->minimum);            \
        e.maximum = QVariant::fromValue(SPEC(p)->maximum);            \
        e.defaultValue = QVariant::fromValue(SPEC(p)->default_value); \
        e.value = QVariant::fromValue(GET(current));                  \
        return true;
            RANGE(G_TYPE_INT, G_PARAM_SPEC_INT, g_value_get_int, Int)
            RANGE(G_TYPE_UINT, G_PARAM_SPEC_UINT, g_value_get_uint, Int)
            RANGE(G_TYPE_INT64, G_PARAM_SPEC_INT64, g_value_get_int64, Int)
            RANGE(G_TYPE_UINT64, G_PARAM_SPEC_UINT64, g_value_get_uint64, Int)
            RANGE(G_TYPE_FLOAT, G_PARAM_SPEC_FLOAT, g_value_get_float, Double)
            RANGE(G_TYPE_DOUBLE, G_PARAM_SPEC_DOUBLE, g_value_get_double, Double)
#undef RANGE
        case G_TYPE_ENUM: {
            e.type = EncoderProperty::Type::Enum;
            GEnumClass* k = G_PARAM_SPEC_ENUM(p)->enum_class;
            for (guint i = 0; i < k->n_values; ++i) {
                e.enumNames << QString::fromUtf8(k->values[i].value_nick);
                e.enumValues << k->values[i].value;
            }
            e.defaultValue = G_PARAM_SPEC_ENUM(p)->default_value;
            e.value = g_value_get_enum(current);
            return true;
        }
        case G_TYPE_STRING: {
            e.type = EncoderProperty::Type::String;
            const char* def = G_PARAM_SPEC_STRING(p)->default_value;
            e.defaultValue = QString::fromUtf8(def ? def : "");
            const char* cur = g_value_get_string(current);
            e.value = QString::fromUtf8(cur ? cur : "");
            return true;
        }
        default:
            return false;
    }
}

// True when some decoder in the registry takes the encoder's AVI output type.
bool decoderRegistered(const QString& outputCaps) {
    GstCaps* caps = gst_caps_from_string(outputCaps.toUtf8().constData());
    if (!caps) return false;
    GList* decoders =
        gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODER, GST_RANK_MARGINAL);
    GList* taking = gst_element_factory_list_filter(decoders, caps, GST_PAD_SINK, FALSE);
    const bool found = taking != nullptr;
    gst_plugin_feature_list_free(taking);
    gst_plugin_feature_list_free(decoders);
    gst_caps_unref(caps);
    return found;
}

// Runs a pipeline description to its end; false on an error or after the time limit.
// When the description has an element named "out", it must have received a buffer too
// (a decoder that drops every frame it cannot read still reaches the end).
bool runToEnd(const QString& description) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error) g_error_free(error);
    if (!pipeline) return false;
    std::atomic<int> buffers{0};
    bool needBuffers = false;
    if (GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out")) {
        needBuffers = true;
        GstPad* pad = gst_element_get_static_pad(out, "sink");
        gst_pad_add_probe(
            pad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer count) {
                static_cast<std::atomic<int>*>(count)->fetch_add(1);
                return GST_PAD_PROBE_OK;
            },
            &buffers, nullptr);
        gst_object_unref(pad);
        gst_object_unref(out);
    }
    bool ended = false;
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* m = gst_bus_timed_pop_filtered(
            bus, 10 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        ended = m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_EOS;
        if (m) gst_message_unref(m);
        gst_object_unref(bus);
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ended && (!needBuffers || buffers > 0);
}

// Records a few small frames through the encoder into a scratch AVI and plays them back
// through decodebin, the way the player and the list thumbnails read a clip. An encoder
// that needs hardware or fixed picture sizes (160 x 120 is none of the standard fixed
// ones), or whose stream no installed decoder reads out of an AVI, fails here. Small
// frames keep the encoder's and decoder's buffers small; whether the recording's own
// size is taken is tried when a recording starts (checkEncoder).
bool roundTripPlays(const QString& element, const QString& folder) {
    const QString clip = QDir(folder).filePath(element + QStringLiteral(".avi"));
    const QString record =
        QStringLiteral(
            "videotestsrc num-buffers=3 ! video/x-raw,format=YUY2,width=160,height=120,"
            "framerate=30/1 ! videoconvert ! %1 ! avimux ! filesink location=\"%2\"")
            .arg(element, clip);
    if (!runToEnd(record)) return false;
    const QString play = QStringLiteral(
                             "filesrc location=\"%1\" ! decodebin ! videoconvert ! "
                             "video/x-raw,format=BGRx ! fakesink name=out")
                             .arg(clip);
    return runToEnd(play);
}

std::mutex playableMutex;
std::map<QString, bool> playableKnown;

// A setting whose value names a file the encoder writes or reads (the statistics of a
// two-pass encoding: "stats.log" in the working folder unless told otherwise).
bool namesAFile(GParamSpec* p) {
    if (G_TYPE_FUNDAMENTAL(p->value_type) != G_TYPE_STRING) return false;
    const QString name = QString::fromUtf8(p->name);
    return name.contains(QLatin1String("file")) || name.contains(QLatin1String("location"));
}

// Settings the user is never offered: a file name (the encoder would write wherever it
// names), the codec library's free-form options (which may name files too), the
// multipass mode (a first pass records no picture, a last pass needs a first pass's file:
// neither makes a recording) and a setting that ends the stream by itself (a "snapshot"
// that stops the recording after its first frame).
bool leftOut(GParamSpec* p) {
    if (namesAFile(p)) return true;
    static const char* const names[] = {"option-string", "multipass-mode", "snapshot"};
    for (const char* n : names)
        if (g_strcmp0(p->name, n) == 0) return true;
    const char* blurb = g_param_spec_get_blurb(p);
    return blurb && std::strstr(blurb, "EOS");
}

bool configurable(GParamSpec* p) {
    if (!(p->flags & G_PARAM_WRITABLE) || !(p->flags & G_PARAM_READABLE)) return false;
    if (p->flags & (G_PARAM_CONSTRUCT_ONLY | G_PARAM_DEPRECATED)) return false;
    if (leftOut(p)) return false;
    return g_strcmp0(p->name, "name") != 0 && g_strcmp0(p->name, "parent") != 0;
}

// The program's own folder for what encoders write besides the clip (EncoderScratch.h).
QString privateEncoderFolder() {
    return encoderScratchFolder();
}

// Every file an encoder writes besides the clip goes to the private folder, under the
// encoder's own file name; without that folder, to a name no file can take.
void keepFilesPrivate(GstElement* e) {
    guint n = 0;
    GParamSpec** props = g_object_class_list_properties(G_OBJECT_GET_CLASS(e), &n);
    for (guint i = 0; i < n; ++i) {
        GParamSpec* p = props[i];
        if (!namesAFile(p) || !(p->flags & G_PARAM_WRITABLE) || (p->flags & G_PARAM_CONSTRUCT_ONLY))
            continue;
        const char* def = G_PARAM_SPEC_STRING(p)->default_value;
        const QString own = QFileInfo(QString::fromUtf8(def && *def ? def : p->name)).fileName();
        const QString folder = privateEncoderFolder();
        const QString path = folder.isEmpty() ? QStringLiteral("/nonexistent/") + own
                                              : folder + QLatin1Char('/') + own;
        g_object_set(G_OBJECT(e), p->name, path.toUtf8().constData(), nullptr);
    }
    g_free(props);
}

}  // namespace

QString propertyLabel(const EncoderProperty& p) {
    // A label's '&' would mark a shortcut key on the form; the words say it instead.
    auto plain = [](QString text) {
        text.replace(QLatin1String(" & "), QLatin1String(" and "));
        return text.remove(QLatin1Char('&'));
    };
    // A nick that only spells the name again ("quant_deadzone", "Qos" for qos) is no label.
    const bool rawNick =
        p.nick.contains(QLatin1Char('_')) ||
        (p.nick.compare(p.name, Qt::CaseInsensitive) == 0 && !p.nick.contains(QLatin1Char(' ')));
    if (!p.nick.isEmpty() && !rawNick) return plain(p.nick);
    QString about = p.blurb;
    const qsizetype note = about.indexOf(QLatin1String(" ("));
    if (note >= 0 && about.indexOf(QLatin1String("codec option"), note) >= 0) about.truncate(note);
    const qsizetype stop = about.indexOf(QLatin1String(". "));
    if (stop >= 0) about.truncate(stop);
    about = about.trimmed();
    if (about.endsWith(QLatin1Char('.'))) about.chop(1);
    constexpr qsizetype kLongest = 60;  // a form label, not a paragraph
    if (!about.isEmpty() && about != QLatin1String("(null)") && about.size() <= kLongest &&
        !about.contains(QLatin1Char('_'))) {
        about[0] = about[0].toUpper();
        return plain(about);
    }
    QString words = p.name;
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    words.replace(QLatin1Char('-'), QLatin1Char(' '));
    if (!words.isEmpty()) words[0] = words[0].toUpper();
    return words;
}

namespace {
// Creates element with values set over its defaults (a value that does not fit is skipped).
GstElement* createEncoder(const QString& element, const EncoderSettings& values) {
    GstElement* e = gst_element_factory_make(element.toUtf8().constData(), nullptr);
    if (!e) return nullptr;
    keepFilesPrivate(e);
    for (auto& [name, v] : values) {
        GParamSpec* p =
            g_object_class_find_property(G_OBJECT_GET_CLASS(e), name.toUtf8().constData());
        GValue gv = G_VALUE_INIT;
        // A setting left out of the dialog is never applied, whatever was kept before.
        if (p && configurable(p) && toGValue(p, v, &gv)) {
            g_object_set_property(G_OBJECT(e), p->name, &gv);
            g_value_unset(&gv);
        }
    }
    return e;
}

// The error a pipeline posted, in words: the message, and the last line of the debug
// text where it names the cause ("streaming stopped, reason not-negotiated").
QString busErrorText(GstMessage* m) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(m, &error, &debug);
    QString text = QString::fromUtf8(error ? error->message : "");
    const QString detail = QString::fromUtf8(debug ? debug : "").trimmed();
    const int cut = detail.lastIndexOf(QLatin1Char('\n'));
    const QString cause = cut >= 0 ? detail.mid(cut + 1).trimmed() : QString();
    if (!cause.isEmpty()) text += QStringLiteral(" (") + cause + QLatin1Char(')');
    if (error) g_error_free(error);
    g_free(debug);
    return text;
}

// Encodes one test picture of width x height through element with values over its
// defaults. Empty when it was encoded (or could not be tried here), else the bus error.
QString encodeTestPicture(const QString& element, int width, int height,
                          const EncoderSettings& values) {
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* src = gst_element_factory_make("videotestsrc", nullptr);
    GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* enc = createEncoder(element, values);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (!pipeline || !src || !filter || !convert || !enc || !sink) {
        for (GstElement* e : {pipeline, src, filter, convert, enc, sink})
            if (e) gst_object_unref(gst_object_ref_sink(e));
        return {};  // cannot tell here; the recording itself reports a failure
    }
    g_object_set(src, "num-buffers", 1, nullptr);
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, width, "height",
                                        G_TYPE_INT, height, nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(pipeline), src, filter, convert, enc, sink, nullptr);
    QString failure;
    if (!gst_element_link_many(src, filter, convert, enc, sink, nullptr))
        failure = QStringLiteral("The encoder's input cannot be linked");
    GstBus* bus = gst_element_get_bus(pipeline);
    if (failure.isEmpty() &&
        gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        failure = QStringLiteral("The encoder cannot be started");
    // The bus says why, also when the state change itself failed.
    GstMessage* m = gst_bus_timed_pop_filtered(bus, failure.isEmpty() ? 5 * GST_SECOND : 0,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    if (m && GST_MESSAGE_TYPE(m) == GST_MESSAGE_ERROR) failure = busErrorText(m);
    if (m) gst_message_unref(m);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return failure;
}

// A setting's value as the configuration dialog shows it (an enumeration by its nick).
QString valueText(const QString& element, const QString& property, const QVariant& value) {
    for (const EncoderProperty& p : encoderProperties(element)) {
        if (p.name != property) continue;
        if (p.type == EncoderProperty::Type::Enum) {
            const int at = p.enumValues.indexOf(value.toInt());
            if (at >= 0 && at < p.enumNames.size()) return p.enumNames[at];
        }
        break;
    }
    return value.toString();
}

QString labelOf(const QString& element, const QString& property) {
    for (const EncoderProperty& p : encoderProperties(element))
        if (p.name == property) return p.nick.isEmpty() ? p.name : p.nick;
    return property;
}
}  // namespace

// Creates element with the remembered settings applied (used by the recording).
GstElement* createConfiguredEncoder(const QString& element) {
    return createEncoder(element, encoderSettings(element));
}

EncoderSettings encoderSettings(const QString& element) {
    std::lock_guard lock(settingsMutex);
    auto it = remembered.find(element);
    return it != remembered.end() ? it->second : EncoderSettings{};
}

void forgetEncoderProperty(const QString& element, const QString& property) {
    std::lock_guard lock(settingsMutex);
    auto it = remembered.find(element);
    if (it == remembered.end()) return;
    it->second.erase(property);
    if (it->second.empty()) remembered.erase(it);
}

namespace {
// The tries that an encoder passed in this run: an encoder takes the same picture size
// with the same settings every time, so a recording started right after the settings
// dialog's OK (or the next recording) does not wait for the same try a second time.
struct PassedTry {
    QString element;
    int width = 0, height = 0;
    EncoderSettings settings;
    bool operator==(const PassedTry&) const = default;
};
std::mutex passedMutex;
std::vector<PassedTry> passedTries;
}  // namespace

EncoderCheck checkEncoder(const QString& element, int width, int height,
                          const EncoderSettings& settings) {
    EncoderCheck check;
    if (width <= 0 || height <= 0 || !initialize()) return check;
    const PassedTry attempt{element, width, height, settings};
    {
        std::lock_guard lock(passedMutex);
        if (std::find(passedTries.begin(), passedTries.end(), attempt) != passedTries.end())
            return check;
    }
    const QString failure = encodeTestPicture(element, width, height, settings);
    if (failure.isEmpty()) {
        std::lock_guard lock(passedMutex);
        if (std::find(passedTries.begin(), passedTries.end(), attempt) == passedTries.end())
            passedTries.push_back(attempt);
        return check;
    }
    check.reason = failure;
    if (settings.empty()) {
        check.verdict = EncoderCheck::Verdict::RefusesFormat;
        return check;
    }
    const QString withDefaults = encodeTestPicture(element, width, height, {});
    if (!withDefaults.isEmpty()) {
        check.verdict = EncoderCheck::Verdict::RefusesFormat;
        check.reason = withDefaults;
        return check;
    }
    check.verdict = EncoderCheck::Verdict::RefusesSetting;
    for (const auto& [name, value] : settings) {
        const QString alone = encodeTestPicture(element, width, height, {{name, value}});
        if (alone.isEmpty()) continue;
        check.properties = QStringList{name};
        check.label = labelOf(element, name);
        check.valueText = valueText(element, name, value);
        check.reason = alone;
        return check;
    }
    // No setting is refused on its own: the combination is.
    QStringList labels, values;
    for (const auto& [name, value] : settings) {
        check.properties << name;
        labels << labelOf(element, name);
        values << valueText(element, name, value);
    }
    check.label = labels.join(QStringLiteral(", "));
    check.valueText = values.join(QStringLiteral(", "));
    return check;
}

std::vector<CompressorInfo> allCompressors() {
    std::vector<CompressorInfo> out;
    if (!initialize()) return out;
    GstCaps* avi = aviCompressedCaps();
    if (!avi) return out;
    GList* list =
        gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_ENCODER, GST_RANK_NONE);
    for (GList* l = list; l; l = l->next) {
        auto* f = GST_ELEMENT_FACTORY(l->data);
        const char* klass = gst_element_factory_get_metadata(f, GST_ELEMENT_METADATA_KLASS);
        if (!klass || (!std::strstr(klass, "Video") && !std::strstr(klass, "Image"))) continue;
        for (const GList* t = gst_element_factory_get_static_pad_templates(f); t; t = t->next) {
            auto* tmpl = static_cast<GstStaticPadTemplate*>(t->data);
            if (tmpl->direction != GST_PAD_SRC) continue;
            GstCaps* caps = gst_static_caps_get(&tmpl->static_caps);
            GstCaps* common = gst_caps_intersect(caps, avi);
            if (!gst_caps_is_empty(common)) {
                CompressorInfo c;
                c.element = QString::fromUtf8(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(f)));
                c.friendlyName = QString::fromUtf8(
                    gst_element_factory_get_metadata(f, GST_ELEMENT_METADATA_LONGNAME));
                c.outputCaps =
                    QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(common, 0)));
                out.push_back(c);
            }
            gst_caps_unref(common);
            gst_caps_unref(caps);
            if (!out.empty() && out.back().element == QString::fromUtf8(gst_plugin_feature_get_name(
                                                          GST_PLUGIN_FEATURE(f))))
                break;
        }
    }
    gst_plugin_feature_list_free(list);
    gst_caps_unref(avi);
    std::sort(out.begin(), out.end(), [](const CompressorInfo& a, const CompressorInfo& b) {
        return a.element < b.element;
    });
    return out;
}

const QStringList& excludedCompressorNames() {
    static const QStringList names{"WMVideo8 Encoder DMO",
                                   "WMVideo9 Encoder DMO",
                                   "MSScreen encoder DMO",
                                   "MSScreen 9 encoder DMO",
                                   "Intel 4:2:0 Video V2.50",
                                   "Microsoft H.261 Video Codec",
                                   "Microsoft H.263 Video Codec",
                                   "Microsoft RLE",
                                   "Microsoft Video 1",
                                   "Intel Indeo(R) Video R3.2",
                                   "Intel IndeoR Video 4.5",
                                   "Cinepak Codec by Radius",
                                   "IndeoR video 5.10 Compression Filter",
                                   "Decoder",
                                   "Sunplus",
                                   "Microsoft",
                                   "DMO"};
    return names;
}

bool isCompressorListed(const QString& friendlyName) {
    if (friendlyName.isEmpty()) return false;
    for (const QString& x : excludedCompressorNames())
        if (friendlyName.contains(x, Qt::CaseSensitive)) return false;
    return true;
}

// One probe at a time: a caller that comes while another probes waits for its results
// instead of making the same clips again.
namespace {
std::mutex probeMutex;
}  // namespace

namespace {
// Where the check's clips are made: in the program's own encoder folder, so that a kill
// leaves nothing the next program does not remove.
QString checkScratchTemplate() {
    const QString own = encoderScratchFolder();
    return own.isEmpty() ? QDir::tempPath() + QStringLiteral("/ravo-check-XXXXXX")
                         : own + QStringLiteral("/check-XXXXXX");
}

constexpr char kPlaybackCheckOption[] = "--compressor-playback-check";
std::mutex checkProgramMutex;
std::string checkProgram;
std::chrono::milliseconds checkLimit{30000};

// Whether each element's clips play back, checked in the program set for it; nullopt when
// none is set or it cannot be started.
std::optional<std::vector<bool>> playableInChild(const std::vector<std::string>& elements) {
    std::string program;
    std::chrono::milliseconds limit;
    {
        std::lock_guard lock(checkProgramMutex);
        program = checkProgram;
        limit = checkLimit;
    }
    if (program.empty()) return std::nullopt;
    return askChildProcess(program, kPlaybackCheckOption, elements, limit);
}
}  // namespace

void setPlaybackCheckProgram(const std::string& program, std::chrono::milliseconds perCompressor) {
    std::lock_guard lock(checkProgramMutex);
    checkProgram = program;
    checkLimit = perCompressor;
}

int runPlaybackCheckIfAsked(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], kPlaybackCheckOption) != 0) return -1;
    // A check left behind by a program that ended has nobody to answer.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) return 1;
    if (!initialize()) return 1;
    QTemporaryDir scratch(checkScratchTemplate());
    if (!scratch.isValid()) return 1;
    for (int i = 2; i < argc; ++i)
        writeChildAnswer(argv[i], roundTripPlays(QString::fromUtf8(argv[i]), scratch.path()));
    return 0;
}

void checkPlayable(const std::vector<CompressorInfo>& compressors) {
    std::lock_guard probing(probeMutex);
    std::vector<const CompressorInfo*> unknown;
    {
        std::lock_guard lock(playableMutex);
        for (const CompressorInfo& c : compressors)
            if (!playableKnown.count(c.element)) unknown.push_back(&c);
    }
    if (unknown.empty()) return;
    std::vector<char> results(unknown.size(), 0);
    // Only an encoder whose output some installed decoder takes is worth a clip.
    std::vector<std::size_t> worthAClip;
    std::vector<std::string> elements;
    for (std::size_t i = 0; i < unknown.size(); ++i) {
        if (!decoderRegistered(unknown[i]->outputCaps)) continue;
        worthAClip.push_back(i);
        elements.push_back(unknown[i]->element.toStdString());
    }
    if (const auto answers = playableInChild(elements)) {
        for (std::size_t k = 0; k < worthAClip.size(); ++k)
            results[worthAClip[k]] = (*answers)[k] ? 1 : 0;
    } else {
        // One clip at a time: side by side, every encoder's and decoder's threads and
        // buffers were alive at once, and the heap kept that peak for the rest of the run.
        QTemporaryDir scratch(checkScratchTemplate());
        for (const std::size_t i : worthAClip)
            results[i] = scratch.isValid() && roundTripPlays(unknown[i]->element, scratch.path());
    }
    std::lock_guard lock(playableMutex);
    for (std::size_t i = 0; i < unknown.size(); ++i)
        playableKnown[unknown[i]->element] = results[i] != 0;
}

std::vector<ListedCompressor> listedCompressors() {
    std::vector<ListedCompressor> out;
    const std::vector<CompressorInfo> all = allCompressors();
    std::vector<CompressorInfo> named;
    for (const CompressorInfo& c : all)
        if (isCompressorListed(c.friendlyName)) named.push_back(c);
    checkPlayable(named);
    std::lock_guard lock(playableMutex);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (isCompressorListed(all[i].friendlyName) && playableKnown[all[i].element])
            out.push_back({int(i) + 1, all[i]});
    return out;
}

std::vector<EncoderProperty> encoderProperties(const QString& element) {
    std::vector<EncoderProperty> out;
    if (!initialize()) return out;
    GstElement* e = createConfiguredEncoder(element);
    if (!e) return out;
    guint n = 0;
    GParamSpec** props = g_object_class_list_properties(G_OBJECT_GET_CLASS(e), &n);
    for (guint i = 0; i < n; ++i) {
        if (!configurable(props[i])) continue;
        GValue v = G_VALUE_INIT;
        g_value_init(&v, props[i]->value_type);
        g_object_get_property(G_OBJECT(e), props[i]->name, &v);
        EncoderProperty p;
        if (describe(props[i], &v, p)) out.push_back(p);
        g_value_unset(&v);
    }
    g_free(props);
    gst_object_unref(gst_object_ref_sink(e));
    return out;
}

bool setEncoderProperty(const QString& element, const QString& property, const QVariant& value) {
    if (!initialize()) return false;
    GstElement* e = gst_element_factory_make(element.toUtf8().constData(), nullptr);
    if (!e) return false;
    GParamSpec* p =
        g_object_class_find_property(G_OBJECT_GET_CLASS(e), property.toUtf8().constData());
    bool ok = false;
    if (p && configurable(p)) {
        GValue gv = G_VALUE_INIT;
        ok = toGValue(p, value, &gv);
        if (ok) g_value_unset(&gv);
    }
    gst_object_unref(gst_object_ref_sink(e));
    if (!ok) return false;
    std::lock_guard lock(settingsMutex);
    remembered[element][property] = value;
    return true;
}

void resetEncoderProperties(const QString& element) {
    std::lock_guard lock(settingsMutex);
    remembered.erase(element);
}

bool encoderHasSettings(const QString& element) {
    return !encoderProperties(element).empty();
}

}  // namespace ravo::media
