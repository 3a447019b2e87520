#include "app/HeadSeams.h"

#include "app/MainForm.h"
#include "measure/SetRulerDlg.h"

namespace {

class WindowHeadSeams final : public HeadSeams {
public:
    explicit WindowHeadSeams(TMainForm& form) : form_(form) {}

    void setLensPresetScale(bool keep, int lensType, int width, int height, float dist) override {
        if (SetRulerDlg) SetRulerDlg->SetLensPresetScale(keep, lensType, width, height, dist);
    }

    void selectScaleRecord(int index) override {
        if (SetRulerDlg && SetRulerDlg->ScaleFile_CB) {
            SetRulerDlg->ScaleFile_CB->setCurrentIndex(index);
            SetRulerDlg->ScaleFile_CBChange();
        }
    }

    void refreshRulerScale() override { form_.DrawRuler_RefreshScale(); }

private:
    TMainForm& form_;
};

}  // namespace

std::unique_ptr<HeadSeams> makeHeadSeams(TMainForm& form) {
    return std::make_unique<WindowHeadSeams>(form);
}
