// CameraController: the camera subsystem behind the main window. It owns the connection
// to the camera (device search, the Devices menu, connect and disconnect), the preview,
// snapshots into the still view, AVI recording, the compressor choice, the AVI player,
// the overlay tools (cross-hair and compare), video control and scene control, and the
// program-wide camera values (connected, device present, recording, playing, wide video,
// overlay shown, compare reference ready).
//
// It draws on the widgets named in CameraWidgets (the window builds them) and reaches
// the rest of the program only through the seams in CameraCollaborators (camera/CameraSeams.h).
#pragma once

class QTimer;

#include <QObject>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "camera/CameraSeams.h"
#include "core/BlockAverage.h"
#include "core/Image24.h"
#include "core/JpegFile.h"

class QAction;
class QMenu;
class QThread;
class QWidget;
class TVideoCameraDS;
class TPanel;
class TImage;
class TTntLabel;
class TTntBitBtn;
class TTntToolButton;
class TTntTrackBar;
class TTntMenuItem;
class TToolBar;
namespace ravo::devices {
class DeviceMonitor;
}

// The widgets the camera draws on or updates. The window fills them once its tool bars
// are built; the controller never creates or deletes them.
struct CameraWidgets {
    TVideoCameraDS* MainCameraView = nullptr;
    TPanel* Panel1 = nullptr;        // still view
    TImage* ViewImage_RW = nullptr;  // the still image
    TPanel* LogoPanel = nullptr;     // covers the camera view while nothing is shown
    TTntLabel* DeviceInfo_Lab = nullptr;
    TTntBitBtn *Connect_Btn = nullptr, *RecordVideo_Btn = nullptr, *PlayVideo_Btn = nullptr;
    QMenu* DevicesMenu = nullptr;
    TTntMenuItem *DevicesEnum = nullptr, *SetMJPGPreview = nullptr;
    // The mode bar and the mode tool bars.
    TTntToolButton *ChangeModeTB_Compare = nullptr, *ChangeModeTB_Cross = nullptr,
                   *ChangeModeTB_VideoCtrl = nullptr, *ChangeModeTB_Draw = nullptr,
                   *ChangeModeTB_SceneCtrl = nullptr, *ChangeModeTB_DeviceCtrl = nullptr;
    TToolBar *Compare_ToolBar = nullptr, *Cross_ToolBar = nullptr, *VideoCtrl_ToolBar = nullptr,
             *DrawRuler_ToolBar = nullptr, *SceneControl_ToolBar = nullptr,
             *QZ32_DevCtrl_ToolBar = nullptr, *MideaPlay_ToolBar = nullptr;
    // Cross-hair bar.
    TTntToolButton *CrossTB_Cross = nullptr, *CrossTB_Area = nullptr, *CrossTB_Rect = nullptr,
                   *CrossTB_Circle = nullptr;
    TTntTrackBar *CrossTB_CrossSB = nullptr, *CrossTB_AreaSB = nullptr, *CrossTB_RectSB = nullptr,
                 *CrossTB_CircleSB = nullptr;
    // Compare bar.
    TTntToolButton *CompareTB_AssignWindowsImage = nullptr, *CompareTB_AssignFile = nullptr,
                   *CompareTB_Compare = nullptr, *CompareTB_LeftRight = nullptr,
                   *CompareTB_RightLeft = nullptr, *CompareTB_TopBottom = nullptr,
                   *CompareTB_BottomTop = nullptr, *CompareTB_WinImg_Mode = nullptr,
                   *CompareTB_CombineNone = nullptr;
    TTntTrackBar *CompareTB_SideRatioSB = nullptr, *CompareTB_TransparentSB = nullptr;
    // Media bar.
    TTntToolButton *MediaPlay_Btn = nullptr, *MediaPause_Btn = nullptr, *MediaStop_Btn = nullptr,
                   *MediaRewind_Btn = nullptr, *MediaRightOthers_Btn = nullptr,
                   *MediaRightSelf_Btn = nullptr, *MediaLeftOthers_Btn = nullptr,
                   *MediaLeftSelf_Btn = nullptr;
    // Video-control bar.
    TTntToolButton *VideoCtrlTB_RightOthers = nullptr, *VideoCtrlTB_RightSelf = nullptr,
                   *VideoCtrlTB_LeftSelf = nullptr, *VideoCtrlTB_LeftOthers = nullptr,
                   *VideoCtrlTB_Brightness = nullptr, *VideoCtrlTB_Contrast = nullptr,
                   *VideoCtrlTB_Exposure = nullptr;
    TTntTrackBar *VideoCtrlTB_BrightnessTKB = nullptr, *VideoCtrlTB_ContrastTKB = nullptr,
                 *VideoCtrlTB_ExposureTKB = nullptr;
};

