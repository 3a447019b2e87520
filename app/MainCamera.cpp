// The main window's side of the camera: the widgets it hands to the camera, the wiring
// of the camera buttons and menu items, and the window's published camera names, each
// a forward to the camera.
#include <QAction>

#include "app/MainForm.h"
#include "app/Startup.h"
#include "camera/CameraController.h"
#include "camera/SelectFilter.h"
#include "camera/VideoCameraDS.h"
#include "platform/vcl/FitTexts.h"

// Copies the form's widget pointers into the camera controller's widget set. It must run after the
// widgets are built. A widget replaced on the form later is not seen by the camera, and a pointer
// still null now is copied as null.
void TMainForm::ConnectCameraWidgets() {
    CameraWidgets& w = Camera().ui;
    w.MainCameraView = MainCameraView;
    w.Panel1 = Panel1;
    w.ViewImage_RW = ViewImage_RW;
    w.LogoPanel = LogoPanel;
    w.DeviceInfo_Lab = DeviceInfo_Lab;
    w.Connect_Btn = Connect_Btn;
    w.RecordVideo_Btn = RecordVideo_Btn;
    w.PlayVideo_Btn = PlayVideo_Btn;
    w.DevicesMenu = DevicesMenu;
    w.DevicesEnum = DevicesEnum;
    w.SetMJPGPreview = SetMJPGPreview;
    w.ChangeModeTB_Compare = ChangeModeTB_Compare;
    w.ChangeModeTB_Cross = ChangeModeTB_Cross;
    w.ChangeModeTB_VideoCtrl = ChangeModeTB_VideoCtrl;
    w.ChangeModeTB_Draw = ChangeModeTB_Draw;
    w.ChangeModeTB_SceneCtrl = ChangeModeTB_SceneCtrl;
    w.ChangeModeTB_DeviceCtrl = ChangeModeTB_DeviceCtrl;
    w.Compare_ToolBar = Compare_ToolBar;
    w.Cross_ToolBar = Cross_ToolBar;
    w.VideoCtrl_ToolBar = VideoCtrl_ToolBar;
    w.DrawRuler_ToolBar = DrawRuler_ToolBar;
    w.SceneControl_ToolBar = SceneControl_ToolBar;
    w.QZ32_DevCtrl_ToolBar = QZ32_DevCtrl_ToolBar;
    w.MideaPlay_ToolBar = MideaPlay_ToolBar;
    w.CrossTB_Cross = CrossTB_Cross;
    w.CrossTB_Area = CrossTB_Area;
    w.CrossTB_Rect = CrossTB_Rect;
    w.CrossTB_Circle = CrossTB_Circle;
    w.CrossTB_CrossSB = CrossTB_CrossSB;
    w.CrossTB_AreaSB = CrossTB_AreaSB;
    w.CrossTB_RectSB = CrossTB_RectSB;
    w.CrossTB_CircleSB = CrossTB_CircleSB;
    w.CompareTB_AssignWindowsImage = CompareTB_AssignWindowsImage;
    w.CompareTB_AssignFile = CompareTB_AssignFile;
    w.CompareTB_Compare = CompareTB_Compare;
    w.CompareTB_LeftRight = CompareTB_LeftRight;
    w.CompareTB_RightLeft = CompareTB_RightLeft;
    w.CompareTB_TopBottom = CompareTB_TopBottom;
    w.CompareTB_BottomTop = CompareTB_BottomTop;
    w.CompareTB_WinImg_Mode = CompareTB_WinImg_Mode;
    w.CompareTB_CombineNone = CompareTB_CombineNone;
    w.CompareTB_SideRatioSB = CompareTB_SideRatioSB;
    w.CompareTB_TransparentSB = CompareTB_TransparentSB;
    w.MediaPlay_Btn = MediaPlay_Btn;
    w.MediaPause_Btn = MediaPause_Btn;
    w.MediaStop_Btn = MediaStop_Btn;
    w.MediaRewind_Btn = MediaRewind_Btn;
    w.MediaRightOthers_Btn = MediaRightOthers_Btn;
    w.MediaRightSelf_Btn = MediaRightSelf_Btn;
    w.MediaLeftOthers_Btn = MediaLeftOthers_Btn;
    w.MediaLeftSelf_Btn = MediaLeftSelf_Btn;
    w.VideoCtrlTB_RightOthers = VideoCtrlTB_RightOthers;
    w.VideoCtrlTB_RightSelf = VideoCtrlTB_RightSelf;
    w.VideoCtrlTB_LeftSelf = VideoCtrlTB_LeftSelf;
    w.VideoCtrlTB_LeftOthers = VideoCtrlTB_LeftOthers;
    w.VideoCtrlTB_Brightness = VideoCtrlTB_Brightness;
    w.VideoCtrlTB_Contrast = VideoCtrlTB_Contrast;
    w.VideoCtrlTB_Exposure = VideoCtrlTB_Exposure;
    w.VideoCtrlTB_BrightnessTKB = VideoCtrlTB_BrightnessTKB;
    w.VideoCtrlTB_ContrastTKB = VideoCtrlTB_ContrastTKB;
    w.VideoCtrlTB_ExposureTKB = VideoCtrlTB_ExposureTKB;
}

