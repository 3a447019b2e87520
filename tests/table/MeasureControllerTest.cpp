// The measuring controller without the main window: the draw-ruler bar's widgets and a
// camera view of its own, the measurement window as the table, and small seams. A figure
// measured over a loaded picture writes its row in the scale in force; a change of scale
// rewrites that row; Undo and Redo follow the figure history.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <memory>

#include "camera/VideoCameraDS.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "core/BmpFile.h"
#include "measure/CameraMeasure.h"
#include "measure/MeasInfoForm.h"
#include "measure/MeasureController.h"
#include "measure/core/RulerScale.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsSettings.h"
#include "tests/support/FakeMeasureSeams.h"

namespace {

class MeasureControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ravo::settings::setUserDataPaths(home.path() + "/");
        resetGlobals();
        ravo::measure::sharedRecords() = MeasureRecords{};
        CurrentRulerScale = RulerScaleControl{};
        script().reset();
        script().enable(true);

        view = new TVideoCameraDS(&host);
        view->SetHandle(&host);
        view->setGeometry(0, 0, 400, 300);
        auto button = [this](bool checkable) {
            auto* b = new TTntToolButton(&host);
            b->setCheckable(checkable);
            return b;
        };
        widgets.cameraView = view;
        widgets.modeDraw = button(true);
        widgets.lockFrame = button(true);
        widgets.loadImage = button(true);
        widgets.drawStyle = button(false);
        widgets.overlap = button(true);
        widgets.undo = button(false);
        widgets.redo = button(false);
        widgets.setColor = button(false);
        widgets.penStyle = new TTntComboBox(&host);
        for (int i = 0; i < 7; ++i) widgets.penStyle->addItem(QString::number(i));
        measure.Attach(view, &host);
        measure.SetWidgets(widgets);
        form = std::make_unique<TMeasInfoForm>(nullptr, measure);
    }
    void TearDown() override {
        form.reset();
        script().reset();
        script().enable(false);
        resetGlobals();
        ravo::measure::sharedRecords() = MeasureRecords{};
    }
    static ravo::vcl::ScriptedAnswers& script() { return ravo::vcl::ScriptedAnswers::instance(); }

    // A scale in millimetres whose picture is `widthMm` wide (and 3/4 of that high).
    static void useScale(float widthMm) {
        CurrentRulerScale.ScaleUnit = 0;
        CurrentRulerScale.WidthMm = widthMm;
        CurrentRulerScale.HeightMm = widthMm * 0.75f;
        CurrentRulerScale.ViewWidth = widthMm;
        CurrentRulerScale.ViewHeight = widthMm * 0.75f;
        CurrentRulerScale.StoredWidthMm = static_cast<std::int32_t>(widthMm * 100);
        CurrentRulerScale.StoredHeightMm = static_cast<std::int32_t>(widthMm * 75);
    }

    // The draw mode on, a 320 x 240 picture loaded through Load Image as the user picks it.
    void openPicture() {
        widgets.modeDraw->setChecked(true);
        measure.ChangeModeTB_DrawClick();
        ASSERT_TRUE(seams.drawBarShown);
        ASSERT_EQ(seams.overlayCleared, 1);
        ravo::Image24 picture(320, 240);
        picture.fill(0x808080);
        const QString bmp = home.filePath(QStringLiteral("sample.bmp"));
        ASSERT_TRUE(ravo::writeBmpFile(bmp.toStdString(), picture,
                                       ravo::files::ExistingFile::Replace, nullptr));
        script().pushText(bmp);
        widgets.loadImage->setChecked(true);
        measure.DrawRulerTB_LoadImageClick();
        ASSERT_TRUE(widgets.loadImage->isChecked());
        ASSERT_TRUE(measure.MainMeasure->frozen());
    }
    void mouse(QEvent::Type type, int x, int y, Qt::MouseButton button) {
        const QPointF at(x, y);
        QMouseEvent e(type, at, view->mapToGlobal(at), button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    }
    void click(int x, int y) {
        mouse(QEvent::MouseMove, x, y, Qt::NoButton);
        mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, x, y, Qt::LeftButton);
    }
    // A line across half of the view's width: half of the picture's width.
    void drawHalfWidthLine() {
        measure.ST_StyleClick(1);
        click(100, 150);
        click(300, 150);
    }
    double valueOfRow(int row) const { return form->table().cell(3, row).toDouble(); }

    QTemporaryDir home;
    QWidget host;
    TVideoCameraDS* view = nullptr;
    MeasureWidgets widgets;
    FakeMeasureSeams seams;
    MeasureController measure{seams.all()};
    std::unique_ptr<TMeasInfoForm> form;
};

TEST_F(MeasureControllerTest, AFigureWritesItsRowInTheScaleInForceAndAScaleChangeRewritesIt) {
    useScale(10.0f);
    openPicture();
    measure.DrawRuler_RefreshScale();
    drawHalfWidthLine();
    ASSERT_EQ(measure.MainMeasure->tableRows().size(), 1u);
    EXPECT_NEAR(valueOfRow(1), 5.0, 0.05);
    EXPECT_TRUE(form->table().cell(3, 2).isEmpty());

    // The same figure, now in a scale twice as wide: one row, twice the length.
    useScale(20.0f);
    const int placed = seams.lensBarPlaced;
    measure.DrawRuler_RefreshScale();
    EXPECT_EQ(seams.lensBarPlaced, placed + 1);
    EXPECT_NEAR(valueOfRow(1), 10.0, 0.05);
    EXPECT_TRUE(form->table().cell(3, 2).isEmpty());
}

TEST_F(MeasureControllerTest, UndoAndRedoFollowTheFigureHistoryInOverlapMode) {
    useScale(10.0f);
    openPicture();
    widgets.overlap->setChecked(true);
    measure.DrawRulerTB_OverlapClick();
    EXPECT_FALSE(Globals.UndoAvailable);
    drawHalfWidthLine();
    EXPECT_TRUE(Globals.UndoAvailable);
    EXPECT_TRUE(widgets.undo->isEnabled());
    EXPECT_FALSE(Globals.RedoAvailable);
    measure.DrawRulerTB_UndoClick();
    EXPECT_TRUE(Globals.RedoAvailable);
    EXPECT_TRUE(widgets.redo->isEnabled());
    measure.DrawRulerTB_RedoClick();
    EXPECT_TRUE(Globals.UndoAvailable);
    EXPECT_FALSE(Globals.RedoAvailable);
    EXPECT_FALSE(widgets.redo->isEnabled());
}

}  // namespace
