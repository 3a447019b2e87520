// The main window's image-process mode: the filter tool bar under the still, the
// five filters run on the source picture, and keeping or discarding a result.
//
// A filter never stacks on another: each run starts from ProcessSourceBitmap, the
// picture as it stood when the mode began (or when a result was last kept). The
// result waits on the still (CommonData.ImageProcessPending) until it is kept,
// discarded, saved or replaced by another picture.
#include <QPainter>

#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/PaintedIcon.h"
#include "app/core/DefaultData.h"
#include "app/core/Globalvar.h"
#include "camera/CameraTexts.h"
#include "stills/ImageViewForm.h"
#include "stills/StillsDialogs.h"
#include "stills/core/FilterImage.h"

using ravo::vcl::make;
namespace st = ravo::stills;

namespace {

// The filter glyphs are drawn with a thinner pen than the other tool bars'.
QIcon filterGlyph(const std::function<void(QPainter&)>& draw) {
    return ravo::app::paintedIcon(draw, 1.2);
}

// A small landscape: the picture every filter glyph shows in its own way.
void landscape(QPainter& p, const QColor& sky, const QColor& hill, const QColor& sun) {
    p.setBrush(sky);
    p.drawRect(QRectF(2, 3, 16, 14));
    p.setBrush(hill);
    p.drawPolygon(QPolygonF({{2, 17}, {8, 9}, {12, 13}, {14, 11}, {18, 17}}));
    p.setBrush(sun);
    p.drawEllipse(QRectF(12, 5, 4, 4));
}

}  // namespace

// ---- Mode changes ----------------------------------------------------------------

void TMainForm::ImageProcess_BtnClick() {
    // Entering sets the mode flag here, while leaving relies on ExitImageProcess to clear it;
    // TrimProcessMemory runs only on the way out.
    if (!Globals.ImageProcessMode) {
        Globals.ImageProcessMode = true;
        EntryImageProcess();
        ExitImageEdit();
        SetButtonGlyph(ImageProcess_Btn, "imageprocessexit.bmp");
        ImageProcess_Btn->setToolTip(ravo::camera::hintText("ImageProcessExit_Btn"));
    } else {
        ExitImageProcess();
        TrimProcessMemory();
    }
}

// The source is taken only when no result is pending, so re-entering with an unkept result still
// filters the earlier source rather than that result.
void TMainForm::EntryImageProcess() {
    // Fixed position in the main window, under the still.
    ToolBar_ImageProcess->move(400, 364);
    ToolBar_ImageProcess->show();
    ToolBar_ImageProcess->raise();
    // The level bar stays disabled until Complement or Binary is pressed.
    ImaPro_ScrollBar->setEnabled(false);
    // The filters start from the picture as it stands now.
    if (!CommonData.ImageProcessPending && !ViewImage_RW->pixmap().isNull())
        ProcessSourceBitmap = st::ui::toImage24(StillPicture());
}

void TMainForm::ExitImageProcess() {
    // With the bar missing or hidden nothing happens, not even clearing ImageProcessMode, so
    // callers outside the mode (such as DeleteImage) get a no-op.
    if (!ToolBar_ImageProcess || ToolBar_ImageProcess->isHidden()) return;
    if (CommonData.ImageProcessPending) {
        // The question is asked only on the normal screen or with the image viewer open; otherwise
        // keep stays true and the result is kept silently.
        const bool ask = (NNormal_Screen && NNormal_Screen->isChecked()) || ImageViewerOpen;
        bool keep = true;
        // Only a dialog answer of 1 counts as keep; any other answer restores the source.
        if (ask)
            keep =
                TMessageBoxDlg::ShowMessageDlg(ravo::camera::messageText("WhetherModifyImage"),
                                               ravo::camera::messageText("AttentionTitle_MsgBox"),
                                               MsgBoxOKCancel, MsgIconQuestion) == 1;
        if (keep) {
            // Kept (or, unasked, left on the still): the result is the new source and
            // the still counts as modified until it is saved.
            ProcessSourceBitmap = st::ui::toImage24(StillPicture());
            // An UndoStepCount above 1 is what stillModified() in the still-file commands reads as
            // unsaved, so this makes the kept result offer itself for saving.
            Globals.UndoStepCount = 2;
        } else {
            // Discarding also resets EditBackBitmap to the source, so a later
            // Imageprocess_CopyTemp shows the source, not the discarded result.
            const QImage source = st::ui::toQImage(ProcessSourceBitmap);
            SetStillPicture(source);
            EditBackBitmap = source.convertToFormat(QImage::Format_RGB32);
        }
    }
    // The reset runs while the bar is still visible, because its filter-button block only acts on
    // a visible bar; hiding first would leave a button down and ImageProcessFilter set.
    ImaProToolBtn_Reset();
    Globals.ImageProcessMode = false;
    ToolBar_ImageProcess->hide();
    SetButtonGlyph(ImageProcess_Btn, "imageprocess.bmp");
    ImageProcess_Btn->setToolTip(ravo::camera::hintText("ImageProcess_Btn"));
}

