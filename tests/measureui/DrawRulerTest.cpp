// The draw-ruler tool bar and the measuring layers of the camera view, driven
// through the real handlers and synthetic mouse events on the view, with the
// virtual camera: every tool's figure and table row, undo and redo, Lock Frame,
// Load Image (also of a missing or broken file) and saving with the figures burnt
// in at full resolution.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/VideoCameraDS.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "core/BmpFile.h"
#include "core/Log.h"
#include "measure/CameraMeasure.h"
#include "measure/MeasureController.h"
#include "measure/core/MeasureFormat.h"
#include "platform/bridge/SimulatedBridge.h"
#include "platform/media/Media.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsController.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"
#include "stills/core/PictureLoader.h"
#include "tests/support/Wait.h"
#include "tests/support/WindowTest.h"

using ravo::Image24;
using ravo::media::VirtualCamera;

namespace {

constexpr ravo::Colour kBlue = 0xFF0000;  // the pen and label colour the program starts with

using ravo::test::waitFor;

struct Click {
    int x, y;
    bool right = false;
};

int countColour(const Image24& img, ravo::Colour c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == c) ++n;
    return n;
}

// True when a pixel of colour c lies within 2 pixels of (x, y).
bool colourNear(const Image24& img, int x, int y, ravo::Colour c) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (img.contains(x + dx, y + dy) && img.pixel(x + dx, y + dy) == c) return true;
    return false;
}

class DrawRulerTest : public ravo::test::WindowTest {
protected:
    DrawRulerTest() : WindowTest({.measureRecords = true}) {}

    // Plugs the virtual camera, connects (MJPG 1600 x 1200 when asked) and opens the bar.
    void connectAndOpenBar(bool mjpg = false) {
        openWindowsWithCamera();
        if (mjpg) MainForm->SetMJPGPreviewClick();
        ASSERT_NO_FATAL_FAILURE(connectAndWaitForFrames());
        MainForm->ChangeModeTB_Draw->click();
        ASSERT_TRUE(MainForm->ChangeModeTB_Draw->isChecked());
        EXPECT_FALSE(MainForm->DrawRuler_ToolBar->isHidden());
        EXPECT_EQ(MainForm->DrawRuler_ToolBar->pos(), QPoint(0, 364));
        EXPECT_TRUE(view()->DrawModeOn);
    }
    TCameraMeasure* measure() const { return MainForm->Measure().MainMeasure; }
    const Image24& layer() const { return measure()->engine().drawingLayer(); }
    const std::vector<MeasureRowTexts>& rows() const { return measure()->tableRows(); }

    // The pointer moves to the spot, then presses and releases there.
    void click(const Click& c) {
        const Qt::MouseButton b = c.right ? Qt::RightButton : Qt::LeftButton;
        mouse(QEvent::MouseMove, c.x, c.y, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, c.x, c.y, b);
        mouse(QEvent::MouseButtonRelease, c.x, c.y, b);
    }
    void draw(int tool, const std::vector<Click>& clicks) {
        MainForm->ST_StyleClick(tool);
        for (const Click& c : clicks) click(c);
    }
    bool asked(const QString& text) const {
        for (const auto& q : script().asked())
            if (q.text.contains(text)) return true;
        return false;
    }
};

struct ToolCase {
    int tool;
    const char* caption;
    std::vector<Click> clicks;
    int rows;            // table rows of the finished figure
    int probeX, probeY;  // a layer pixel on the figure's outline
};

