// TVideoCameraDS: the camera view. It owns the capture graph of the chosen
// camera, shows the live picture, grabs stills, records clips, and carries the
// measuring layers drawn over the picture.
//
// The graph is a ravo::media::CapturePipeline; the view paints the pipeline's
// newest frame itself (the windowless renderer): scaled to the whole panel
// (aspect not kept), turned by the flip of FlipMode, with the colour-keyed overlay
// bitmap drawn over it.
//
// Coordinate spaces: picture pixels are those of the capture format
// (ImageWidth x ImageHeight); view pixels are the panel's. The picture fills the
// panel, so a view point (vx, vy) shows picture point (vx * W / w, vy * H / h)
// before the flip is undone.
//
// A connect binds to the device path chosen by SetDeviceIndex, never to the slot
// number alone: a camera that left the list (or a list that was re-ordered by a
// re-plug) can never make the view open another camera.
#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/core/Globalvar.h"
#include "core/BlockAverage.h"
#include "core/Image24.h"
#include "core/JpegFile.h"
#include "platform/media/MediaTypes.h"
#include "platform/media/PreviewLayer.h"
#include "platform/vcl/Components.h"

namespace ravo::media {
class CapturePipeline;
class ClipReader;
class PlayerPipeline;
}  // namespace ravo::media
class QMenu;
class TVideoCameraDS;

// Program-wide picture sizes written by the camera view (measuring and layout code read them).
extern Owned<TVideoCameraDS, std::int32_t> ImageWidth, ImageHeight;  // picture under the overlay
extern Owned<TVideoCameraDS, std::int32_t> VideoWidth, VideoHeight;  // current capture format
extern std::int32_t LiveImageWidth, LiveImageHeight;    // capture size a frozen still returns to
extern std::int32_t GraphStartWidth, GraphStartHeight;  // picture size at the last graph start
extern std::int32_t PrevPanelWidth, PrevPanelHeight;    // panel size before the last resize
extern bool CaptureSizeChanged;                         // a graph restart changed the capture width
// Where a snapshot comes from: 0 the grabbed frame with the software flip, 1 the
// renderer's picture.
extern std::int32_t SnapShotSource;