// Three buttons and three menu actions go to the form's handlers, and each handler forwards to the
// camera.
void TMainForm::WireCameraHandlers() {
    connect(Connect_Btn, &QPushButton::clicked, this, [this] { Connect_BtnClick(); });
    connect(CaptureImage_Btn, &QPushButton::clicked, this, [this] { CaptureImage_BtnClick(); });
    connect(RecordVideo_Btn, &QPushButton::clicked, this, [this] { RecordVideo_BtnClick(); });
    connect(VideoFormat, &QAction::triggered, this, [this] { VideoFormatClick(); });
    connect(VideoSource, &QAction::triggered, this, [this] { VideoSourceClick(); });
    connect(VideoCompress, &QAction::triggered, this, [this] { VideoCompressClick(); });
    // The item's check has toggled already when the menu reports the click.
    connect(SetMJPGPreview, &QAction::triggered, camera_.get(),
            [this](bool checked) { Camera().SetMJPGPreviewChecked(checked); });
    // The compressor dialog takes the window's re-labelling at each showing.
    TCompressorFilterDlg::Relabel = [] {
        // Returns false when no main window exists, and true once the compressor texts were
        // applied.
        if (!MainForm) return false;
        MainForm->CompressDlg_InfoSet();
        return true;
    };
    // The camera's own signal wiring runs last, after the relabel hook is in place.
    Camera().WireCameraSignals();
}

void TMainForm::CompressDlg_InfoSet() {
    // The texts are applied only when the compressor dialog exists; the fitting is called in
    // either case.
    if (CompressorFilterDlg) CompressorFilterDlg->applyTexts();
    ravo::vcl::fitTexts(CompressorFilterDlg);
}

// ---- Forwards ----

void TMainForm::InitialGuid() {
    // Hands the camera the start options' virtual-camera pair, in the order (camera, control).
    const auto& options = ravo::app::startOptions();
    Camera().InitialGuid({options.virtualCamera, options.virtualCameraControl});
}
bool TMainForm::ReSerachDevice() {
    return Camera().ReSerachDevice();
}
void TMainForm::SubDevicesClick(QAction* item) {
    Camera().SubDevicesClick(item);
}
void TMainForm::WMDeviceChange() {
    Camera().WMDeviceChange();
}
void TMainForm::Connect_BtnClick() {
    Camera().Connect_BtnClick();
}
void TMainForm::DisconnectCom() {
    Camera().DisconnectCom();
}
void TMainForm::CaptureImage_BtnClick() {
    Camera().CaptureImage_BtnClick();
}
bool TMainForm::GrabStillButtonFrame() {
    return Camera().GrabStillButtonFrame();
}
// The button runs the same routine as RecordVideoCom, so the button and the hot key share one
// path.
void TMainForm::RecordVideo_BtnClick() {
    // While the last clip is still being finished the button waits, and its hot key
    // tells why.
    Camera().RecordVideoCom();
}
void TMainForm::RecordVideoCom() {
    Camera().RecordVideoCom();
}
void TMainForm::VideoFormatClick() {
    Camera().VideoFormatClick();
}
void TMainForm::VideoSourceClick() {
    Camera().VideoSourceClick();
}
void TMainForm::VideoCompressClick() {
    Camera().VideoCompressClick();
}
void TMainForm::SetMJPGPreviewClick() {
    // Unlike the menu connection in WireCameraHandlers, this goes to the click handler without the
    // checked state.
    Camera().SetMJPGPreviewClick();
}
void TMainForm::PlayVideo_BtnClick() {
    Camera().PlayVideo_BtnClick();
}
void TMainForm::CompareTB_StripClick(int mode) {
    // The strip mode is passed through unchanged.
    Camera().CompareTB_StripClick(mode);
}
void TMainForm::CompareTB_SideRatioSBChange() {
    Camera().CompareTB_SideRatioSBChange();
}
void TMainForm::SettingCrossTB_Range() {
    Camera().SettingCrossTB_Range();
}
