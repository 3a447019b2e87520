// Camera properties and the video-control tool bar: brightness and contrast (the
// picture amplifier), exposure (the camera control) with automatic and manual
// modes, the flips of the live picture, and the scene-control tool bar.
//
// The camera keeps the property values itself; the view holds only the track bars'
// positions and the last range and value readings. Each connect sets the three bars
// up again from the camera.
#include <QButtonGroup>
#include <QPainter>

#include "app/MainForm.h"
#include "app/core/Globalvar.h"
#include "camera/Player.h"
#include "camera/VideoCameraDS.h"
#include "platform/media/Devices.h"

using ravo::media::ControlId;

// Starts at 3, the mode the Normal button sets. The live flip buttons below update it.
std::int32_t VideoCtrlFlipMode = 3;

// ==== Camera view: property operations ====

namespace {

// Property numbers of the two interfaces and the controls they stand for.
std::optional<ControlId> controlFor(bool cameraControl, int property) {
    // The property number means a different control in each interface. For example, (false, 1) is
    // Contrast, (true, 4) is Exposure, and (true, 6) is Focus. Amplifier property 6 and
    // camera-control numbers other than 3, 4 and 6 map to nothing, and callers treat that as a
    // failure.
    if (cameraControl) {
        switch (property) {
            case 3:
                return ControlId::Zoom;
            case 4:
                return ControlId::Exposure;
            case 6:
                return ControlId::Focus;
            default:
                return std::nullopt;
        }
    }
    switch (property) {
        case 0:
            return ControlId::Brightness;
        case 1:
            return ControlId::Contrast;
        case 2:
            return ControlId::Hue;
        case 3:
            return ControlId::Saturation;
        case 4:
            return ControlId::Sharpness;
        case 5:
            return ControlId::Gamma;
        case 7:
            return ControlId::WhiteBalance;
        case 8:
            return ControlId::BacklightCompensation;
        case 9:
            return ControlId::Gain;
        default:
            return std::nullopt;
    }
}

bool isCameraControl(ControlId id) {
    return id == ControlId::Zoom || id == ControlId::Exposure || id == ControlId::Focus;
}

// The camera offers the interface when it has any control of its kind.
bool hasInterface(const QString& device, bool cameraControl) {
    // Controls of kind Other or PowerLineFrequency count toward neither interface. A camera that
    // lists only Brightness therefore has the amplifier interface but not the camera-control one.
    for (const ravo::media::ControlInfo& c : ravo::media::deviceControls(device))
        if (c.id != ControlId::Other && c.id != ControlId::PowerLineFrequency &&
            isCameraControl(c.id) == cameraControl)
            return true;
    return false;
}

void setBar(QSlider* bar, int position) {
    if (!bar) return;
    const QSignalBlocker quiet(bar);  // a bar moved by the program is not a user's change
    bar->setValue(position);
}

}  // namespace

// Flag bit 1 means automatic. The value is written first and auto is then switched on, and a
// control without auto support fails before anything is written. Any other flags only write the
// value and leave the auto state as it is.
bool TVideoCameraDS::setProperty(bool cameraControl, int property, int value, int flags) {
    const auto id = controlFor(cameraControl, property);
    if (!id) return false;
    const auto info = ravo::media::deviceControl(DevicePath, *id);
    if (!info) return false;
    if (flags & 1) {
        // Automatic: the value is kept for when the mode is switched off again.
        if (!info->hasAuto) return false;
        if (!ravo::media::setControlValue(DevicePath, *id, value)) return false;
        return ravo::media::setControlAuto(DevicePath, *id, true);
    }
    return ravo::media::setControlValue(DevicePath, *id, value);
}

TVideoCameraDS::PropertyRange TVideoCameraDS::LastRange(bool cameraControl, int property) const {
    // Property numbers outside 0..9 give a default-constructed PropertyRange instead of indexing
    // past the table.
    if (property < 0 || property >= 10) return {};
    return ranges_[cameraControl ? 1 : 0][property];
}

