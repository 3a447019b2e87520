// The image viewer window: its size for a picture, showing the still through the
// scratch file, the filter tool bar moving in and out, and the save question on close.
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QScrollArea>

#include "stills/ImageViewForm.h"
#include "stills/StillEditor.h"
#include "stills/StillsController.h"
#include "stills/StillsDialogs.h"
#include "tests/lists/ListsTestSupport.h"

namespace {

using lists_test::ListsTest;
namespace ui = ravo::stills::ui;

// The expected sizes in the table follow one pattern. A picture that fits gets 4 added on each
// side (640x480 becomes 644x484). A capped width is the work width minus the frame width
// (1920-8=1912). A capped height is the work height minus the frame height and the bar
// (1040-30-29=981). When only one side overflows, the other side gets 16 more (644+16=660,
// 404+16=420). The cool-bar width matches the box width when bar is 29 and is 0 when bar is 0.
TEST(ViewerFit, ScrollBoxFollowsThePictureUpToTheWorkArea) {
    struct Case {
        const char* name;
        QSize picture, work, frame;
        int bar;
        int coolBar;
        QSize box;
    };
    const Case cases[] = {
        {"fits", {640, 480}, {1920, 1040}, {8, 30}, 29, 644, {644, 484}},
        {"too large both ways", {4000, 3000}, {1920, 1040}, {8, 30}, 29, 1912, {1912, 981}},
        // Only the height overflows: the width gets room for the vertical scroll bar.
        {"too high", {640, 2000}, {1920, 1040}, {8, 30}, 29, 660, {660, 981}},
        {"too wide", {3000, 400}, {1920, 1040}, {8, 30}, 0, 1912, {1912, 420}},
    };
    for (const Case& c : cases) {
        // Each case is checked by itself through the pure fitting function, with no window
        // involved; the name is streamed into each failure message.
        const ui::ViewerFit fit = ui::fitViewerToPicture(c.picture, c.work, c.frame, c.bar);
        EXPECT_EQ(fit.coolBarWidth, c.coolBar) << c.name;
        EXPECT_EQ(fit.scrollBox, c.box) << c.name;
    }
}

// Each test gets a fresh viewer window over the main window from ListsTest, with a 120x90 still
// already loaded.
class ViewerTest : public ListsTest {
protected:
    void SetUp() override {
        ListsTest::SetUp();
        viewer = std::make_unique<TImageViewForm>(form->Stills(), form.get());
        // The global ImageViewForm is pointed at this viewer so the main window's viewer commands
        // reach it.
        ImageViewForm = viewer.get();
        QImage still(120, 90, QImage::Format_RGB32);
        still.fill(QColor(10, 200, 30));
        // The still is put on the main window's picture control first; the reset on the next line
        // then starts the editor's picture list from it.
        form->ViewImage_RW->setPixmap(QPixmap::fromImage(still));
        form->Editor().Initial_And_Reset_ImageList();
    }
    void TearDown() override {
        // The global is cleared before the viewer is destroyed, so it never points at a window
        // that has been freed.
        ImageViewForm = nullptr;
        viewer.reset();
        ListsTest::TearDown();
    }
    std::unique_ptr<TImageViewForm> viewer;
};

TEST_F(ViewerTest, ShowsTheStillThroughTheScratchFile) {
    // Opening through the main window's tool writes the scratch file, and the viewer loads from
    // that file.
    form->ImageViewer_ToolClick();
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(form->ImageViewerOpen);
    EXPECT_TRUE(QFile::exists(TempImagePath));
    EXPECT_EQ(viewer->ImageViewMap->pixmap().size(), QSize(120, 90));
    // The scroll box is the 120x90 picture plus 4 each way, matching the "fits" row of the table
    // above.
    EXPECT_EQ(viewer->ScrollBox1->size(), QSize(124, 94));
    EXPECT_EQ(viewer->Open_Image->text(), form->OpenFile->text());
    // Another still replaces the picture when the window is shown again.
    QImage other(50, 40, QImage::Format_RGB32);
    other.fill(Qt::blue);
    form->ViewImage_RW->setPixmap(QPixmap::fromImage(other));
    // The viewer is shown again from the same scratch path, and the expected size then comes from
    // the new 50x40 still.
    viewer->ShowViewImage(TempImagePath, 0);
    EXPECT_EQ(viewer->ImageViewMap->pixmap().size(), QSize(50, 40));
    viewer->close();
    EXPECT_FALSE(form->ImageViewerOpen);
    // No answers were queued, so an empty question log shows that closing asked nothing.
    EXPECT_TRUE(script().asked().empty()) << "an unmodified still asks nothing";
}

// A still larger than the screen: the viewer, its menu and the filter bar moved into it
// stay on the screen, and the picture scrolls.
TEST_F(ViewerTest, LargeStillWithTheFilterBarStaysOnTheScreen) {
    // A 4000x3000 still is larger than the work area in both directions, like the "too large both
    // ways" row of the table.
    QImage still(4000, 3000, QImage::Format_RGB32);
    still.fill(QColor(10, 200, 30));
    form->ViewImage_RW->setPixmap(QPixmap::fromImage(still));
    form->ImageViewer_ToolClick();
    viewer->Image_ProcessClick();
    // The filter bar has to be inside the viewer's cool bar before the viewer is shown again, so
    // the size being checked includes the bar.
    ASSERT_EQ(form->ToolBar_ImageProcess->parentWidget(), viewer->CoolBar1);
    viewer->ShowViewImage(TempImagePath, 0);
    const QRect area = viewer->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(viewer->frameGeometry()))
        << viewer->frameGeometry().width() << "x" << viewer->frameGeometry().height() << " on "
        << area.width() << "x" << area.height();
    // Checking the scroll box's bottom-right corner in screen coordinates catches a box that
    // reaches past the screen even though the frame fits.
    EXPECT_TRUE(
        area.contains(viewer->ScrollBox1->mapToGlobal(viewer->ScrollBox1->rect().bottomRight())));
}

