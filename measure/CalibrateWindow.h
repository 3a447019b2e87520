// Window TCalibrateWindow (object CalibrateWindow), created once at start and living until
// the program ends: the semi-automatic calibration of the current ruler scale.
//
// It shows the camera's live picture in a 640 x 480 camera view of its own, which connects
// only while the main view is disconnected (the ruler-scale dialog disconnects the main view
// before it opens this window modally). The user draws a line over an object of known length
// and types that length; the line's pixel length becomes the physical width and height of
// the whole picture, written into CurrentRulerScale for the scale's unit.
#pragma once

#include <QDialog>
#include <QSpinBox>
#include <cstdint>

#include "measure/core/RulerScale.h"
#include "platform/vcl/Components.h"

class TVideoCameraDS;
class TCameraMeasure;
class QButtonGroup;
class MeasureController;

// The fixed axis of the calibration line: 0 none, 1 horizontal, 2 vertical.
extern std::int32_t FixedAxisMode;
// The calibration view shows a frozen frame.
extern std::uint8_t CalibrationFrozen;

namespace ravo::calib {

constexpr int ViewWidth = 640;
constexpr int ViewHeight = 480;

// The real length of a value of the length box in the scale's unit (mm: 1/100 mm, inch:
// 1/10000 inch, um and mil as they are), in single precision.
float realLength(int unit, int boxValue);
// The text of a real length: "1.00 mm", "0.0100 in.", "500 um", "20 mil".
QString lengthText(int unit, float real);
// The largest value the length box takes in the unit.
int boxLimit(int unit);

// Turns the calibration line into the picture's size for the scale's unit: the unit's pair of
// floats, its pair of stored integers (truncated) and ViewWidth/ViewHeight. A line shorter
// than minLinePixels counts as minLinePixels (linePixels is raised); a size at or past the
// unit's limit sets minLinePixels to the line's whole pixels, so the size stops growing.
void calculateViewSize(RulerScaleControl& scale, float realLength, float& linePixels,
                       std::int32_t& minLinePixels);

}  // namespace ravo::calib

class TCalibrateWindow : public QDialog {
    Q_OBJECT
public:
    TCalibrateWindow(QWidget* parent, MeasureController& controller);

    // Components.
    TVideoCameraDS* CalibrationCameraView = nullptr;
    TCameraMeasure* CalibrationMeasure = nullptr;
    TPanel* CoverPanel = nullptr;
    TImage* Image = nullptr;
    TPanel* TntPanel1 = nullptr;
    TTntLabel* Lab_Lenght = nullptr;
    QSpinBox* CSpinEdit_RealLength = nullptr;
    TTntStaticText* ST_Length = nullptr;
    TTntLabel* Lab_MoveDistance = nullptr;
    TTntStaticText* ST_Distance = nullptr;
    TTntCheckBox* CB_DisplayRuler = nullptr;
    TTntButton* Btn_QuitDlg = nullptr;
    TTntRadioGroup* RG_FixedAxis = nullptr;
    TTntRadioButton* RG_FixedAxisItems[3] = {};

    std::int32_t MinLinePixels = 0;

    void TntFormCreate();
    void TntFormShow();
    void FormActivate();
    void Connection();
    void CloseWindow();
    void UpdateDistance();
    void CalculateViewSize();
    void CSpinEdit_RealLengthChange();
    void CB_DisplayRulerClick();
    void RG_FixedAxisClick();
    void Btn_QuitDlgClick();
    void FormClose();

    int fixedAxisItem() const;
    void setFixedAxisItem(int item);  // as a click on the item

    void done(int result) override;

    // The texts of the language in use (the engine's words are the controller's), then the
    // window fitted to them.
    void ApplyLanguageTexts();
    void FitLanguageTexts();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void syncEngineScale();
    void toggleFreeze();
    MeasureController& controller_;
    bool open_ = false;  // between the showing and the closing
};

extern TCalibrateWindow* CalibrateWindow;

namespace ravo::calib::ui {
// Keeps the window as wide as its picture after its texts were fitted: the controls below
// the picture are set closer, or on a second row.
void keepPictureWidth(TCalibrateWindow& window);
}  // namespace ravo::calib::ui