class CameraController : public QObject {
    Q_OBJECT
public:
    CameraController(const CameraCollaborators& seams, QObject* parent = nullptr);
    ~CameraController() override;

    CameraWidgets ui;

    // ---- Program-wide values written for other subsystems ----
    static void ClearCrossCompareOverlay();
    static void NoteWideVideo(bool wide);  // the camera view's capture format
    static void ForgetCompareReference();

    // ---- Devices and connection (camera/CameraConnection.cpp) ----
    void WireCameraSignals();  // the camera view's notices
    // The virtual camera asked for at start: its head model ("QZ32", "QZ31", "none" or empty
    // for the default) and the named pipe that plugs, unplugs and presses its still button
    // from outside. Given by whoever starts the program; empty when none was asked for.
    struct VirtualCameraStart {
        std::optional<QString> model;
        std::optional<QString> control;
    };
    void InitialGuid(const VirtualCameraStart& start = {});
    bool ReSerachDevice();
    void NewMenuItem();
    void SubDevicesClick(QAction* item);
    void WMDeviceChange();
    // At start: looks for the supported cameras and notes whether one is there.
    void FindDevices();
    // The calibration window's own view: while that window is at work, the camera connected
    // is its view's. The search and the connection through it are noted as the main view's
    // are; the window's close ends that connection.
    bool SearchDevicesFor(TVideoCameraDS& view);
    bool ConnectView(TVideoCameraDS& view);
    void ViewClosed();
    void Connect_BtnClick();
    void DisconnectCom();

    // ---- Snapshots, recording, the Setting menu's video items (camera/CameraCapture.cpp) ----
    // The capture button and Space: a still, once the still's question let it be replaced.
    void CaptureImage_BtnClick();
    // The camera's still button: the frame it took, once the still's question let it be
    // replaced.
    void StillButtonCapture();
    void SnapShotCom(bool alreadyGrabbed);
    bool GrabStillButtonFrame();
    void CaptureImageCom();
    // The camera's frame onto the still view, ready for CaptureImageCom: the capture
    // button's (the latest frame with the view's flip) or the still button's (the frame
    // of its press as the camera gave it). False when there is none.
    bool GrabCameraStill(bool stillButton);
    // The same frame grabbed into GrabbedStill (and, saved as JPEG as it is, its file's bytes
    // and thumbnail, the pixmap's picture in shown) without showing it.
    bool GrabCameraFrame(bool stillButton, QImage& shown);
    // The Record button's command: the user's own clip (the save dialog unless saving is
    // automatic), or the end of the clip being recorded.
    void RecordVideoCom();
    // scheduled: a clip of a running timed capture, named automatically in the schedule's
    // folder without a dialog; its failure is told once per run. True when it records.
    bool StartRecordVideo(bool scheduled = false);
    // A recording runs, or the user's start of one is under way (its dialogs are open).
    bool RecordingOrStarting() const;
    // The clip being recorded now; empty when none is.
    QString RecordingClip() const;
    // Every stop of a recording (the user's, a disconnect, an unplug, a close, a format
    // change, the timed schedule's, the player's, a termination): the window is not held
    // for a compressor that is behind the camera, and the clip keeps every frame recorded.
    void StopRecordVideo();
    // Told of an automatic clip name between its choice and the making of its file, with
    // the path chosen; the recording goes on when it returns. Empty (the default) for none.
    static void setClipNameWatcher(std::function<void(const QString&)> hook);
    // The last clip is still being finished (Record stays unavailable until it is).
    bool ClipFinishing() const;
    // Why Record waits, with how far the clip being finished has come; empty when it
    // does not wait.
    QString RecordWaitText() const;
    // Record's hint says why it waits while a clip is being finished, and is its own
    // again once the clip is complete (run at idle time with the window's update).
    void ShowRecordWait();
    void VideoFormatClick();
    void VideoSourceClick();
    void VideoCompressClick();
    void SetMJPGPreviewClick();
    void SetMJPGPreviewChecked(bool checked);  // the item's click, its check toggled already

    // ---- Player (camera/CameraPlayer.cpp) ----
    void PlayVideo_BtnClick();
    void PlayerVideoCom(const QString& path);
    void ExitMediaPlayer();
    void MediaPlay_BtnClick();
    void MediaPause_BtnClick();
    void MediaStop_BtnClick();
    void MediaRewind_BtnClick();
    void MediaFlipClick(int mode);  // 3 normal, 2 upside down, 1 rotated, 0 mirrored
    void PlayerButtonsChanged(bool play, bool pause, bool stop);
    void PlayerRepeatReleased();