// The view (400 x 300) is narrower than the picture, so layer pixels are view pixels.
const ToolCase kTools[] = {
    {1, "Line", {{50, 50}, {150, 100}}, 1, 100, 75},
    {2, "Line", {{50, 50}, {150, 100}}, 1, 100, 75},
    {3, "Node Line", {{50, 50}, {150, 60}, {200, 150}, {250, 200, true}}, 1, 100, 55},
    {4, "Multiple Line", {{50, 50}, {150, 60}, {200, 150}, {250, 200, true}}, 3, 100, 55},
    {5, "2 Points Circle", {{100, 100}, {160, 140}}, 1, 94, 120},
    {6, "3 Points Circle", {{100, 100}, {160, 100}, {130, 160}}, 1, 100, 100},
    {7, "Arc", {{100, 150}, {200, 150}, {150, 120}}, 1, 150, 178},
    {8, "Arch", {{100, 150}, {200, 150}, {150, 120}}, 1, 150, 150},
    {9, "Ellipse", {{100, 100}, {200, 160}}, 1, 100, 130},
    {10, "Square", {{100, 100}, {160, 160}}, 1, 130, 100},
    {11, "Rectangle", {{100, 100}, {160, 160}}, 1, 100, 130},
    {12, "3 Points Angle", {{100, 200}, {150, 100}, {250, 200}}, 1, 125, 150},
    {13, "3 Points Fillet", {{100, 200}, {150, 100}, {250, 200}}, 1, 125, 150},
    {14, "4 Points Angle", {{50, 200}, {150, 100}, {200, 100}, {300, 200}}, 1, 100, 150},
    {15, "Polygon", {{100, 100}, {200, 100}, {200, 200}, {100, 200, true}}, 1, 150, 100},
};

TEST_F(DrawRulerTest, EveryToolDrawnWithTheMouseLeavesItsFigureLabelAndRow) {
    connectAndOpenBar();
    for (const ToolCase& t : kTools) {
        SCOPED_TRACE(t.caption);
        SCOPED_TRACE(t.tool);
        draw(t.tool, t.clicks);
        EXPECT_FALSE(measure()->engine().drawObject().ObjectInProgress);
        EXPECT_EQ(layer().width(), 400);
        EXPECT_TRUE(colourNear(layer(), t.probeX, t.probeY, kBlue));
        // Outline plus label: far more than a stray pixel or two.
        EXPECT_GT(countColour(layer(), kBlue), 100);
        ASSERT_EQ(int(rows().size()), t.rows);
        EXPECT_EQ(rows()[0].cells[0], u"[01]");
        EXPECT_EQ(rows()[0].cells[1], ravo::measure::toU16(t.caption));
        EXPECT_FALSE(rows()[0].cells[3].empty());
        // Over the running video the layer is the colour-keyed overlay.
        EXPECT_TRUE(view()->HasOverlayBitmap());
    }
    // The line's value in the scale the program starts with (29 mm over 400 pixels).
    draw(1, {{50, 50}, {170, 50}});
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].cells[3], u"8.700");
    EXPECT_EQ(rows()[0].cells[4], u"mm");

    // None disables drawing and clears the figures: a press starts nothing.
    MainForm->ST_StyleClick(0);
    click({60, 60});
    click({160, 160});
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(countColour(layer(), kBlue), 0);
}

// A box-shaped figure is the same figure whichever corner the drag starts from: the layer the
// view paints (with the program's own canvas) is the same pixel for pixel, and the outline
// reaches all four sides of the box.
TEST_F(DrawRulerTest, BoxShapedFiguresDrawTheSameWhicheverWayTheyAreDragged) {
    connectAndOpenBar();
    struct Box {
        int tool;
        const char* caption;
        int left, top, right, bottom;
    };
    // The square's corners are the ends of its diagonal, so its box is square.
    const Box boxes[] = {{9, "Ellipse", 100, 100, 220, 180},
                         {11, "Rectangle", 100, 100, 220, 180},
                         {10, "Square", 100, 100, 180, 180}};
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.caption);
        const struct {
            const char* way;
            Click from, to;
        } drags[] = {
            {"right and down", {b.left, b.top}, {b.right, b.bottom}},
            {"left and up", {b.right, b.bottom}, {b.left, b.top}},
            {"right and up", {b.left, b.bottom}, {b.right, b.top}},
            {"left and down", {b.right, b.top}, {b.left, b.bottom}},
        };
        Image24 first;
        for (const auto& drag : drags) {
            SCOPED_TRACE(drag.way);
            MainForm->DrawRulerTB_ClearFrameClick();
            draw(b.tool, {drag.from, drag.to});
            ASSERT_EQ(rows().size(), 1u);
            const int midX = (b.left + b.right) / 2, midY = (b.top + b.bottom) / 2;
            EXPECT_TRUE(colourNear(layer(), b.left, midY, kBlue));
            EXPECT_TRUE(colourNear(layer(), b.right - 1, midY, kBlue));
            EXPECT_TRUE(colourNear(layer(), midX, b.top, kBlue));
            EXPECT_TRUE(colourNear(layer(), midX, b.bottom - 1, kBlue));
            if (first.empty())
                first = layer();
            else
                EXPECT_TRUE(layer() == first);
        }
    }
}

