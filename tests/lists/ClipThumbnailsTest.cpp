// The AVI list tab's thumbnails come from the media framework, which may take its whole
// time-out over a clip: they are read off the UI thread, the slot shows the clip
// placeholder until the picture arrives, and the window goes on meanwhile. A discovery
// that does not answer is simulated by holding every discovery up until released.
#include <QTimer>

#include "ListsTestSupport.h"
#include "platform/avi/AviWriter.h"
#include "platform/media/ClipReader.h"
#include "platform/system/ProgramFolder.h"
#include "stills/ListTabs.h"
#include "tests/support/HeldDiscoveries.h"
#include "tests/support/Wait.h"
#include "stills/StillsController.h"

using namespace lists_test;
using ravo::test::HeldDiscoveries;
using ravo::test::waitFor;

namespace {

// A clip of 40 frames of one colour (0x00BBGGRR).
void writeClip(const QString& path, ravo::Colour colour) {
    ravo::avi::AviWriter writer;
    ravo::avi::VideoFormat format;
    format.width = 160;
    format.height = 120;
    format.rate = 25;
    ASSERT_TRUE(writer.open(path.toStdString(), format));
    ravo::Image24 frame(160, 120);
    frame.fill(colour);
    for (int n = 0; n < 40; ++n) ASSERT_TRUE(writer.addFrame(frame));
    ASSERT_TRUE(writer.close());
}

QImage placeholder() {
    return QImage(ravo::sys::programFolder() + "Bitmap/ShowMap/Recording.bmp")
        .convertToFormat(QImage::Format_RGB32);
}

enum class Shows { Nothing, Placeholder, Red, Green, Other };
Shows shows(const TImage* slot) {
    const QImage shown = slot->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.isNull()) return Shows::Nothing;
    if (shown == placeholder()) return Shows::Placeholder;
    const QRgb c = shown.pixel(shown.width() / 2, shown.height() / 2);
    if (qRed(c) > 200 && qGreen(c) < 50 && qBlue(c) < 50) return Shows::Red;
    if (qGreen(c) > 200 && qRed(c) < 50 && qBlue(c) < 50) return Shows::Green;
    return Shows::Other;
}

constexpr ravo::Colour kRed = 0x0000FF, kGreen = 0x00FF00;

}  // namespace

TEST_F(ListsTest, ClipThumbnailsArriveWhenReadWhileTheWindowGoesOn) {
    const QString clip = folder(2) + "/Avi_a.avi";
    ASSERT_NO_FATAL_FAILURE(writeClip(clip, kRed));
    HeldDiscoveries held;

    form->PageControl1->setCurrentIndex(2);  // the user's tab change rebuilds the tab
    const TImage* slot = form->ListImage[2][0];
    EXPECT_EQ(slot->toolTip(), clip);
    EXPECT_EQ(shows(slot), Shows::Placeholder);

    // The window handles its events while the clip is being read.
    bool fired = false;
    QTimer::singleShot(0, form.get(), [&] { fired = true; });
    ASSERT_TRUE(waitFor([&] { return fired && held.started() == 1; }));
    EXPECT_EQ(shows(slot), Shows::Placeholder);
    form->UpdateListStatus();
    EXPECT_EQ(form->ListNumLabel[2]->text(), "001/001");

    held.release();
    ASSERT_TRUE(waitFor([&] { return shows(slot) != Shows::Placeholder; }));
    EXPECT_EQ(shows(slot), Shows::Red);
    EXPECT_EQ(slot->toolTip(), clip);

    // Known now: the next rebuild shows it at once, without asking the framework again.
    held.holdAgain();
    form->FileList(2);
    EXPECT_EQ(shows(slot), Shows::Red);
    EXPECT_EQ(held.started(), 1);
    EXPECT_EQ(form->Stills().ClipThumbnails->pending(), 0);
}

// Paging on while clips are being read calls their reads off; their pictures never land
// on the new page, whose own clip arrives in its slot. Closing the window while a read
// is held up calls it off too: the exit never waits for the framework's answer.
TEST_F(ListsTest, ReadsOfClipsNoLongerShownAreCalledOffAndNeverShown) {
    for (int i = 1; i <= 5; ++i)
        ASSERT_NO_FATAL_FAILURE(writeClip(folder(2) + QString("/Avi_%1.avi").arg(i), kRed));
    const QString sixth = folder(2) + "/Avi_6.avi";
    ASSERT_NO_FATAL_FAILURE(writeClip(sixth, kGreen));
    HeldDiscoveries held;

    form->PageControl1->setCurrentIndex(2);
    ASSERT_TRUE(waitFor([&] { return held.started() == 2; }));  // both readers held
    EXPECT_EQ(form->Stills().ClipThumbnails->pending(), 5);

    form->ListUpDown[2]->click(true);  // the next page: only the sixth clip
    EXPECT_EQ(form->ListImage[2][0]->toolTip(), sixth);
    EXPECT_EQ(shows(form->ListImage[2][0]), Shows::Placeholder);
    for (int k = 1; k < 5; ++k) EXPECT_EQ(shows(form->ListImage[2][k]), Shows::Nothing);
    ASSERT_TRUE(waitFor([&] { return held.calledOff() == 2; }));

    held.release();
    ASSERT_TRUE(waitFor([&] { return form->Stills().ClipThumbnails->pending() == 0; }));
    EXPECT_EQ(shows(form->ListImage[2][0]), Shows::Green);
    for (int k = 1; k < 5; ++k) EXPECT_EQ(shows(form->ListImage[2][k]), Shows::Nothing);

    // Back on the first page, its reads held again, and the window goes away.
    held.holdAgain();
    form->ListUpDown[2]->click(false);
    ASSERT_TRUE(waitFor([&] { return held.started() == 5; }));
    EXPECT_EQ(shows(form->ListImage[2][0]), Shows::Placeholder);
    form.reset();
    EXPECT_EQ(held.calledOff(), 4);
}

// Content that is not an AVI under an AVI name is listed with the placeholder and never
// handed to the framework.
TEST_F(ListsTest, AFileThatIsNotAnAviShowsThePlaceholderWithoutBeingRead) {
    writeJpeg(folder(2) + "/Avi_picture.avi", 3);
    HeldDiscoveries held;
    form->PageControl1->setCurrentIndex(2);
    EXPECT_EQ(form->ListImage[2][0]->toolTip(), folder(2) + "/Avi_picture.avi");
    ASSERT_TRUE(waitFor([&] { return form->Stills().ClipThumbnails->pending() == 0; }));
    EXPECT_EQ(shows(form->ListImage[2][0]), Shows::Placeholder);
    EXPECT_EQ(held.started(), 0);
}