    // ---- Overlay tools and the mode bar (camera/CameraOverlay.cpp, camera/CameraModes.cpp) ----
    void CrossTB_Command();
    void CrossTB_FigureClick(TTntToolButton* button);
    void CrossTB_SizeChange(TTntTrackBar* bar);
    void CrossTB_LineColorClick();
    void CrossTB_ClearClick();
    void SettingCrossTB_Range();
    void CompareTB_CompareClick();
    void CompareTB_StripClick(int mode);
    void CompareTB_SideRatioSBChange();
    void CompareTB_WinImg_ModeClick();
    void CompareTB_TransparentSBChange();
    void CompareTB_ClearMode();
    void CompareTB_AssignWindowsImageClick();
    void CompareTB_AssignFileClick();
    void CompareTB_knockoutColorClick();
    void CompareTB_CombineNoneClick();
    void ChangeModeTB_ChangeReset(int nextIndex = -1);
    void ChangeModeTB_CompareClick();
    void ChangeModeTB_CrossClick();
    void ChangeModeTB_SceneCtrlClick();

    // ---- Video control (camera/CameraVideoCtrl.cpp) ----
    void ChangeModeTB_VideoCtrlClick();
    void ChangeModeTB_DeviceCtrlClick();
    void VideoCtrlTB_InitButtons();
    void VideoCtrlTB_FlipClick(int mode);  // 0 LeftSelf, 1 LeftOthers, 2 RightSelf, 3 RightOthers
    void VideoCtrlTB_BrightnessClick();
    void VideoCtrlTB_ContrastClick();
    void VideoCtrlTB_ExposureClick();
    void VideoCtrlTB_BrightnessTKBChange();
    void VideoCtrlTB_ContrastTKBChange();
    void VideoCtrlTB_ExposureTKBChange();

    // ---- State ----
    // The frame a snapshot just put on the still, handed from the grab to CaptureImageCom
    // so the automatic save writes it directly; empty at any other time.
    ravo::Image24 GrabbedStill;
    // Its JPEG, when the grab encoded it at once (no bytes otherwise).
    ravo::EncodedJpeg GrabbedStillJpeg;
    // And its copy reduced for the list's thumbnail, made from the same rows.
    ravo::ReducedPicture GrabbedStillThumbnail;
    // The grab put the frame on the still's pixmap alone (GrabbedStill stays empty).
    bool GrabbedStillShown = false;
    ravo::devices::DeviceMonitor* DeviceNotify = nullptr;  // USB arrival and removal notices
    QString SaveDialog1FileName;                           // file of the last recording
    // The number of the recording running now (0 when none): the end of any other clip
    // never stops it.
    quint64 RecordingClipNumber = 0;
    bool RecordWaitShown = false;  // Record's hint says why it waits
    bool DeviceCtrlNoticeShown = false;  // "device control not available" told this session
    std::uint8_t ChangeModeIndex = 0;    // 0 compare, 1 cross, 2 video, 3 draw, 4 scene, 5 device
    bool CompareAssignFromFile = false;
    // The compare reference, not the cross-hair figures, was the last overlay laid by a
    // mode change; a view-size change then keeps it (it is scaled with the view).
    bool CompareOnOverlay = false;

    // True while the chosen compressor is being tried at the camera's size off the window.
    bool CompressorCheckRunning() const { return compressorCheck_ != nullptr; }

private:
    // Once captures or a clip's end have passed megabytes through the heap and the program
    // has been quiet for a moment, the still's spare memory and the heap's free pages go
    // back to the system; each call puts that off again, so a run of captures keeps its
    // buffers and pays for one trim after its last capture.
    void giveMemoryBackWhenQuiet();
    QTimer* memoryBack_ = nullptr;
    // Tries the chosen compressor at the connected camera's size off the window, so an
    // automatic recording (auto save, timed capture) does not wait for that try at its start.
    void warmCompressorCheck();
    QThread* compressorCheck_ = nullptr;
    bool recordStarting_ = false;  // StartRecordVideo is under way (its dialogs may be open)
    void showSourcePressed();
    void releaseModeButtons();
    void releaseSource(TTntToolButton* source);
    void useReference(const QString& path);
    void showMode(TTntToolButton* pressed, TToolBar* bar);

    CameraCollaborators seams_;
};