TEST_F(DrawRulerTest, UndoAndRedoWorkInOverlapModeOnly) {
    connectAndOpenBar();
    MainForm->ST_StyleClick(1);
    // Without overlap each figure replaces the last one on the layer, and undo changes nothing.
    draw(1, {{20, 20}, {120, 20}});
    draw(1, {{20, 80}, {120, 80}});
    EXPECT_FALSE(colourNear(layer(), 70, 20, kBlue));
    EXPECT_TRUE(colourNear(layer(), 70, 80, kBlue));
    EXPECT_FALSE(MainForm->DrawRulerTB_Undo->isEnabled());
    MainForm->DrawRulerTB_Undo->click();
    EXPECT_TRUE(colourNear(layer(), 70, 80, kBlue));

    MainForm->DrawRulerTB_Overlap->click();
    ASSERT_TRUE(MainForm->DrawRulerTB_Overlap->isChecked());
    EXPECT_TRUE(rows().empty());  // overlap on clears the figures
    draw(1, {{20, 20}, {120, 20}});
    draw(1, {{20, 80}, {120, 80}});
    draw(1, {{20, 140}, {120, 140}});
    ASSERT_EQ(rows().size(), 3u);
    EXPECT_EQ(rows()[2].cells[0], u"[03]");
    EXPECT_TRUE(colourNear(layer(), 70, 140, kBlue));
    EXPECT_TRUE(MainForm->DrawRulerTB_Undo->isEnabled());
    EXPECT_FALSE(MainForm->DrawRulerTB_Redo->isEnabled());

    MainForm->DrawRulerTB_Undo->click();
    MainForm->DrawRulerTB_Undo->click();
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_TRUE(colourNear(layer(), 70, 20, kBlue));
    EXPECT_FALSE(colourNear(layer(), 70, 80, kBlue));
    EXPECT_FALSE(colourNear(layer(), 70, 140, kBlue));
    EXPECT_TRUE(MainForm->DrawRulerTB_Redo->isEnabled());

    MainForm->DrawRulerTB_Redo->click();
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_TRUE(colourNear(layer(), 70, 80, kBlue));

    // A new figure drops what could be redone.
    draw(1, {{200, 200}, {300, 200}});
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_FALSE(MainForm->DrawRulerTB_Redo->isEnabled());
    EXPECT_FALSE(colourNear(layer(), 70, 140, kBlue));
    EXPECT_TRUE(colourNear(layer(), 250, 200, kBlue));

    // Clear takes every figure and the table; the first undo finds nothing to undo.
    MainForm->DrawRulerTB_ClearFrame->click();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(countColour(layer(), kBlue), 0);
    EXPECT_FALSE(MainForm->DrawRulerTB_Undo->isEnabled());
}

