// A change of ruler scale with Overlap off, by a lens change of the camera head over live
// video and by the ruler-scale dialog over a locked frame, then Save with the table beside the
// picture: the label on the screen, the label burnt into the saved picture and the saved row
// carry the same value, in the scale in force, and the view shows one ruler, that scale's.
// Outside overlap mode the table lists the one figure the layer (and the saved picture) shows.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/MainForm.h"
#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "devices/core/QZ32Head.h"
#include "measure/CameraMeasure.h"
#include "measure/MeasInfoForm.h"
#include "measure/MeasureController.h"
#include "measure/QtCanvas.h"
#include "measure/SetRulerDlg.h"
#include "measure/core/MeasTable.h"
#include "platform/bridge/SimHeadModel.h"
#include "tests/support/WindowTest.h"

using ravo::Image24;
using ravo::measure::Canvas;
using ravo::measure::QtCanvas;

namespace {

constexpr ravo::Colour kBlue = 0xFF0000;  // pen and label colour the program starts with

// Paints with the program's own canvas and notes every text with the picture it went into.
class NotingCanvas : public Canvas {
public:
    struct Text {
        const Image24* target;
        QString text;
    };
    NotingCanvas(Image24& target, std::vector<Text>& log)
        : inner_(target), target_(&target), log_(log) {}
    int width() const override { return inner_.width(); }
    int height() const override { return inner_.height(); }
    void line(int x1, int y1, int x2, int y2) override { sync().line(x1, y1, x2, y2); }
    void ellipse(int l, int t, int r, int b) override { sync().ellipse(l, t, r, b); }
    void arc(int l, int t, int r, int b, int sx, int sy, int ex, int ey) override {
        sync().arc(l, t, r, b, sx, sy, ex, ey);
    }
    void rectangle(int l, int t, int r, int b) override { sync().rectangle(l, t, r, b); }
    void textOut(int x, int y, const std::u16string& text) override {
        sync().textOut(x, y, text);
        log_.push_back({target_, QString::fromStdU16String(text)});
    }
    int textWidth(const std::u16string& text) override { return sync().textWidth(text); }
    int textHeight(const std::u16string& text) override { return sync().textHeight(text); }

private:
    QtCanvas& sync() {
        inner_.pen = pen;
        inner_.brush = brush;
        inner_.font = font;
        return inner_;
    }
    QtCanvas inner_;
    const Image24* target_;
    std::vector<Text>& log_;
};

// Pixels of one colour in a shown layer (transparent pixels are not shown).
QSet<int> pixelsOf(const QImage& shown, ravo::Colour c) {
    QSet<int> out;
    const QImage img = shown.convertToFormat(QImage::Format_ARGB32);
    const QRgb want = qRgb(ravo::colourRed(c), ravo::colourGreen(c), ravo::colourBlue(c));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0 && (img.pixel(x, y) | 0xFF000000u) == want)
                out.insert(y * 10000 + x);
    return out;
}

class ScaleChangeTest : public ravo::test::WindowTest {
protected:
    ScaleChangeTest() : WindowTest({.dataHome = true, .measureRecords = true}) {}

    void openBarWithTable() {
        openWindowsWithCamera();
        ASSERT_NO_FATAL_FAILURE(connectAndWaitForFrames());
        MainForm->ChangeModeTB_Draw->click();
        ASSERT_TRUE(MainForm->ChangeModeTB_Draw->isChecked());
        ASSERT_FALSE(MainForm->DrawRulerTB_Overlap->isChecked());
        MeasInfoForm->MI_WithInfoSelect->click();  // the table is saved beside the picture
        ASSERT_TRUE(MeasInfoForm->MI_WithInfoSelect->isChecked());
        MainForm->Measure().MainMeasure->engine().setCanvasFactory(
            [this](Image24& target) -> std::unique_ptr<Canvas> {
                return std::make_unique<NotingCanvas>(target, texts);
            });
    }
    ravo::measure::MeasureEngine& engine() const {
        return MainForm->Measure().MainMeasure->engine();
    }