bool TVideoCameraDS::propertyCom(bool cameraControl, QSlider* bar, int property, int operation,
                                 int value) {
    // Operations: 0 sets the bar up from the camera's range, 1 writes the bar's position manually,
    // 2 returns bar and camera to the default in automatic mode, and 3 writes a given value
    // manually. Row 0 of ranges_ is the amplifier and row 1 the camera control.
    if (!Connected || DevicePath.isEmpty()) return false;
    if (operation < 0 || operation > 3 || property < 0 || property >= 10) return false;
    const bool present = hasInterface(DevicePath, cameraControl);
    // Without the interface, set-up returns false, so its tool button is disabled. Operations 1 to
    // 3 report success without touching the camera.
    if (!present) return operation != 0;  // only the set-up needs the interface
    const auto id = controlFor(cameraControl, property);
    const auto info = id ? ravo::media::deviceControl(DevicePath, *id) : std::nullopt;
    PropertyRange& range = ranges_[cameraControl ? 1 : 0][property];
    // The first reading is cached, so operation 2 has a default even if set-up never ran for this
    // property.
    if (!range.valid && info) {
        // capsFlags is 3 when the control supports auto and 2 otherwise. Passed on as flags, 3 has
        // bit 1 set and means automatic.
        range = {info->minimum,      info->maximum,         info->step,
                 info->defaultValue, info->hasAuto ? 3 : 2, true};
    }
    switch (operation) {
        // Set-up always rereads the control and overwrites the cache, so each new connection gets
        // the current camera's range.
        case 0: {
            if (!info) return false;
            range = {info->minimum,      info->maximum,         info->step,
                     info->defaultValue, info->hasAuto ? 3 : 2, true};
            if (bar) {
                // Signals are blocked so that moving the bar here does not fire valueChanged and
                // write the value back as a user change.
                const QSignalBlocker quiet(bar);
                bar->setRange(range.minimum, range.maximum);
                bar->setSingleStep(std::max(1, range.step));
                // The page step is a tenth of the span, never below 1. A range of 0..255 gives 25,
                // and a range of -5..5 gives 1.
                bar->setPageStep(std::max(1, (range.maximum - range.minimum) / 10));
                bar->setValue(range.defaultValue);
            }
            // The camera control only shows its range; the amplifier's property also
            // returns to its default.
            if (cameraControl) return true;
            // The default is written with capsFlags, so a control with auto support is left in
            // automatic mode (flags 3) and one without stays manual (flags 2).
            return setProperty(false, property, range.defaultValue, range.capsFlags);
        }
        case 1:
            // Manual write of the bar's current position. There is nothing to read without a bar,
            // so that case fails.
            return bar && setProperty(cameraControl, property, bar->value(), 2);
        case 2:
            // Needs a cached range for its default. The bar is moved quietly, and the write uses
            // flags 1, which fails for a control without auto support.
            if (!range.valid) return false;
            setBar(bar, range.defaultValue);
            return setProperty(cameraControl, property, range.defaultValue, 1);
        case 3:
            setBar(bar, value);
            return setProperty(cameraControl, property, value, 2);
    }
    return false;
}

bool TVideoCameraDS::VideoProcAmp_tbCom(QSlider* bar, int property, int operation, int value) {
    return propertyCom(false, bar, property, operation, value);
}

bool TVideoCameraDS::CameraControl_tbCom(QSlider* bar, int property, int operation, int value) {
    return propertyCom(true, bar, property, operation, value);
}

// Mode 1 asks for automatic and mode 2 for manual. Both first store the camera's current value and
// auto state in LastValue and LastFlags (1 for auto, 2 for manual). A write happens only when the
// mode differs: with auto on at value 120, mode 2 writes 120 manually, and mode 1 writes nothing.
bool TVideoCameraDS::CameraControl_Auto(int property, int mode) {
    if (!Connected || DevicePath.isEmpty()) return false;
    if (!hasInterface(DevicePath, true)) return false;
    const auto id = controlFor(true, property);
    const auto info = id ? ravo::media::deviceControl(DevicePath, *id) : std::nullopt;
    if (!info) return false;
    LastValue = info->value;
    LastFlags = info->automatic ? 1 : 2;
    bool ok = true;
    if (mode == 1 && LastFlags != 1) {
        ok = setProperty(true, property, LastValue, 1);
    } else if (mode == 2 && LastFlags != 2) {
        ok = setProperty(true, property, LastValue, 2);
        // The value is read again after switching to manual, so LastValue and LastFlags reflect
        // what the camera settled on. If that reading fails, the values from before the switch
        // stay.
        if (const auto now = ravo::media::deviceControl(DevicePath, *id)) {
            LastValue = now->value;
            LastFlags = now->automatic ? 1 : 2;
        }
    }
    return ok;
}

