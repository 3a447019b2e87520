#include "app/MeasureSeams.h"

#include "app/MainForm.h"
#include "camera/CameraController.h"
#include "camera/VideoCameraDS.h"
#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "stills/ImageViewForm.h"
#include "stills/StillsController.h"

// ---- the window ----

QWidget* MainMeasureSeams::dialogParent() {
    return &f_;
}

QFont MainMeasureSeams::windowFont() {
    return f_.font();
}

std::uint8_t MainMeasureSeams::fontCharset() {
    return f_.FontCharset;
}

void MainMeasureSeams::appendLog(const QString& line) {
    f_.AppendLog(line);
}

void MainMeasureSeams::clearLog() {
    if (f_.Memo2) f_.Memo2->clear();
}

void MainMeasureSeams::trimProcessMemory() {
    f_.TrimProcessMemory();
}

void MainMeasureSeams::showMagnificationCaption(const QString& caption) {
    if (f_.mmMagniShow) f_.mmMagniShow->setText(caption);
}

void MainMeasureSeams::toggleDisplaySize() {
    if (f_.NFull_Screen_4_3 && f_.NFull_Screen_4_3->isChecked()) {
        if (f_.NNormal_Screen) f_.NNormal_Screen->trigger();
    } else if (f_.NFull_Screen_4_3) {
        f_.NFull_Screen_4_3->trigger();
    }
}

void MainMeasureSeams::showDrawRulerBar(bool on) {
    if (on) {
        // The draw mode excludes the other modes of the bar.
        for (TTntToolButton* other :
             {f_.ChangeModeTB_Compare, f_.ChangeModeTB_Cross, f_.ChangeModeTB_VideoCtrl,
              f_.ChangeModeTB_SceneCtrl, f_.ChangeModeTB_DeviceCtrl})
            if (other && other->isChecked()) other->setChecked(false);
        for (TToolBar* bar : {f_.Compare_ToolBar, f_.Cross_ToolBar, f_.VideoCtrl_ToolBar,
                              f_.SceneControl_ToolBar, f_.QZ32_DevCtrl_ToolBar})
            if (bar) bar->hide();
        f_.DrawRuler_ToolBar->move(f_.ModeBarPlace);
        f_.DrawRuler_ToolBar->show();
        f_.DrawRuler_ToolBar->raise();
    } else {
        f_.DrawRuler_ToolBar->hide();
    }
}

// ---- the camera ----

void MainMeasureSeams::changeModeReset(int nextIndex) {
    f_.ChangeModeTB_ChangeReset(nextIndex);
}

int MainMeasureSeams::changeModeIndex() {
    return f_.Camera().ChangeModeIndex;
}

void MainMeasureSeams::setChangeModeIndex(int index) {
    f_.Camera().ChangeModeIndex = static_cast<std::uint8_t>(index);
}

void MainMeasureSeams::ClearCrossCompareOverlay() {
    CameraController::ClearCrossCompareOverlay();
}

void MainMeasureSeams::captureImageCom() {
    f_.CaptureImageCom();
}

bool MainMeasureSeams::searchDevicesFor(TVideoCameraDS& view) {
    return f_.Camera().SearchDevicesFor(view);
}

bool MainMeasureSeams::connectView(TVideoCameraDS& view) {
    return f_.Camera().ConnectView(view);
}

void MainMeasureSeams::calibrationViewClosed() {
    f_.Camera().ViewClosed();
}

void MainMeasureSeams::initialGuid() {
    f_.InitialGuid();
}

QString MainMeasureSeams::cameraDevicePath() {
    return f_.MainCameraView->DevicePath;
}

void MainMeasureSeams::connectClick() {
    f_.Connect_BtnClick();
}

// ---- the head ----

void MainMeasureSeams::lensBarAvoid(const std::vector<QRect>& texts) {
    f_.LensBarAvoid(texts);
}

void MainMeasureSeams::placeLensPositionBar() {
    f_.PlaceLensPositionBar(f_.LensBarTop);
}

// ---- the still ----

bool MainMeasureSeams::mayReplaceStill() {
    return f_.MayReplaceStill();
}

bool MainMeasureSeams::saveStill(const QImage& picture) {
    return f_.Save_ImageFile(picture);
}

bool MainMeasureSeams::saveStillAside(const QImage& picture) {
    return f_.Stills().SaveStillPart(picture);
}

void MainMeasureSeams::showInStillView(const QImage& picture) {
    TImage* view = f_.ViewImage_RW;
    view->setPixmap(QPixmap::fromImage(picture));
    view->setScaledContents(true);
    const QRect room = f_.Panel1->contentsRect();
    QSize fit = picture.size();
    fit.scale(room.size(), Qt::KeepAspectRatio);
    view->setGeometry(room.x() + (room.width() - fit.width()) / 2,
                      room.y() + (room.height() - fit.height()) / 2, fit.width(), fit.height());
    view->show();
}

bool MainMeasureSeams::openJpgFile(const QString& path) {
    return f_.OpenJpgFileCom(path);
}

bool MainMeasureSeams::openBmpFile(const QString& path) {
    return f_.OpenBmpFileCom(path);
}

void MainMeasureSeams::showTempImageInViewer() {
    if (ImageViewForm) ImageViewForm->ShowViewImage(TempImagePath, 0);
}

// ---- the still editor ----

void MainMeasureSeams::stillReplaced() {
    // As after a load: no filter or tool button left down, no result pending.
    f_.ImaProToolBtn_Reset();
    f_.RestartUndoRing();
}

// ---- the picture lists ----

void MainMeasureSeams::showListTab(int tab) {
    if (f_.PageControl1) f_.PageControl1->setCurrentIndex(tab);
}

QString MainMeasureSeams::currentListPath() {
    return f_.Stills().CurrentListPath();
}

void MainMeasureSeams::picturesDeleted(const QStringList& paths) {
    f_.Stills().PicturesDeleted(paths);
}