    void drawLine(int x, int y, int length) {
        MainForm->ST_StyleClick(1);
        click(x, y);
        click(x + length, y);
    }
    // The figure labels ("[nn]...") last written into the drawing layer, or into any other
    // picture (a burnt-in copy).
    std::string labels(bool onLayer) const {
        QStringList out;
        for (const auto& t : texts)
            if (t.text.startsWith('[') && (t.target == &engine().drawingLayer()) == onLayer)
                out << t.text;
        return out.join(QStringLiteral(" | ")).toStdString();
    }
    // The measurement window's data rows as "tag value unit".
    std::string gridRows() const {
        QStringList out;
        const ravo::measure::MeasTable& t = MeasInfoForm->table();
        for (int r = 1; r < t.rowCount(); ++r)
            if (!t.cell(0, r).isEmpty())
                out << t.cell(0, r) + ' ' + t.cell(3, r) + ' ' + t.cell(4, r);
        return out.join(QStringLiteral(" | ")).toStdString();
    }
    // Saves from the draw bar as a JPEG; returns the data rows of the table written beside it.
    std::string saveAndReadTable(const QString& name) {
        texts.clear();
        const QString jpg = home.filePath(name + QStringLiteral(".jpg"));
        script().pushText(jpg);
        EXPECT_TRUE(MainForm->Measure().Save_ImageFileWithScale());
        EXPECT_TRUE(QFile::exists(jpg));
        QFile f(home.filePath(name + QStringLiteral(".txt")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
        QStringList rows;
        for (const QString& line : text.split(QStringLiteral("\r\n"))) {
            const QStringList cells = line.split('\t');
            if (cells.size() >= 5 && cells[0].startsWith(QStringLiteral("[0")))
                rows << cells[0] + ' ' + cells[3] + ' ' + cells[4];
        }
        return rows.join(QStringLiteral(" | ")).toStdString();
    }
    ravo::Colour rulerColour() const { return ravo::Colour(CurrentRulerScale.RulerColor); }

    std::vector<NotingCanvas::Text> texts;
};

// Live 640 x 480 in the 400 x 300 view, 4X objective at area 9 (field of view 5.18 mm): an
// 80-pixel line is 1.036 mm; the 10X objective there sees 0.96 mm, so the line is 0.192 mm.
TEST_F(ScaleChangeTest, ALensChangeRelabelsTheFigureAndItsRowAndSaveKeepsThemAlike) {
    auto head = std::make_shared<ravo::bridge::SimQZ32HeadModel>();
    std::int64_t now = 1000;
    head->clock = [&now] { return now; };
    bridge->attach(0x1C, head);
    ASSERT_NO_FATAL_FAILURE(openBarWithTable());
    MainForm->QZ32_DevCtrl_RemoteClick();
    ASSERT_TRUE(Globals.QZ32RemoteMode);
    now += 160;
    MainForm->QZ32_Timer_DevCtrlTBTimer();
    ASSERT_EQ(MainForm->mmFovDistInfo->text(), QStringLiteral("DIST:4.46cm FOV:5.18mm "));

    drawLine(100, 150, 80);
    ASSERT_EQ(gridRows(), "[01] 1.036 mm");
    ASSERT_TRUE(labels(true).ends_with("[01]L=1.036mm")) << labels(true);

    texts.clear();
    MainForm->QZ32_DevCtrlPM_LensType_10XClick();
    ASSERT_EQ(MainForm->mmFovDistInfo->text(), QStringLiteral("DIST:7.88mm FOV:0.96mm "));
    EXPECT_EQ(labels(true), "[01]L=0.192mm");
    EXPECT_EQ(gridRows(), "[01] 0.192 mm");

    // Over live video the overlay shows the figure with the one ruler in force.
    Image24 shown(400, 300);
    shown.fill(0xFFFFFF);
    ASSERT_TRUE(view()->ComposeOverlay(shown));
    const QImage overlay = ravo::measure::imageView(shown).copy();
    EXPECT_FALSE(pixelsOf(overlay.copy(130, 145, 20, 10), kBlue).isEmpty()) << "the line";
    const QSet<int> rulers = pixelsOf(overlay, rulerColour());

    EXPECT_EQ(saveAndReadTable(QStringLiteral("lens")), "[01] 0.192 mm");
    EXPECT_EQ(labels(false), "[01]L=0.192mm");

    // The ruler alone, as Clear leaves it: nothing of another ruler was shown besides it.
    MainForm->DrawRulerTB_ClearFrameClick();
    shown.fill(0xFFFFFF);
    ASSERT_TRUE(view()->ComposeOverlay(shown));
    const QSet<int> ruler = pixelsOf(ravo::measure::imageView(shown).copy(), rulerColour());
    ASSERT_FALSE(ruler.isEmpty());
    EXPECT_TRUE(ruler.contains(rulers));
    EXPECT_GT(rulers.size(), ruler.size() * 9 / 10);
}

// A locked frame, the first preset (29.00 mm across the picture): a second line replaces the
// first on the layer and in the table; the second preset (2.34 mm) by OK in the dialog turns its
// 120 pixels from 8.700 into 0.702 mm, with one ruler over the frame.
TEST_F(ScaleChangeTest, TheDialogsScaleRelabelsTheFigureOverALockedFrameUnderOneRuler) {
    ASSERT_NO_FATAL_FAILURE(openBarWithTable());
    MainForm->DrawRulerTB_LockFrame->click();
    ASSERT_TRUE(MainForm->Measure().MainMeasure->frozen());
    drawLine(50, 60, 200);
    ASSERT_EQ(gridRows(), "[01] 14.500 mm");
    drawLine(100, 150, 120);
    EXPECT_EQ(gridRows(), "[02] 8.700 mm");
    EXPECT_EQ(MainForm->Measure().MainMeasure->tableRows().size(), 1u);

    texts.clear();
    QTimer::singleShot(0, SetRulerDlg, [] {
        SetRulerDlg->ScaleFile_CB->setCurrentIndex(1);
        SetRulerDlg->ScaleFile_CBChange();
        SetRulerDlg->OKBtn->click();
    });
    MainForm->DrawRulerTB_SetScaleClick();
    EXPECT_EQ(labels(true), "[02]L=0.702mm");
    EXPECT_EQ(gridRows(), "[02] 0.702 mm");

    // What lies over the frozen frame: the ruler layer and the drawing layer.
    auto shownRulers = [&] {
        QSet<int> px;
        for (auto* layer : {view()->ScaleImage, view()->DrawImage})
            if (!layer->isHidden() && !layer->pixmap().isNull())
                px.unite(pixelsOf(layer->pixmap().toImage(), rulerColour()));
        return px;
    };
    const QSet<int> rulers = shownRulers();
    EXPECT_FALSE(
        pixelsOf(view()->DrawImage->pixmap().toImage().copy(150, 145, 20, 10), kBlue).isEmpty())
        << "the line";

    EXPECT_EQ(saveAndReadTable(QStringLiteral("frozen")), "[02] 0.702 mm");
    EXPECT_EQ(labels(false), "[02]L=0.702mm");

    MainForm->DrawRulerTB_ClearFrameClick();
    const QSet<int> ruler = shownRulers();
    ASSERT_FALSE(ruler.isEmpty());
    EXPECT_TRUE(ruler.contains(rulers));
    EXPECT_GT(rulers.size(), ruler.size() * 9 / 10);
}

}  // namespace