// ==== Main window: video-control and scene-control tool bars ====

void TMainForm::BuildVideoCtrlToolBar() {
    // Built once: it returns when there is no bar or when the Normal button already exists.
    if (!VideoCtrl_ToolBar || VideoCtrlTB_RightOthers) return;
    using ravo::camera::paintedGlyph;
    using ravo::vcl::make;

    // The flip glyph: a letter F as the picture would show it.
    auto flipGlyph = [](bool mirror, bool upside) {
        return paintedGlyph([=](QPainter& p) {
            p.translate(mirror ? 20 : 0, upside ? 20 : 0);
            p.scale(mirror ? -1 : 1, upside ? -1 : 1);
            p.drawLine(QPointF(6, 3), QPointF(6, 17));
            p.drawLine(QPointF(6, 3), QPointF(15, 3));
            p.drawLine(QPointF(6, 9), QPointF(13, 9));
        });
    };
    // Unlike the player bar, positions are passed in directly. The flip buttons are at 2, 25, 48
    // and 71, a disabled separator is at 94, and the property buttons are at 99, 199 and 298.
    auto button = [&](TToolBar* bar, TTntToolButton*& field, const char* name, int x,
                      const QIcon& icon, const char* hint, bool check) {
        field = make<TTntToolButton>(bar, name);
        field->setGeometry(x, 2, 23, 25);
        field->setIcon(icon);
        field->setToolTip(QString::fromUtf8(hint));
        field->setCheckable(check);
        field->setAutoRaise(true);
    };
    button(VideoCtrl_ToolBar, VideoCtrlTB_RightOthers, "VideoCtrlTB_RightOthers", 2,
           flipGlyph(false, false), "Normal", true);
    button(VideoCtrl_ToolBar, VideoCtrlTB_RightSelf, "VideoCtrlTB_RightSelf", 25,
           flipGlyph(false, true), "Upside Down", true);
    button(VideoCtrl_ToolBar, VideoCtrlTB_LeftSelf, "VideoCtrlTB_LeftSelf", 48,
           flipGlyph(true, false), "Mirror", true);
    button(VideoCtrl_ToolBar, VideoCtrlTB_LeftOthers, "VideoCtrlTB_LeftOthers", 71,
           flipGlyph(true, true), "Rotate 180°", true);
    auto* flips = new QButtonGroup(VideoCtrl_ToolBar);
    for (TTntToolButton* b : {VideoCtrlTB_RightOthers, VideoCtrlTB_RightSelf, VideoCtrlTB_LeftSelf,
                              VideoCtrlTB_LeftOthers})
        flips->addButton(b);
    VideoCtrlTB_RightOthers->setChecked(true);
    // A disabled 4-pixel button serves only as a separator between the flip group and the property
    // buttons.
    VideoCtrlTB_TabDiv2 = make<TTntToolButton>(VideoCtrl_ToolBar, "VideoCtrlTB_TabDiv2");
    VideoCtrlTB_TabDiv2->setGeometry(94, 2, 4, 25);
    VideoCtrlTB_TabDiv2->setEnabled(false);

    button(VideoCtrl_ToolBar, VideoCtrlTB_Brightness, "VideoCtrlTB_Brightness", 99,
           paintedGlyph([](QPainter& p) {  // sun
               p.drawEllipse(QPointF(10, 10), 3.5, 3.5);
               for (int k = 0; k < 8; ++k) {
                   p.save();
                   p.translate(10, 10);
                   p.rotate(45.0 * k);
                   p.drawLine(QPointF(0, 5.5), QPointF(0, 8.5));
                   p.restore();
               }
           }),
           "Brightness", true);
    button(VideoCtrl_ToolBar, VideoCtrlTB_Contrast, "VideoCtrlTB_Contrast", 199,
           paintedGlyph([](QPainter& p) {  // half-filled disc
               p.drawEllipse(QPointF(10, 10), 7, 7);
               p.setBrush(QColor(50, 50, 50));
               // The pie starts at 90° and spans 180° (in sixteenths of a degree), filling the
               // left half of the disc.
               p.drawPie(QRectF(3, 3, 14, 14), 90 * 16, 180 * 16);
           }),
           "Contrast", true);
    button(VideoCtrl_ToolBar, VideoCtrlTB_Exposure, "VideoCtrlTB_Exposure", 298,
           paintedGlyph([](QPainter& p) {  // aperture
               p.drawEllipse(QPointF(10, 10), 7, 7);
               p.drawLine(QPointF(10, 3), QPointF(14, 11));
               p.drawLine(QPointF(17, 10), QPointF(9, 14));
               p.drawLine(QPointF(10, 17), QPointF(6, 9));
               p.drawLine(QPointF(3, 10), QPointF(11, 6));
           }),
           "Exposure", true);
    for (TTntTrackBar* bar :
         {VideoCtrlTB_BrightnessTKB, VideoCtrlTB_ContrastTKB, VideoCtrlTB_ExposureTKB})
        bar->setEnabled(false);  // usable while its button is down
    VideoCtrlTB_BrightnessTKB->setToolTip(QStringLiteral("Brightness"));
    VideoCtrlTB_ContrastTKB->setToolTip(QStringLiteral("Contrast"));
    VideoCtrlTB_ExposureTKB->setToolTip(QStringLiteral("Exposure"));
    VideoCtrlTB_WhiteBlanceSet->setToolTip(QStringLiteral("White Balance"));

    connect(VideoCtrlTB_LeftSelf, &QToolButton::clicked, this,
            [this] { VideoCtrlTB_LeftSelfClick(); });
    connect(VideoCtrlTB_LeftOthers, &QToolButton::clicked, this,
            [this] { VideoCtrlTB_LeftOthersClick(); });
    connect(VideoCtrlTB_RightSelf, &QToolButton::clicked, this,
            [this] { VideoCtrlTB_RightSelfClick(); });
    connect(VideoCtrlTB_RightOthers, &QToolButton::clicked, this,
            [this] { VideoCtrlTB_RightOthersClick(); });
    connect(VideoCtrlTB_Brightness, &QToolButton::clicked, this,
            [this] { VideoCtrlTB_BrightnessClick(); });
    connect(VideoCtrlTB_Contrast, &QToolButton::clicked, this,
            [this] { VideoCtrlTB_ContrastClick(); });
    connect(VideoCtrlTB_Exposure, &QToolButton::clicked, this,
            [this] { VideoCtrlTB_ExposureClick(); });
    // Only user moves arrive here, because every move the program makes is done with the bar's
    // signals blocked.
    connect(VideoCtrlTB_BrightnessTKB, &QSlider::valueChanged, this,
            [this] { VideoCtrlTB_BrightnessTKBChange(); });
    connect(VideoCtrlTB_ContrastTKB, &QSlider::valueChanged, this,
            [this] { VideoCtrlTB_ContrastTKBChange(); });
    connect(VideoCtrlTB_ExposureTKB, &QSlider::valueChanged, this,
            [this] { VideoCtrlTB_ExposureTKBChange(); });
    connect(VideoCtrlTB_WhiteBlanceSet, &QToolButton::clicked, this,
            [this] { VideoCtrlTB_WhiteBlanceSetClick(); });
    // The mode buttons are optional, so each is connected only if it exists.
    if (ChangeModeTB_VideoCtrl)
        connect(ChangeModeTB_VideoCtrl, &QToolButton::clicked, this,
                [this] { ChangeModeTB_VideoCtrlClick(); });
    if (ChangeModeTB_DeviceCtrl)
        connect(ChangeModeTB_DeviceCtrl, &QToolButton::clicked, this,
                [this] { ChangeModeTB_DeviceCtrlClick(); });
    // Each connect sets the bars up again from the camera.
    connect(MainCameraView, &TVideoCameraDS::previewStarted, this,
            [this] { VideoCtrlTB_InitButtons(); });

    // The scene-control bar: present, without effect.
    if (SceneControl_ToolBar) {
        auto textGlyph = [](const char* text) {
            return paintedGlyph([text](QPainter& p) {
                QFont f = p.font();
                f.setPixelSize(8);
                f.setBold(true);
                p.setFont(f);
                p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QString::fromLatin1(text));
            });
        };
        button(SceneControl_ToolBar, SceneCtrl_AGC_AEC, "SceneCtrl_AGC_AEC", 2, textGlyph("AGC"),
               "Auto Gain and Exposure", true);
        button(SceneControl_ToolBar, SceneCtrl_Gain, "SceneCtrl_Gain", 25, textGlyph("G"), "Gain",
               true);
        button(SceneControl_ToolBar, SceneCtrl_Exposure, "SceneCtrl_Exposure", 48, textGlyph("E"),
               "Exposure", true);
        SceneCtrl_AdjustBar = make<TTntTrackBar>(SceneControl_ToolBar, "SceneCtrl_AdjustBar");
        SceneCtrl_AdjustBar->setGeometry(75, 2, 150, 25);
        SceneCtrl_AdjustBar->setToolTip(QStringLiteral("Adjust"));
    }
}

