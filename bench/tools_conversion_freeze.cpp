// The window during a whole conversion, run as the user starts it (Execute, then the
// dialog's own ticks): the longest time the UI thread did not turn, measured by a 10 ms
// timer beside the conversion. Pictures to video of 1600 x 1200 JPEG pictures, uncompressed,
// as Motion-JPEG and through a recording compressor the compressor list offers (the slowest
// listed, VP8, when it is there); video to pictures from a 1600 x 1200 Motion-JPEG clip as BMP
// and JPG. The reference is what a user still calls a moment: 200 ms. The total time of each
// conversion is given for information.
//
//   bench_tools_conversion_freeze [pictures]
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "bench/support/BenchProgram.h"
#include "core/JpegFile.h"
#include "platform/avi/AviWriter.h"
#include "platform/media/Compressors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "tools/Img2VidDlg.h"
#include "tools/ToolsController.h"
#include "tools/Vid2ImgDlg.h"

namespace {

constexpr double kMomentMs = 200;

ravo::Image24 picture(int k) {
    ravo::Image24 img(1600, 1200);
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1600; ++x)
            img.setPixel(
                x, y,
                ravo::makeColour(std::uint8_t(x / 7 + k * 3), std::uint8_t(y / 5 + (x * y >> 10)),
                                 std::uint8_t((x + y + k) >> 3)));
    return img;
}

// Runs the event loop until done() holds; returns the longest gap between two turns of a
// 10 ms timer, and the whole time in total.
double longestFreeze(const std::function<bool()>& done, double& total) {
    QElapsedTimer clock;
    clock.start();
    return ravo::bench::longestHold(
        [&] {
            while (!done() && clock.elapsed() < 600000) ravo::bench::runEventsFor(5);
        },
        total);
}

void report(const char* name, double freezeMs, double totalMs) {
    ravo::bench::Pairs p;
    p.add(freezeMs, kMomentMs);
    char what[96];
    std::snprintf(what, sizeof what, "a moment; the conversion took %.0f ms", totalMs);
    p.print(name, what, 1.0);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    QTemporaryDir home;
    ravo::bench::privateProfile(home);
    ravo::vcl::TApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ravo::vcl::ScriptedAnswers::instance().enable(true);
    ravo::app::createWindows();

    const QString pics = home.filePath(QStringLiteral("pics"));
    QDir().mkpath(pics);
    const QString clip = home.filePath(QStringLiteral("clip.avi"));
    ravo::avi::AviWriter video;
    if (!video.open(clip.toStdString(), {1600, 1200, 40, 1000, ravo::avi::VideoCodec::Mjpg, 90}))
        return 1;
    for (int k = 0; k < count; ++k) {
        const ravo::Image24 img = picture(k);
        if (!ravo::writeJpegFile(QStringLiteral("%1/p%2.jpg")
                                     .arg(pics)
                                     .arg(k, 4, 10, QLatin1Char('0'))
                                     .toStdString(),
                                 img, 90) ||
            !video.addFrame(img))
            return 1;
    }
    if (!video.close()) return 1;

    // Pictures to video: the compressor list's choice by its name ("" for none).
    QString encoder;
    for (const ravo::media::ListedCompressor& c : ravo::media::listedCompressors())
        if (c.info.element != QLatin1String("jpegenc") &&
            (encoder.isEmpty() || c.info.element == QLatin1String("vp8enc")))
            encoder = c.info.friendlyName;
    std::printf("%d pictures of 1600 x 1200\n\n", count);
    QStringList choices{QString(), QStringLiteral("JPEG image encoder")};
    if (!encoder.isEmpty()) choices << encoder;
    for (const QString& choice : choices) {
        TImg2VidDlg* d = MainForm->Tools().PicturesToVideoDialog();
        d->I2V_SetSourceFolder(pics);
        d->I2V_SelectAll_BitBtnClick();
        d->I2V_FrameRate_TB->setValue(30);
        d->I2V_Compression_RG.setItemIndex(choice.isEmpty() ? 0 : 1);
        if (!choice.isEmpty()) ravo::vcl::ScriptedAnswers::instance().pushText(choice);
        if (!d->I2V_Execute_BtnClick()) return 1;
        double total = 0;
        const double freeze = longestFreeze(
            [] { return MainForm->Tools().PicturesToVideo().Info.Running == 0; }, total);
        const QString name =
            QStringLiteral("pictures-to-video-%1")
                .arg(choice.isEmpty() ? QStringLiteral("uncompressed") : choice.section(' ', 0, 1));
        report(name.toUtf8().constData(), freeze, total);
    }
    for (int type : {0, 1}) {
        TVid2ImgDlg* d = MainForm->Tools().VideoToPicturesDialog();
        d->show();
        d->V2I_OpenVideo(clip);
        d->V2I_IntervalTimeUnit_CB->setCurrentIndex(0);
        d->V2I_IntervalTime_LE->setText(QStringLiteral("1"));
        d->V2I_FileType_RG.setItemIndex(type);
        d->V2I_FileType_RGClick();
        if (!d->V2I_Execute_BtnClick()) return 1;
        d->hide();
        double total = 0;
        const double freeze = longestFreeze(
            [] { return MainForm->Tools().VideoToPictures().Info.Running == 0; }, total);
        report(type ? "video-to-pictures-jpg" : "video-to-pictures-bmp", freeze, total);
    }
    ravo::app::destroyWindows();
    return 0;
}