TEST_F(DrawRulerTest, LockFrameFreezesThePictureAndReleasingItGoesBackToLive) {
    connectAndOpenBar();
    draw(1, {{20, 20}, {120, 20}});
    ASSERT_EQ(rows().size(), 1u);

    MainForm->DrawRulerTB_LockFrame->click();
    ASSERT_TRUE(MainForm->DrawRulerTB_LockFrame->isChecked());
    EXPECT_TRUE(measure()->frozen());
    EXPECT_EQ(measure()->GetFilterGraphState(), 2);
    EXPECT_TRUE(measure()->engine().drawObject().DrawFrameFrozen);
    EXPECT_FALSE(view()->StillImage->isHidden());
    EXPECT_EQ(measure()->stillPicture().width(), 640);
    EXPECT_TRUE(rows().empty());  // freezing clears the figures
    EXPECT_FALSE(view()->HasOverlayBitmap());

    // Over the frozen picture the drawing layer widget shows the figure, white made clear.
    draw(11, {{100, 100}, {200, 200}});
    EXPECT_EQ(rows().size(), 1u);
    ASSERT_FALSE(view()->DrawImage->isHidden());
    const QImage shown = view()->DrawImage->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(400, 300));
    EXPECT_EQ(qAlpha(shown.pixel(10, 10)), 0);
    EXPECT_EQ(shown.pixel(100, 150), qRgb(0, 0, 255));
    EXPECT_FALSE(view()->HasOverlayBitmap());

    MainForm->DrawRulerTB_LockFrame->click();
    EXPECT_FALSE(measure()->frozen());
    EXPECT_EQ(measure()->GetFilterGraphState(), 3);
    EXPECT_FALSE(measure()->engine().drawObject().DrawFrameFrozen);
    EXPECT_TRUE(view()->StillImage->isHidden());
    EXPECT_TRUE(view()->DrawImage->isHidden());
    EXPECT_TRUE(rows().empty());
}