void TMainForm::ImaPro_Exit_BtnClick() {
    ExitImageProcess();
}

// ---- Filters ---------------------------------------------------------------------

void TMainForm::ImageProcess_Function() {
    // Every run reads ProcessSourceBitmap, never the still, and passes the bar's value even when
    // the bar is disabled.
    st::applyImageFilter(ImageProcessFilter, ImaPro_ScrollBar->value(), ProcessSourceBitmap,
                         ProcessResultBitmap);
    // An empty result leaves the still as it was.
    if (ProcessResultBitmap.empty()) return;
    // Straight into the pixmap's own format: shown and kept without another conversion.
    const QImage picture = st::ui::toPixmapImage(ProcessResultBitmap);
    SetStillPicture(picture);
    update();
    // EditBackBitmap follows the shown result.
    EditBackBitmap = picture;
    // Only acts when the image viewer is open, reloading it from TempImagePath.
    ReloadImageViewForm();
}

void TMainForm::ImaPro_FilterBtnClick(TTntToolButton* button, int filter) {
    // Down() tells whether this click pressed the button or released it.
    if (button->Down()) {
        ImageProcessFilter = static_cast<std::uint8_t>(filter);
        // Showing the source first means an empty filter result leaves the source on the still,
        // not the previous filter's result.
        if (!ProcessSourceBitmap.empty()) SetStillPicture(st::ui::toQImage(ProcessSourceBitmap));
        // The level bar: Complement from 0, Binary from 127, the others without a level.
        ImaPro_ScrollBar->blockSignals(true);
        if (filter == st::ComplementFilter || filter == st::BinaryFilter) {
            ImaPro_ScrollBar->setEnabled(true);
            ImaPro_ScrollBar->setMaximum(255);
            // Binary starts at 127, the middle of 0..255; Complement starts at 0.
            ImaPro_ScrollBar->setValue(filter == st::BinaryFilter ? 127 : 0);
        } else {
            ImaPro_ScrollBar->setEnabled(false);
        }
        ImaPro_ScrollBar->blockSignals(false);
        ImageProcess_Function();
        // Pending is set even when the run produced nothing.
        CommonData.ImageProcessPending = true;
    } else {
        // Releasing the pressed filter button goes back to the source through the Original
        // command.
        ImageProcessFilter = st::NoFilter;
        CommonData.ImageProcessPending = false;
        ImaPro_ScrollBar->setEnabled(false);
        ImaPro_Original_BtnClick();
    }
    // The filter buttons behave as a radio group: only the clicked one may stay down, the hidden
    // low-pass button included.
    for (TTntToolButton* other :
         {ImaPro_GrayLevel_Btn, ImaPro_EdgeDetection_Btn, ImaPro_HightPassFilter_Btn,
          ImaPro_Binary_Btn, ImaPro_Complement_Btn, ImaPro_LowPassFilter_Btn})
        if (other != button && other->Down()) other->setDown(false);
}

