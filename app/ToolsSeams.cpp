/*
 * Forwards the capture tools' calls. Camera work goes to the camera controller and list work to
 * the stills controller. Widget work goes to the window's own members, and those widgets are
 * checked for null before use.
 */
#include "app/ToolsSeams.h"

#include "app/MainForm.h"
#include "camera/CameraController.h"
#include "camera/SelectFilter.h"
#include "stills/StillsController.h"

ToolsSeamsAdapter::ToolsSeamsAdapter(TMainForm& window)
    : w_(window), camera_(window.camera_), stills_(window.stills_) {}

void ToolsSeamsAdapter::snapShot() {
    camera_->SnapShotCom(false);
}
bool ToolsSeamsAdapter::startScheduledClip() {
    return camera_->StartRecordVideo(true);
}
bool ToolsSeamsAdapter::recordingBusy() {
    return camera_->RecordingOrStarting();
}
QString ToolsSeamsAdapter::recordingClip() {
    return camera_->RecordingClip();
}
void ToolsSeamsAdapter::stopRecording() {
    camera_->StopRecordVideo();
}
void ToolsSeamsAdapter::chooseVideoCompressor() {
    camera_->VideoCompressClick();
}
bool ToolsSeamsAdapter::askCompressor(int& index) {
    // The conversion's own choice: the recording's compressor is not touched.
    std::int32_t choice = index;
    // The choice is written back into index only when the dialog exists and is accepted. Otherwise
    // index keeps its value and false is returned.
    if (!CompressorFilterDlg || CompressorFilterDlg->runFor(choice) != QDialog::Accepted)
        return false;
    index = choice;
    return true;
}

void ToolsSeamsAdapter::showListTab(int tab) {
    if (w_.PageControl1) w_.PageControl1->setCurrentIndex(tab);
}
void ToolsSeamsAdapter::openListTab(int tab) {
    // Unlike showListTab, this also runs the stills controller's PageControl1Change for the tab.
    // Without the tab widget, neither step happens.
    if (w_.PageControl1) {
        w_.PageControl1->setCurrentIndex(tab);
        stills_->PageControl1Change(tab);
    }
}
void ToolsSeamsAdapter::listFiles(int tab) {
    stills_->FileList(tab);
}
QString ToolsSeamsAdapter::currentListPath() {
    return stills_->CurrentListPath();
}
void ToolsSeamsAdapter::setCurrentListPath(const QString& path) {
    stills_->SetCurrentListPath(path);
}
void ToolsSeamsAdapter::chooseJpegQuality(int index) {
    // Index 0, 1 and 2 pick these three menu items in this order; any other index, or a missing
    // item, does nothing. Triggering the item runs the item's own handler instead of setting a
    // quality value here.
    TTntMenuItem* items[] = {w_.NHeight_Q, w_.NMiddle_Q, w_.NLow_Q};
    if (index >= 0 && index < 3 && items[index]) items[index]->trigger();
}

void ToolsSeamsAdapter::clearLogList() {
    if (w_.Memo2) w_.Memo2->clear();
}
void ToolsSeamsAdapter::trimProcessMemory() {
    w_.TrimProcessMemory();
}
QRect ToolsSeamsAdapter::windowGeometry() {
    return w_.geometry();
}