// The checked state is read before ChangeModeTB_ChangeReset(2) runs. The reset and ChangeModeIndex
// = 2 happen whether the bar is being shown or hidden.
void TMainForm::ChangeModeTB_VideoCtrlClick() {
    const bool on = ChangeModeTB_VideoCtrl->isChecked();
    ChangeModeTB_ChangeReset(2);
    ChangeModeIndex = 2;
    if (on) {
        // One mode bar at a time.
        for (TTntToolButton* other : {ChangeModeTB_Compare, ChangeModeTB_Cross, ChangeModeTB_Draw,
                                      ChangeModeTB_SceneCtrl, ChangeModeTB_DeviceCtrl})
            if (other && other->isChecked()) other->setChecked(false);
        for (TToolBar* bar : {Compare_ToolBar, Cross_ToolBar, DrawRuler_ToolBar,
                              SceneControl_ToolBar, QZ32_DevCtrl_ToolBar})
            if (bar) bar->hide();
        // Leaving draw mode goes with hiding the draw ruler bar.
        if (MainCameraView) MainCameraView->DrawModeOn = false;
        // The bar takes the same ModeBarPlace position the player's media bar uses.
        VideoCtrl_ToolBar->move(ModeBarPlace);
        VideoCtrl_ToolBar->show();
        VideoCtrl_ToolBar->raise();
    } else {
        VideoCtrl_ToolBar->hide();
    }
}