void TMainForm::ImaPro_ScrollBarChange() {
    // With no filter chosen, moving the bar does nothing.
    if (ImageProcessFilter == st::NoFilter) return;
    ImageProcess_Function();
}

// ProcessSourceBitmap itself is left as is; only the still and EditBackBitmap return to it.
void TMainForm::ImaPro_Original_BtnClick() {
    ImaPro_ScrollBar->setEnabled(false);
    if (!ProcessSourceBitmap.empty()) {
        const QImage source = st::ui::toQImage(ProcessSourceBitmap);
        SetStillPicture(source);
        EditBackBitmap = source.convertToFormat(QImage::Format_RGB32);
    }
    ImaProToolBtn_Reset();
    ReloadImageViewForm();
}

// ---- Shared resets -------------------------------------------------------------

void TMainForm::ImaProToolBtn_Reset() {
    // ToolBar_ImageEdit2 is tested only after ToolBar_ImageEdit1 exists.
    if (ToolBar_ImageEdit1 && !ToolBar_ImageEdit1->isHidden() && !ToolBar_ImageEdit2->isHidden()) {
        ResetDrawStyleIcon();
        ImgBar_SelectRang->setDown(false);
        ImgBar_Text->setDown(false);
        ImgBar_Move->setDown(false);
        EditToolMode = 11;
        EditMousePhase = 5;
    }
    // The button test guards against a bar whose buttons are not built yet, since
    // BuildImageProcessToolBar builds them on first call only.
    if (ToolBar_ImageProcess && !ToolBar_ImageProcess->isHidden() && ImaPro_GrayLevel_Btn) {
        for (TTntToolButton* b :
             {ImaPro_GrayLevel_Btn, ImaPro_EdgeDetection_Btn, ImaPro_HightPassFilter_Btn,
              ImaPro_Binary_Btn, ImaPro_Complement_Btn, ImaPro_LowPassFilter_Btn})
            b->setDown(false);
        ImaPro_ScrollBar->setEnabled(false);
        ImageProcessFilter = st::NoFilter;
    }
    ViewImage_RW->unsetCursor();
    // Pending is cleared in every case, whichever tool bars are visible.
    CommonData.ImageProcessPending = false;
}

void TMainForm::Imageprocess_CopyTemp() {
    // Without a still there is nothing to restore or take as source.
    if (ViewImage_RW->pixmap().isNull()) return;
    // Any unkept filter result disappears: the still shows the last completed edit.
    if (!EditBackBitmap.isNull()) SetStillPicture(EditBackBitmap);
    // The source becomes whatever the still shows after the restore.
    ProcessSourceBitmap = st::ui::toImage24(StillPicture());
}

void TMainForm::ReloadImageViewForm() {
    if (ImageViewerOpen && ImageViewForm) ImageViewForm->LoadViewImage(TempImagePath, 0);
}

// ---- Tool bar --------------------------------------------------------------------