class TVideoCameraDS : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxDevices = 16;

    explicit TVideoCameraDS(QWidget* parent = nullptr);
    ~TVideoCameraDS() override;

    // ---- Fields ----
    QWidget* OwnerHandle = nullptr;  // parent of the dialogs
    bool HasDevice = false;          // the last match pass found a supported device
    bool Connected = false;          // the preview graph was built and runs
    bool CaptureOrPlayer = false;    // recording or playing: snapshots come from the renderer
    bool PreviewRunning = true;      // a camera graph runs; gates the still button
    bool PlayerAtEnd = false;
    bool CompressorInGraph = false;    // a recording compressor is in the graph
    bool VMR9Available = false;        // the renderer's elements exist (last graph build)
    std::int32_t DeviceIndex = 0;      // slot of the device the next connect uses
    std::int32_t CompressorIndex = 0;  // 0 none, n the (n-1)-th compressor
    ravo::media::CapturePipeline* FilterGraph = nullptr;  // the one graph of the view
    TImage* StillImage = nullptr;  // frozen frame or loaded still; hidden when live
    TImage* DrawImage = nullptr;   // drawing layer (measuring)
    TImage* ScaleImage = nullptr;  // ruler layer (measuring)
    TTntTrackBar* dsPlayerSeekBar = nullptr;
    QSlider* dsLensPositionBar = nullptr;
    std::array<QString, MaxDevices> VidString;  // "vid_eb1a"
    std::array<QString, MaxDevices> PidString;  // "pid_5061"
    std::array<QString, MaxDevices> DeviceName;
    std::array<std::int32_t, MaxDevices> DeviceIndexTable{};  // slot k: k when supported, -1
    std::int32_t DeviceCount = 0;
    std::array<QString, MaxDevices> DevicePathList;  // "DevicePath" of each listed device
    QString PlayerFileName;
    std::int32_t IdPairCount = 2;
    std::int32_t JpegQuality = 90;
    float OverlayAlpha = 1.0f;
    std::int32_t FlipMode = 3;        // VideoFlipMode: 0 mirror, 1 turned, 2 upside down, 3 normal
    bool MJPGPreviewDefault = false;  // open as MJPG 1600 x 1200 instead of 640 x 480
    bool WindowMoveEnable = false;
    QRect WindowMoveRange;  // minimum left, minimum top, maximum left, maximum top
    bool DrawModeOn = false;
    std::uint8_t DrawStyle = 1;
    std::uint8_t GraphKind = 0;  // 0 preview, 1 recording, 2 player
    bool WideVideo = false;      // the capture format is 16:9
    QString DevicePath;          // the device the next connect opens (set with DeviceIndex)

    // ---- Construction and owner ----
    void Initial();
    void SetHandle(QWidget* owner) { OwnerHandle = owner; }
    void SetPidVidToString(int pair, std::uint16_t vendorId, std::uint16_t productId);

    // ---- Devices ----
    // Lists the video-input devices and runs the match pass of every supported pair.
    bool SearchDevice();
    bool dsGetDevicePath(std::int32_t& count);
    bool GetAssingVidPidEnumNoSN(int pair);
    void GetDeviceIndexName(std::array<QString, MaxDevices>& names,
                            std::array<std::int32_t, MaxDevices>& slotTable) const;
    // Chooses slot index for the next connect and binds it to that slot's device path.
    void SetDeviceIndex(int index);

    // ---- Preview graph ----
    bool CheckVMR_Functuon();
    bool DeviceConnect();
    void DeviceDisConnect();
    bool StopPreview();
    bool BuildPreviewGraph();
    bool InitCapFilters();
    bool StartPreview();
    bool StopGraph();
    bool BuilderGraph();
    bool StartGraph();
    bool CheckFilterGraphIsPlay();
    bool GetResolution();
    // The picture under the overlay (ImageWidth x ImageHeight) becomes width x height: a
    // still shown in place of the live picture, or the live capture size again.
    void SetPictureSize(int width, int height);
    bool SetFlipMode(int mode);
    bool VMR9RepaintVideoAtWindowless();
    // The capture format dialog; a format chosen with OK restarts the graph in it.
    // beforeRestart runs between the choice and the restart (the owner finishes a
    // running recording there).
    bool VideoFormatDlg(const std::function<void()>& beforeRestart = {});
    bool VideoSourceDlg();
    // A modal dialog's answer is acted on only while the connection it was asked under
    // still runs: each connect starts a new connection number, every disconnect ends it.
    std::uint64_t ConnectionNumber() const { return connection_; }
    // The connection numbered connection still previews its camera, which is still there.
    bool StillConnected(std::uint64_t connection) const;
    // Why a dialog's answer was given up: the camera went away while it was open.
    static QString CameraGoneText();
    void ResizeVideoWindow(int width, int height);
    void dsSetWindowMoveEnable(bool enable) { WindowMoveEnable = enable; }
    void dsSetWindowMoveRange(const QRect& range) { WindowMoveRange = range; }
    void SetPreviewDefalutState(char selector, bool value);
    bool GetPreviewDefalutState(char selector) const;
    void ReleaseFilters() {}
    void DeleteTSysDevEnum();

    // ---- Overlay bitmap (the renderer's colour-keyed mixer bitmap) ----
    // Lays bitmap over the whole picture: pixels of keyColour are transparent, the rest
    // is blended with alpha. The key is applied once here, not at every paint.
    void SetOverlayBitmap(const QImage& bitmap, QRgb keyColour = 0xFFFFFFFF, float alpha = 1.0f);
    void SetOverlayAlpha(float alpha);
    void ClearOverlayBitmap();
    bool HasOverlayBitmap() const { return !overlay_.isNull(); }

    // ---- Overlay tools: cross-hair figures and the compare reference (OverlayBitmap.cpp) ----
    QImage dsVMRBitmap;                      // the mixer bitmap as last laid (RGB32)
    std::uint32_t dsVMRColorKey = 0xFFFFFF;  // its colour key, 0x00BBGGRR
    void VMRBitmap_Init();   // an empty bitmap of the panel's size in OverlayKeyColor
    void VMRBitmap_Clear();  // empty and laid with alpha 1: nothing is seen
    void VMRBitmap_Cross(int size, int style);
    void VMRBitmap_Area(int size, int style);
    void VMRBitmap_Rectangle(int size, int style, int shape);  // shape 0 square, 1 4:3
    void VMRBitmap_Circle(int size, int style);
    void VMRBitmap_Transparent(float alpha);
    // The reference picture (".BMP" or ".JPG"): mode 0 blended whole, 1-4 a strip at the
    // left, right, top or bottom edge.
    void VMRBitmap_LoadAssignImage(const QString& path, int mode);

    // ---- Stills and recording ----
    bool GetCanSnapShot() const { return VMR9Available; }
    // The current frame into bitmap: source 1, or while recording or playing, the
    // renderer's picture (with source 1 also the overlay laid over it); otherwise the
    // grabbed frame with the software flip of FlipMode (the same picture as shown).
    bool VideoSnapShot(ravo::Image24& bitmap, int source);
    // The same, and the still's JPEG at quality into jpeg, encoded while the camera's frame
    // is decoded. Where the still is not a camera frame as it is (an overlay laid over it,
    // recording or playing), jpeg stays without bytes and the still alone is taken into
    // bitmap. shown, when given, gets the camera frame's still instead of bitmap, decoded
    // straight into a pixmap's picture (RGB32); bitmap is then left empty. reduced, when
    // given with a factor of 2 to 8, gets the still averaged over blocks of that factor,
    // made from the same rows (left empty where jpeg has no bytes).
    bool VideoSnapShot(ravo::Image24& bitmap, int source, int quality, ravo::EncodedJpeg& jpeg,
                       QImage* shown = nullptr, ravo::ReducedPicture* reduced = nullptr);
    bool GetStreamImage(ravo::Image24& bitmap);
    // Lays the overlay bitmap over a picture of the view as the view shows it (the
    // renderer's picture with its mixer bitmap: blend, strip or figures).
    bool ComposeOverlay(ravo::Image24& bitmap) const;
    // The frame kept at the camera's last still-button press, as the camera gave it.
    bool GetStillButtonImage(ravo::Image24& bitmap);
    // Lets go of the memory kept for the next still's picture that nothing else holds
    // (kept only while stills follow each other).
    void DropSpareShownBuffers();
    // The same frame with its JPEG, shown picture and reduced copy, made as VideoSnapShot
    // makes them for the current frame.
    bool GetStillButtonImage(ravo::Image24& bitmap, int quality, ravo::EncodedJpeg& jpeg,
                             QImage* shown = nullptr, ravo::ReducedPicture* reduced = nullptr);
    // replaceExisting: the user chose to replace the file at path (otherwise a path that
    // names a file fails). askSettings: the user's own start, which first offers the
    // chosen compressor's settings; an automatic start (auto save, a timed clip) records
    // with them as they are.
    bool VideoCaptureAvi(const QString& path, bool replaceExisting = false,
                         bool askSettings = false);
    // Why the last VideoCaptureAvi failed, in the user's language (empty: no reason known).
    QString RecordFailureText;
    // Stops the recording, whoever asks for it, without holding the window: a clip whose
    // compressor is still behind the camera goes on being finished while the program goes
    // on (ClipFinishing), every frame given to the compressor kept, and recordingEnded
    // tells when it is complete.
    bool VideoCaptureAviStop();
    bool ClipFinishing() const;
    // The number of the recording running now (0 when none); recordingEnded names the
    // recording it is the end of by this number.
    quint64 RecordingNumber() const { return recording_; }
    // How far a clip being finished has come: frames through its compressor, of those
    // recorded. False when no clip is being finished here.
    bool ClipFinishingFrames(std::uint64_t& encoded, std::uint64_t& recorded) const;
    bool FindCompressFilters();
    void SetCompressorIndex(int index) { CompressorIndex = index; }
    void SetCompressionQ(int quality);
    // Write a still; false (and the fixed log line) when the file was not written.
    bool SaveBmpFile(const QString& path, const ravo::Image24& bitmap);
    bool SaveJpgFile(const QString& path, const ravo::Image24& bitmap);
    bool SaveBmpFile(const QString& path, const QImage& bitmap);
    bool SaveJpgFile(const QString& path, const QImage& bitmap);
    // Frame n of a video file (a number past the end gives the last frame).
    bool GetAviFrame(const QString& path, ravo::Image24& bitmap, std::uint32_t n);
    // Deletes one file, to the trash with recycle; false when it stays.
    bool DeleteFileA(const QString& path, bool recycle);

    // ==== AVI player (camera/Player.cpp) ====
    // The view plays a video file instead of the camera: the same picture area, the
    // flip of FlipMode, the pop-up menu PopupVideo and the position bar dsPlayerSeekBar.
    bool OpenPlayer(const QString& path);
    // true when the camera is still connected afterwards.
    bool ClosePlayer();
    bool VideoPlay();
    bool VideoPause();
    bool VideoStop();
    bool ReVideoPlay();
    bool GetPlayerEndState() const { return PlayerAtEnd; }
    void FilterGraphGraphComplete();  // the end of the file
    void PopupVideoPlayClick();
    void PopupVideoPauseClick();
    void PopupVideoStopClick();
    void PopupVideoRePlayClick();
    void PopupVideoExitClick();
    // Shows the still layer flipped by FlipMode again (after a flip while it is shown).
    void RefreshPlayerStill();
    bool PlayerOpen = false;    // a file is rendered in the graph
    bool PlayerRepeat = false;  // restart the file at its end
    ravo::media::PlayerPipeline* Player = nullptr;
    // Reads the frame a stopped file shows off the UI thread.
    ravo::media::ClipReader* StopFrames = nullptr;
    QMenu* PopupVideo = nullptr;
    TTntMenuItem *PopupVideoPlay = nullptr, *PopupVideoPause = nullptr, *PopupVideoStop = nullptr,
                 *PopupVideoRePlay = nullptr, *PopupVideoExit = nullptr, *PopupVideoDash1 = nullptr;
    // ==== end of AVI player ====

    // ==== Camera properties (camera/CameraProperties.cpp) ====
    // Property numbers: picture amplifier 0 brightness, 1 contrast; camera control 4
    // exposure. Operations: 0 set up the bar from the camera (range, default), 1 the
    // bar's position as manual value, 2 back to the default in automatic mode, 3 value
    // as manual value. Flags: 1 automatic, 2 manual. False when not Connected.
    bool VideoProcAmp_tbCom(QSlider* bar, int property, int operation, int value = 0);
    bool CameraControl_tbCom(QSlider* bar, int property, int operation, int value = 0);
    bool CameraControl_Auto(int property, int mode);
    // The last range and value readings, per property.
    struct PropertyRange {
        int minimum = 0, maximum = 0, step = 0, defaultValue = 0, capsFlags = 0;
        bool valid = false;
    };
    PropertyRange LastRange(bool cameraControl, int property) const;
    int LastValue = 0, LastFlags = 0;
    // ==== end of camera properties ====

