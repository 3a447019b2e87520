/*
 * Answers the head controller's ruler-scale calls. Lens presets and scale-record choices go to the
 * ruler dialog only when it exists, and the refresh goes to the measuring controller, reached
 * through the form's owner at call time.
 */
#include "app/HeadSeams.h"

#include "app/ControllerRef.h"
#include "app/MainForm.h"
#include "measure/MeasureController.h"
#include "measure/SetRulerDlg.h"

namespace {

class WindowHeadSeams final : public HeadSeams {
public:
    explicit WindowHeadSeams(ravo::app::ControllerRef<MeasureController> measure)
        : measure_(measure) {}

    void setLensPresetScale(bool keep, int lensType, int width, int height, float dist) override {
        if (SetRulerDlg) SetRulerDlg->SetLensPresetScale(keep, lensType, width, height, dist);
    }

    void selectScaleRecord(int index) override {
        if (SetRulerDlg && SetRulerDlg->ScaleFile_CB) {
            SetRulerDlg->ScaleFile_CB->setCurrentIndex(index);
            // Setting the index by code is followed by an explicit call to the change handler.
            SetRulerDlg->ScaleFile_CBChange();
        }
    }

    void refreshRulerScale() override { measure_->DrawRuler_RefreshScale(); }

private:
    ravo::app::ControllerRef<MeasureController> measure_;
};

}  // namespace

std::unique_ptr<HeadSeams> makeHeadSeams(TMainForm& form) {
    return std::make_unique<WindowHeadSeams>(ravo::app::ControllerRef(form.measure_));
}