void TMainForm::BuildImageProcessToolBar() {
    // The gray-level button doubles as the built marker, so a second call returns at once.
    if (ImaPro_GrayLevel_Btn) return;
    TToolBar* bar = ToolBar_ImageProcess;
    int x = 0;
    // Buttons are placed left to right 26 pixels apart through the shared x; after the seven
    // buttons below x is 182, so the scroll bar starts at 186 and ends at 398.
    auto button = [&](TTntToolButton*& field, const char* name, const QIcon& icon, bool check) {
        field = make<TTntToolButton>(bar, name);
        field->setGeometry(x, 2, 25, 25);
        x += 26;
        field->setAutoRaise(true);
        field->setIconSize(QSize(20, 20));
        field->setIcon(icon);
        // Original and Exit are not checkable and act as plain commands; the filters are checkable
        // so Down() reports their state.
        field->setCheckable(check);
    };
    button(ImaPro_Original_Btn, "ImaPro_Original_Btn", filterGlyph([](QPainter& p) {
               landscape(p, QColor(120, 180, 240), QColor(60, 150, 60), QColor(250, 210, 40));
           }),
           false);
    button(ImaPro_GrayLevel_Btn, "ImaPro_GrayLevel_Btn", filterGlyph([](QPainter& p) {
               landscape(p, QColor(190, 190, 190), QColor(110, 110, 110), QColor(235, 235, 235));
           }),
           true);
    button(ImaPro_EdgeDetection_Btn, "ImaPro_EdgeDetection_Btn", filterGlyph([](QPainter& p) {
               // A white pen on black fills makes only the outlines show, the way an edge picture
               // looks.
               p.setPen(QPen(Qt::white, 1.2));
               landscape(p, Qt::black, Qt::black, Qt::black);
           }),
           true);
    button(ImaPro_HightPassFilter_Btn, "ImaPro_HightPassFilter_Btn", filterGlyph([](QPainter& p) {
               p.setPen(QPen(QColor(230, 230, 230), 1.2));
               landscape(p, QColor(40, 40, 40), QColor(90, 90, 90), QColor(250, 250, 250));
           }),
           true);
    button(ImaPro_Binary_Btn, "ImaPro_Binary_Btn",
           filterGlyph([](QPainter& p) { landscape(p, Qt::white, Qt::black, Qt::black); }), true);
    // Each colour is 255 minus the Original glyph's colour, e.g. sky (120, 180, 240) becomes (135,
    // 75, 15).
    button(ImaPro_Complement_Btn, "ImaPro_Complement_Btn", filterGlyph([](QPainter& p) {
               landscape(p, QColor(135, 75, 15), QColor(195, 105, 195), QColor(5, 45, 215));
           }),
           true);
    button(ImaPro_Exit_Btn, "ImaPro_Exit_Btn", filterGlyph([](QPainter& p) {
               p.drawRect(QRectF(3, 2, 9, 16));
               p.drawLine(8, 10, 18, 10);
               p.drawPolyline(QPolygonF({{14, 6}, {18, 10}, {14, 14}}));
           }),
           false);
    ImaPro_ScrollBar = make<TTntScrollBar>(bar, "ImaPro_ScrollBar");
    ImaPro_ScrollBar->setGeometry(x + 4, 6, 212, 17);
    ImaPro_ScrollBar->setMinimum(0);
    ImaPro_ScrollBar->setMaximum(255);
    ImaPro_ScrollBar->setEnabled(false);
    // The low-pass button is created at x 182 and hidden, with no entry in the filters table
    // below, so only the reset and radio-group loops touch it.
    button(ImaPro_LowPassFilter_Btn, "ImaPro_LowPassFilter_Btn", QIcon(), true);
    ImaPro_LowPassFilter_Btn->hide();

    connect(ImaPro_Original_Btn, &QToolButton::clicked, this,
            [this] { ImaPro_Original_BtnClick(); });
    connect(ImaPro_Exit_Btn, &QToolButton::clicked, this, [this] { ImaPro_Exit_BtnClick(); });
    // Each lambda captures its button and filter by value, so one handler serves all five filters.
    const std::pair<TTntToolButton*, int> filters[] = {
        {ImaPro_GrayLevel_Btn, st::GrayLevelFilter},
        {ImaPro_Complement_Btn, st::ComplementFilter},
        {ImaPro_EdgeDetection_Btn, st::EdgeDetectionFilter},
        {ImaPro_Binary_Btn, st::BinaryFilter},
        {ImaPro_HightPassFilter_Btn, st::HightPassFilter},
    };
    for (const auto& entry : filters) {
        TTntToolButton* b = entry.first;
        const int filter = entry.second;
        connect(b, &QToolButton::clicked, this,
                [this, b, filter] { ImaPro_FilterBtnClick(b, filter); });
    }
    // Any unblocked change of the value, by the user or by setValue, runs the chosen filter again.
    connect(ImaPro_ScrollBar, &QScrollBar::valueChanged, this,
            [this] { ImaPro_ScrollBarChange(); });
    // The mode button is connected here, so it responds only once this bar has been built.
    connect(ImageProcess_Btn, &QPushButton::clicked, this, [this] { ImageProcess_BtnClick(); });
}