signals:
    // ==== AVI player ====
    // The player's commands changed which media-bar buttons apply.
    void playerButtonsChanged(bool play, bool pause, bool stop);
    // A stop releases the repeat button (the repeat setting itself stays).
    void playerRepeatButtonReleased();
    // The pop-up menu's Exit: the owner leaves the player.
    void playerExitRequested();
    // The preview graph of a connect runs (the owner sets up the property bars).
    void previewStarted();
    // ==== end of AVI player ====
    // The picture stopped for good (camera unplugged or a streaming error); the owner
    // disconnects. A recording running then has been finalised already.
    void videoLost(const QString& message);
    // The recording numbered clip ended: the current one without being asked to (write
    // error, camera lost), or a clip left being finished by an earlier stop, which never
    // ends the recording that runs now.
    void recordingEnded(quint64 clip, bool ok, const QString& path, const QString& error);
    // The camera's still button was pressed while previewing.
    void stillButtonPressed();
    // A restart of the preview graph changed the capture width (ImageWidth is the new one).
    void captureSizeChanged();
    // The connection ended (disconnect, unplug, or a restart that no format survived).
    void connectionEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;  // player: keeps the position bar at the bottom

private:
    // Paints a new frame of the camera or of the played file at once.
    void showNewFrame();
    bool openPipeline(const std::optional<ravo::media::VideoFormat>& format, bool restart);
    void takeCaptureSize();
    // The memory of the last two stills' pixmap pictures: a capture writes into one that
    // nothing holds any more (the still view shows a newer one) rather than into fresh
    // pages, which the system would first have to map and clear.
    QImage TakeShownBuffer(int width, int height);
    // The camera frame (the latest with the view's flip, or the one kept at the still
    // button's press as it is) decoded and encoded band by band, as VideoSnapShot says.
    bool GrabEncoded(bool stillButton, ravo::Image24& bitmap, int quality, ravo::EncodedJpeg& jpeg,
                     QImage* shown, ravo::ReducedPicture* reduced);
    void KeepShownBuffer(const QImage& picture);
    std::array<QImage, 2> ShownBuffers;

    QImage overlay_;  // ARGB32 premultiplied, key colour already transparent
    // Bands of rows that hold every pixel of overlay_ that is not transparent.
    std::vector<QRect> overlayShape_;
    std::uint64_t overlayVersion_ = 0;  // counts the overlays laid
    // The flip and the overlay as one layer of the view's size, made when one of them
    // changes and handed to the graph, which composes each frame it decodes at the view's
    // size with it; the view then paints that one opaque picture.
    std::shared_ptr<const ravo::media::PreviewLayer> layer_;
    struct LayerKey {
        QSize size;
        int flip = 3;
        float alpha = 1.0f;
        std::uint64_t overlay = 0;
        bool operator==(const LayerKey&) const = default;
    } layerKey_;
    void updateLayer();
    QImage shown_;  // a frame turned or scaled here, with the overlay, as it is shown
    std::optional<ravo::media::VideoFormat> restartFormat_;
    bool CapturePrepared = false;
    bool CompressorChosen = false;
    std::int32_t CompressorEnumIndex = -1;
    bool stoppingRecording_ = false;
    quint64 recording_ = 0;  // number of the recording running now, 0 when none
    std::uint64_t connection_ = 0;
    void endConnection();
    // The user-language reason of a refused compressor; a refused setting is forgotten,
    // so the encoder's default applies from the next recording on.
    QString compressorFailureText(const QString& element);

    // ==== AVI player and camera properties ====
    void CreatePlayerMenu();
    void setPlayerItems(bool play, bool pause, bool stop);
    void showPlayerStill(const ravo::Image24& picture);  // unflipped; shown with FlipMode
    void updateSeekBar();
    ravo::Image24 playerStill_;
    // Counts what the still layer was asked to show; a stop frame read for an earlier
    // request than the last is not shown.
    std::uint64_t playerStillRequests_ = 0;
    void forgetStopFrame();
    bool drawImageWasShown_ = false;
    std::int64_t playerStopPosition_ = 0, playerCurrentPosition_ = 0;
    bool propertyCom(bool cameraControl, QSlider* bar, int property, int operation, int value);
    bool setProperty(bool cameraControl, int property, int value, int flags);
    PropertyRange ranges_[2][10];
    // ==== end ====
};

// The flip last chosen on the video-control tool bar (VideoFlipMode coding, 3 at start);
// the calibration window applies it to its own view.
extern std::int32_t VideoCtrlFlipMode;