TEST_F(DrawRulerTest, LoadImageMeasuresOnThePictureAndAMissingOrBrokenFileGoesBackToLive) {
    connectAndOpenBar();
    // A picture of its own size: 320 x 240, so the layer has the picture's size.
    Image24 picture(320, 240);
    picture.fill(0x808080);
    const QString bmp = home.filePath(QStringLiteral("sample.bmp"));
    ASSERT_TRUE(ravo::writeBmpFile(bmp.toStdString(), picture, ravo::files::ExistingFile::Replace,
                                   nullptr));
    script().pushText(bmp);
    MainForm->DrawRulerTB_LoadImage->click();
    ASSERT_TRUE(MainForm->DrawRulerTB_LoadImage->isChecked());
    ASSERT_TRUE(measure()->frozen());
    EXPECT_EQ(ImageWidth, 320);
    EXPECT_EQ(layer().width(), 320);
    // View pixels map onto the picture: (200, 150) of the 400 x 300 view is (160, 120).
    draw(1, {{100, 150}, {300, 150}});
    EXPECT_TRUE(colourNear(layer(), 160, 120, kBlue));

    // Lock Frame releases Load Image first.
    MainForm->DrawRulerTB_LockFrame->click();
    EXPECT_FALSE(MainForm->DrawRulerTB_LoadImage->isChecked());
    EXPECT_EQ(measure()->stillPicture().width(), 640);
    MainForm->DrawRulerTB_LockFrame->click();

    // Missing file and a file that is no picture: button up, live picture back, error shown.
    QFile broken(home.filePath(QStringLiteral("broken.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture at all");
    broken.close();
    for (const QString& path : {home.filePath(QStringLiteral("missing.bmp")), broken.fileName()}) {
        SCOPED_TRACE(path.toStdString());
        script().reset();
        script().enable(true);
        script().pushText(path);
        MainForm->DrawRulerTB_LoadImage->click();
        EXPECT_FALSE(MainForm->DrawRulerTB_LoadImage->isChecked());
        EXPECT_FALSE(measure()->frozen());
        EXPECT_FALSE(measure()->engine().drawObject().DrawFrameFrozen);
        EXPECT_TRUE(view()->StillImage->isHidden());
        EXPECT_EQ(ImageWidth, 640);
        EXPECT_TRUE(asked(QStringLiteral("The picture could not be opened.\n") + path));
    }

    // Cancelling the dialog only releases the button.
    script().reset();
    script().enable(true);
    MainForm->DrawRulerTB_LoadImage->click();
    EXPECT_FALSE(MainForm->DrawRulerTB_LoadImage->isChecked());
    EXPECT_FALSE(measure()->frozen());
}

// Cancelling the open-picture dialog of Load Image changes nothing but the button: a locked
// frame stays locked with its figures, and the list stays on its tab (here the AVI tab, which
// the dialog only leaves for the JPG tab once a picture was chosen).
TEST_F(DrawRulerTest, CancelledLoadImageKeepsTheLockedFrameItsFiguresAndTheListTab) {
    connectAndOpenBar();
    MainForm->PageControl1->setCurrentIndex(CaptureAvi);
    ASSERT_EQ(Globals.ActiveListTab, CaptureAvi);
    MainForm->DrawRulerTB_LockFrame->click();
    ASSERT_TRUE(measure()->frozen());
    draw(1, {{100, 150}, {300, 150}});
    ASSERT_EQ(rows().size(), 1u);
    const Image24 frozen = measure()->stillPicture();

    script().reset();
    script().enable(true);  // no answer: the dialog is cancelled
    MainForm->DrawRulerTB_LoadImage->click();
    ASSERT_EQ(script().asked().size(), 1u);
    EXPECT_EQ(script().asked()[0].kind, "file");
    EXPECT_FALSE(MainForm->DrawRulerTB_LoadImage->isChecked());
    EXPECT_TRUE(MainForm->DrawRulerTB_LockFrame->isChecked());
    EXPECT_TRUE(measure()->frozen());
    EXPECT_TRUE(measure()->stillPicture() == frozen);
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(Globals.ActiveListTab, CaptureAvi);

    // A picture chosen: the frame is let go, the picture frozen, the JPG tab shown.
    Image24 picture(320, 240);
    picture.fill(0x808080);
    const QString bmp = home.filePath(QStringLiteral("chosen.bmp"));
    ASSERT_TRUE(ravo::writeBmpFile(bmp.toStdString(), picture, ravo::files::ExistingFile::Replace,
                                   nullptr));
    script().pushText(bmp);
    MainForm->DrawRulerTB_LoadImage->click();
    EXPECT_TRUE(MainForm->DrawRulerTB_LoadImage->isChecked());
    EXPECT_FALSE(MainForm->DrawRulerTB_LockFrame->isChecked());
    EXPECT_EQ(measure()->stillPicture().width(), 320);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(Globals.ActiveListTab, CaptureJpg);
}

TEST_F(DrawRulerTest, SaveBurnsTheFiguresIntoTheFullResolutionFrame) {
    connectAndOpenBar(/*mjpg=*/true);
    ASSERT_EQ(LiveImageWidth, 1600);
    // A green pen across the grey quarter of the picture (bottom right).
    script().pushText(QStringLiteral("#00ff00"));
    MainForm->DrawRulerTB_SetColorClick();
    draw(1, {{220, 250}, {380, 250}});
    ASSERT_EQ(rows().size(), 1u);

    const QString target = home.filePath(QStringLiteral("burnt.bmp"));
    script().pushText(target);
    ASSERT_TRUE(MainForm->Measure().Save_ImageFileWithScale());
    Image24 saved;
    ASSERT_TRUE(
        ravo::stills::loadPicture(target.toStdString(), ravo::stills::PictureFormat::Bmp, saved));
    ASSERT_EQ(saved.width(), 1600);
    ASSERT_EQ(saved.height(), 1200);
    // The view's line (layer pixels 220..380 at y 250) lies 4 times larger in the frame.
    for (int x : {900, 1200, 1500}) EXPECT_EQ(saved.pixel(x, 1000), 0x00FF00u) << x;
    EXPECT_NE(saved.pixel(1200, 990), 0x00FF00u);
    EXPECT_NE(saved.pixel(1200, 1010), 0x00FF00u);
    EXPECT_NE(saved.pixel(800, 1000), 0x00FF00u);
    // The label sits just below the line's middle.
    int labelPixels = 0;
    for (int y = 1004; y < 1030; ++y)
        for (int x = 1204; x < 1400; ++x)
            if (saved.pixel(x, y) == kBlue) ++labelPixels;
    EXPECT_GT(labelPixels, 20);
    // The still view now shows the copy; the save added no table row.
    EXPECT_EQ(MainForm->ViewImage_RW->pixmap().width(), 1600);
    EXPECT_EQ(rows().size(), 1u);

    // A frozen frame is burnt the same way, at its own size.
    MainForm->DrawRulerTB_LockFrame->click();
    draw(11, {{220, 170}, {380, 280}});
    const QString frozenTarget = home.filePath(QStringLiteral("frozen.bmp"));
    script().pushText(frozenTarget);
    ASSERT_TRUE(MainForm->Measure().Save_ImageFileWithScale());
    ASSERT_TRUE(ravo::stills::loadPicture(frozenTarget.toStdString(),
                                          ravo::stills::PictureFormat::Bmp, saved));
    ASSERT_EQ(saved.width(), 1600);
    EXPECT_EQ(saved.pixel(880, 900), 0x00FF00u);   // left edge of the rectangle
    EXPECT_EQ(saved.pixel(1200, 680), 0x00FF00u);  // top edge
}

TEST_F(DrawRulerTest, SaveImageWritesTheTypeChosenAndACancelKeepsTheCapture) {
    connectAndOpenBar();
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("Jpg"))));
    ASSERT_EQ(Globals.ActiveListTab, CaptureJpg);
    ASSERT_FALSE(Globals.AutoSaveEnabled);
    MainForm->CaptureImage_BtnClick();
    const QImage capture = MainForm->ViewImage_RW->pixmap().toImage();
    ASSERT_FALSE(capture.isNull());
    ASSERT_TRUE(MainForm->StillImageModified());
    draw(1, {{100, 150}, {300, 150}});

    // The unsaved capture is offered for saving first and let go; then Escape in the
    // save dialog: nothing written, the unsaved capture stays as it was.
    script().push(MsgBoxDontSave);
    MainForm->DrawRulerTB_SaveImage->click();
    ASSERT_EQ(script().asked().size(), 2u);
    EXPECT_EQ(script().asked()[0].text, ravo::stills::ui::messageText("WhetherSaveImage_MsgBox"));
    EXPECT_EQ(script().asked()[1].kind, "file");
    EXPECT_EQ(MainForm->ViewImage_RW->pixmap().toImage(), capture);
    EXPECT_TRUE(MainForm->ViewImage_RW->toolTip().isEmpty());
    EXPECT_TRUE(MainForm->StillImageModified());
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("Jpg"))).isEmpty());

    // A name typed without extension and the JPEG type: a JPEG of that name, which the
    // still then shows as its saved file (the capture, asked about again, let go).
    script().push(MsgBoxDontSave);
    script().pushFile(QStringLiteral("measured"), 2);
    MainForm->DrawRulerTB_SaveImage->click();
    const QString jpg = home.filePath(QStringLiteral("Jpg/measured.jpg"));
    QFile written(jpg);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(2) == QByteArray("\xFF\xD8", 2));
    EXPECT_EQ(MainForm->ViewImage_RW->toolTip(), jpg);
    EXPECT_EQ(MainForm->ViewImage_RW->pixmap().width(), LiveImageWidth);
    EXPECT_NE(MainForm->ViewImage_RW->pixmap().toImage(), capture) << "the burnt-in copy";
    EXPECT_FALSE(MainForm->StillImageModified());
}