void TMainForm::ChangeModeTB_DeviceCtrlClick() {
    const bool on = ChangeModeTB_DeviceCtrl->isChecked();
    ChangeModeTB_ChangeReset(5);
    ChangeModeIndex = 5;
    if (on) {
        for (TTntToolButton* other : {ChangeModeTB_Compare, ChangeModeTB_Cross,
                                      ChangeModeTB_VideoCtrl, ChangeModeTB_Draw,
                                      ChangeModeTB_SceneCtrl})
            if (other && other->isChecked()) other->setChecked(false);
        for (TToolBar* bar : {Compare_ToolBar, Cross_ToolBar, VideoCtrl_ToolBar, DrawRuler_ToolBar,
                              SceneControl_ToolBar})
            if (bar) bar->hide();
        if (MainCameraView) MainCameraView->DrawModeOn = false;
        // The device bar has its own position, DevCtrlBarPlace, instead of ModeBarPlace.
        QZ32_DevCtrl_ToolBar->move(DevCtrlBarPlace);
        QZ32_DevCtrl_ToolBar->show();
        QZ32_DevCtrl_ToolBar->raise();
    } else {
        QZ32_DevCtrl_ToolBar->hide();
    }
    // The cross/compare overlay is cleared on every click, whether the bar was shown or hidden.
    Globals.CrossCompareOverlay = false;
}

