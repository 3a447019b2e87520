#include "app/ToolsSeams.h"

#include "app/MainForm.h"
#include "camera/CameraController.h"
#include "camera/SelectFilter.h"
#include "stills/StillsController.h"
#include "tools/ToolsController.h"

namespace {

class WindowToolsSeams final : public ToolsSeams {
public:
    explicit WindowToolsSeams(TMainForm& window) : w_(window) {}

    void snapShot() override { w_.SnapShotCom(false); }
    bool startScheduledClip() override { return w_.Camera().StartRecordVideo(true); }
    bool recordingBusy() override { return w_.Camera().RecordingOrStarting(); }
    QString recordingClip() override { return w_.Camera().RecordingClip(); }
    void stopRecording() override { w_.StopRecordVideo(); }
    void chooseVideoCompressor() override { w_.VideoCompressClick(); }
    bool askCompressor(int& index) override {
        // The conversion's own choice: the recording's compressor is not touched.
        std::int32_t choice = index;
        if (!CompressorFilterDlg || CompressorFilterDlg->runFor(choice) != QDialog::Accepted)
            return false;
        index = choice;
        return true;
    }

    void showListTab(int tab) override {
        if (w_.PageControl1) w_.PageControl1->setCurrentIndex(tab);
    }
    void openListTab(int tab) override {
        if (w_.PageControl1) {
            w_.PageControl1->setCurrentIndex(tab);
            w_.PageControl1Change(tab);
        }
    }
    void listFiles(int tab) override { w_.FileList(tab); }
    QString currentListPath() override { return w_.Stills().CurrentListPath(); }
    void setCurrentListPath(const QString& path) override { w_.Stills().SetCurrentListPath(path); }
    void chooseJpegQuality(int index) override {
        TTntMenuItem* items[] = {w_.NHeight_Q, w_.NMiddle_Q, w_.NLow_Q};
        if (index >= 0 && index < 3 && items[index]) items[index]->trigger();
    }

    void clearLogList() override {
        if (w_.Memo2) w_.Memo2->clear();
    }
    void trimProcessMemory() override { w_.TrimProcessMemory(); }
    QRect windowGeometry() override { return w_.geometry(); }

private:
    TMainForm& w_;
};

}  // namespace

std::unique_ptr<ToolsSeams> makeToolsSeams(TMainForm& window) {
    return std::make_unique<WindowToolsSeams>(window);
}