// Copy Image puts the burnt-in copy on the clipboard and in the still's place. A modified
// still the user chose to save and that was not written stays, with its changes; one the
// user lets go is replaced.
TEST_F(DrawRulerTest, CopyImageReplacesAModifiedStillOnlyOnceItIsSavedOrLetGo) {
    connectAndOpenBar();
    ASSERT_FALSE(Globals.AutoSaveEnabled);
    MainForm->CaptureImage_BtnClick();
    const QImage capture = MainForm->ViewImage_RW->pixmap().toImage();
    ASSERT_FALSE(capture.isNull());
    ASSERT_TRUE(MainForm->StillImageModified());
    draw(1, {{100, 150}, {300, 150}});

    script().push(1);              // save it
    script().pushText(QString());  // the save dialog is cancelled
    MainForm->DrawRulerTB_CopyImage->click();
    EXPECT_TRUE(asked(ravo::stills::ui::messageText("WhetherSaveImage_MsgBox")));
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_EQ(MainForm->ViewImage_RW->pixmap().toImage(), capture);
    EXPECT_TRUE(MainForm->StillImageModified());

    script().reset();
    script().push(MsgBoxDontSave);  // do not save: the changes go
    MainForm->DrawRulerTB_CopyImage->click();
    EXPECT_NE(MainForm->ViewImage_RW->pixmap().toImage(), capture) << "the burnt-in copy";
}