void TMainForm::VideoCtrlTB_InitButtons() {
    TVideoCameraDS* view = MainCameraView;
    // Each property button is enabled only if its set-up succeeds. A camera without an exposure
    // control leaves Exposure disabled. Set-up also writes brightness and contrast back to their
    // defaults on every connect.
    VideoCtrlTB_Brightness->setEnabled(view->VideoProcAmp_tbCom(VideoCtrlTB_BrightnessTKB, 0, 0));
    VideoCtrlTB_Contrast->setEnabled(view->VideoProcAmp_tbCom(VideoCtrlTB_ContrastTKB, 1, 0));
    VideoCtrlTB_Exposure->setEnabled(view->CameraControl_tbCom(VideoCtrlTB_ExposureTKB, 4, 0));
    // The pressed flip button tells the flip the live picture has (the player may have
    // changed it).
    TTntToolButton* byMode[] = {VideoCtrlTB_LeftSelf, VideoCtrlTB_LeftOthers, VideoCtrlTB_RightSelf,
                                VideoCtrlTB_RightOthers};
    // A FlipMode outside 0..3 leaves the flip buttons as they are.
    if (view->FlipMode >= 0 && view->FlipMode <= 3) byMode[view->FlipMode]->setChecked(true);
}

void TMainForm::VideoCtrlTB_LeftSelfClick() {
    MainCameraView->SetFlipMode(0);
    // LeftSelf carries the Mirror glyph and sets mode 0, the same number the player's Mirror
    // button sets. VideoCtrlFlipMode keeps the last mode chosen here.
    VideoCtrlFlipMode = 0;
}

void TMainForm::VideoCtrlTB_LeftOthersClick() {
    MainCameraView->SetFlipMode(1);
    VideoCtrlFlipMode = 1;
}

void TMainForm::VideoCtrlTB_RightSelfClick() {
    MainCameraView->SetFlipMode(2);
    VideoCtrlFlipMode = 2;
}

void TMainForm::VideoCtrlTB_RightOthersClick() {
    MainCameraView->SetFlipMode(3);
    VideoCtrlFlipMode = 3;
}

void TMainForm::VideoCtrlTB_BrightnessClick() {
    // Released: the camera's default again. Pressed: the bar becomes usable.
    if (!VideoCtrlTB_Brightness->isChecked())
        MainCameraView->VideoProcAmp_tbCom(VideoCtrlTB_BrightnessTKB, 0, 0);
}

void TMainForm::VideoCtrlTB_ContrastClick() {
    // As with brightness, releasing the button runs set-up again, which restores the bar and the
    // camera's contrast to the default.
    if (!VideoCtrlTB_Contrast->isChecked())
        MainCameraView->VideoProcAmp_tbCom(VideoCtrlTB_ContrastTKB, 1, 0);
}

void TMainForm::VideoCtrlTB_ExposureClick() {
    // Pressed switches to manual at the exposure the camera has now. Released returns to the
    // default in automatic mode.
    if (VideoCtrlTB_Exposure->isChecked()) {
        // Manual at the exposure the camera has now.
        MainCameraView->CameraControl_Auto(4, 2);
    } else {
        // Bar and camera back to the default, in automatic mode.
        MainCameraView->CameraControl_tbCom(VideoCtrlTB_ExposureTKB, 4, 2);
        // Operation 2 has already written the default in automatic mode, so this call usually
        // finds auto on and only refreshes LastValue and LastFlags. It writes again only if
        // operation 2 left the control in manual.
        MainCameraView->CameraControl_Auto(4, 1);
    }
}

void TMainForm::VideoCtrlTB_BrightnessTKBChange() {
    // Each user move writes the bar's position to the camera manually, with flags 2.
    MainCameraView->VideoProcAmp_tbCom(VideoCtrlTB_BrightnessTKB, 0, 1);
}

void TMainForm::VideoCtrlTB_ContrastTKBChange() {
    MainCameraView->VideoProcAmp_tbCom(VideoCtrlTB_ContrastTKB, 1, 1);
}

void TMainForm::VideoCtrlTB_ExposureTKBChange() {
    MainCameraView->CameraControl_tbCom(VideoCtrlTB_ExposureTKB, 4, 1);
}

void TMainForm::VideoCtrlTB_WhiteBlanceSetClick() {}
