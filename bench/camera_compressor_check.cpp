// What a user waits for when a compressor is tried: for each compressor the compressor
// dialog offers, one try of a test picture at the camera's sizes (640 x 480 and
// 1600 x 1200) with the encoder's defaults, and the try of a refused setting where the
// encoder has one that is known to be refused (the refusal takes several tries).
//
//   bench_camera_compressor_check
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "platform/media/Compressors.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace ravo::media;
    // The registry is read at the program's start, before any dialog opens.
    (void)allCompressors();
    QElapsedTimer listing;
    listing.start();
    const auto listed = listedCompressors();
    std::printf("%-28s %8lld ms (first listing: every compressor's clip read back)\n", "listing",
                listing.elapsed());
    for (const auto& c : listed) {
        for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1600, 1200}}) {
            QElapsedTimer t;
            t.start();
            const EncoderCheck check = checkEncoder(c.info.element, w, h, {});
            std::printf("%-28s %4dx%-4d %8lld ms %s\n", qPrintable(c.info.element), w, h,
                        t.elapsed(), check.takes() ? "takes" : "refuses");
        }
    }
    // A setting refused at the recording's size: the defaults and each setting are tried too.
    for (const auto& c : listed) {
        if (c.info.element != QLatin1String("avenc_mpeg4")) continue;
        QElapsedTimer t;
        t.start();
        const EncoderCheck check =
            checkEncoder(c.info.element, 1600, 1200, {{QStringLiteral("pass"), 1024}});
        std::printf("%-28s %4dx%-4d %8lld ms %s (refused setting)\n", qPrintable(c.info.element),
                    1600, 1200, t.elapsed(), check.takes() ? "takes" : "refuses");
    }
    // The slowest choice the settings offer: VP8's best quality (no deadline per frame).
    for (const auto& c : listed) {
        if (c.info.element != QLatin1String("vp8enc")) continue;
        QElapsedTimer t;
        t.start();
        const EncoderCheck check =
            checkEncoder(c.info.element, 1600, 1200, {{QStringLiteral("deadline"), 0}});
        std::printf("%-28s %4dx%-4d %8lld ms %s (best quality)\n", qPrintable(c.info.element), 1600,
                    1200, t.elapsed(), check.takes() ? "takes" : "refuses");
    }
    return 0;
}