// Save with scale over a still with a pending gray result: the one question first. A save
// the user chose that wrote nothing keeps the gray still and writes no scale copy either;
// once the changes are let go the burnt-in copy takes the still's place as a loaded picture
// would: no filter button left down, nothing pending, Save not offered.
TEST_F(DrawRulerTest, SaveWithScaleOverAModifiedStillAsksAndLeavesTheEditorConsistent) {
    connectAndOpenBar();
    const QString folder = home.filePath(QStringLiteral("Bmp"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString opened = QDir(folder).filePath(QStringLiteral("opened.bmp"));
    Image24 picture(64, 48);
    picture.fill(ravo::makeColour(200, 100, 10));
    ASSERT_TRUE(ravo::writeBmpFile(opened.toStdString(), picture));
    ASSERT_TRUE(MainForm->Stills().OpenBmpFileCom(opened));
    MainForm->ImageProcess_BtnClick();
    MainForm->ImaPro_GrayLevel_Btn->click();
    ASSERT_TRUE(MainForm->ImaPro_GrayLevel_Btn->Down());
    const QImage gray = MainForm->ViewImage_RW->pixmap().toImage();
    draw(1, {{100, 150}, {300, 150}});

    script().reset();
    script().push(1);              // save it
    script().pushText(QString());  // the save dialog is cancelled
    MainForm->DrawRulerTB_SaveImage->click();
    EXPECT_TRUE(asked(ravo::stills::ui::messageText("WhetherSaveImage_MsgBox")));
    EXPECT_EQ(script().asked().size(), 2u) << "no dialog for the scale copy";
    EXPECT_EQ(MainForm->ViewImage_RW->pixmap().toImage(), gray);
    EXPECT_EQ(MainForm->ViewImage_RW->toolTip(), opened);
    EXPECT_TRUE(MainForm->StillImageModified());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);

    script().reset();
    script().push(MsgBoxDontSave);  // do not save: the changes go
    const QString scaled = QDir(folder).filePath(QStringLiteral("scaled.bmp"));
    script().pushText(scaled);
    MainForm->DrawRulerTB_SaveImage->click();
    ASSERT_TRUE(QFile::exists(scaled));
    EXPECT_EQ(MainForm->ViewImage_RW->toolTip(), scaled);
    EXPECT_EQ(MainForm->ViewImage_RW->pixmap().width(), LiveImageWidth) << "the burnt-in copy";
    EXPECT_FALSE(MainForm->ImaPro_GrayLevel_Btn->Down());
    EXPECT_FALSE(MainForm->Stills().Still.ImageProcessPending());
    EXPECT_FALSE(MainForm->StillImageModified());
    MainForm->UpdateActions();
    EXPECT_TRUE(MainForm->SaveImage_Btn->isHidden());
}

TEST_F(DrawRulerTest, DisconnectLeavesTheFrozenPictureAndClearsTheFigures) {
    connectAndOpenBar();
    MainForm->DrawRulerTB_LockFrame->click();
    draw(1, {{20, 20}, {120, 20}});
    ASSERT_EQ(rows().size(), 1u);
    MainForm->Connect_BtnClick();
    ASSERT_FALSE(Globals.CameraConnected);
    EXPECT_FALSE(MainForm->DrawRulerTB_LockFrame->isChecked());
    EXPECT_FALSE(measure()->frozen());
    EXPECT_TRUE(view()->StillImage->isHidden());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(countColour(layer(), kBlue), 0);
}

}  // namespace