TEST_F(ViewerTest, FilterBarMovesInAndClosingAsksForTheUnsavedResult) {
    // The same steps run twice, so closing by Esc and closing by the close box must both take the
    // same question path.
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "closed with Esc" : "closed with the close box");
        script().reset();
        form->Editor().Initial_And_Reset_ImageList();
        form->ImageViewer_ToolClick();
        viewer->Image_ProcessClick();
        ASSERT_TRUE(Globals.ImageProcessMode);
        EXPECT_EQ(form->ToolBar_ImageProcess->parentWidget(), viewer->CoolBar1);
        // The button is set down and then its clicked signal is emitted, which is what a user's
        // press on the toggle button produces.
        form->ImaPro_Complement_Btn->setDown(true);
        emit form->ImaPro_Complement_Btn->clicked();
        EXPECT_TRUE(form->Stills().Still.ImageProcessPending());
        // The viewer follows the filter result.
        const QImage shown =
            viewer->ImageViewMap->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        // The still was filled with (10,200,30), which is 0x0AC81E. Its bitwise complement is
        // 0xF537E1, so the viewer is showing the filter's result.
        EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFF, 0xF537E1u);
        form->UpdateActions();
        EXPECT_FALSE(viewer->Image_Process->isEnabled()) << "the filter bar is shown already";
        // Answers are used in the order the questions come: first the save question, then the
        // question about the filter result.
        script().push(MsgBoxDontSave);  // do not save
        script().push(MsgBoxDiscard);   // discard the filter result
        if (escape) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(viewer.get(), &esc);
        } else {
            viewer->close();
        }
        EXPECT_FALSE(viewer->isVisible());
        EXPECT_FALSE(form->ImageViewerOpen);
        const auto asked = script().askedTexts();
        // Exactly two questions were asked, and the save question came first.
        ASSERT_EQ(asked.size(), 2);
        EXPECT_EQ(asked[0], ui::messageText("WhetherSaveImage_MsgBox"));
        EXPECT_FALSE(Globals.ImageProcessMode);
        EXPECT_EQ(form->ToolBar_ImageProcess->parentWidget(), form->centralWidget());
        // After Discard, the main still is back to the fill colour, and the filter bar has
        // returned to the main window.
        EXPECT_EQ(form->StillPicture().pixel(5, 5) & 0xFFFFFF, 0x0AC81Eu);
    }
}

}  // namespace
