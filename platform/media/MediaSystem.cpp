/*
 * Starts GStreamer once for the whole process and checks, by factory lookup, whether the elements
 * the program builds its pipelines from are installed. hasElement and checkRequiredElements both
 * call initialize, so either may be called first, and a failed start gives false for every
 * element.
 */
#include "platform/media/MediaSystem.h"

#include <gst/gst.h>

#include <mutex>

namespace ravo::media {

bool initialize() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] {
        GError* err = nullptr;
        ok = gst_init_check(nullptr, nullptr, &err);
        if (err) g_error_free(err);
    });
    return ok;
}

bool hasElement(const char* name) {
    if (!initialize()) return false;
    GstElementFactory* f = gst_element_factory_find(name);
    if (!f) return false;
    gst_object_unref(f);
    return true;
}

bool checkRequiredElements(QStringList* missing) {
    static const char* const needed[] = {"v4l2src", "appsrc",   "appsink",     "capsfilter",
                                         "tee",     "queue",    "jpegdec",     "videoconvert",
                                         "avimux",  "filesink", "uridecodebin"};
    // Every name is checked, not only up to the first absent one, so missing receives all of them.
    bool all = true;
    for (const char* name : needed) {
        if (!hasElement(name)) {
            all = false;
            if (missing) missing->append(QString::fromLatin1(name));
        }
    }
    return all;
}

}  // namespace ravo::media
