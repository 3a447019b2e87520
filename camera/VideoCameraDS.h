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
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <optional>

#include "core/Image24.h"
#include "platform/media/MediaTypes.h"
#include "platform/vcl/Components.h"

namespace ravo::media {
class CapturePipeline;
}

// Program-wide picture sizes written by the camera view (measuring and layout code read them).
extern std::int32_t ImageWidth, ImageHeight;            // picture under the overlay
extern std::int32_t VideoWidth, VideoHeight;            // current capture format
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
    bool SetFlipMode(int mode);
    bool VMR9RepaintVideoAtWindowless();
    bool VideoFormatDlg();
    bool VideoSourceDlg();
    void ResizeVideoWindow(int width, int height);
    void dsSetWindowMoveEnable(bool enable) { WindowMoveEnable = enable; }
    void dsSetWindowMoveRange(const QRect& range) { WindowMoveRange = range; }
    void SetPreviewDefalutState(char selector, bool value);
    bool GetPreviewDefalutState(char selector) const;
    void ReleaseFilters() {}
    void DeleteTSysDevEnum();
    void ClosePlayer();
    void EnumMonitorDevices();

    // ---- Overlay bitmap (the renderer's colour-keyed mixer bitmap) ----
    // Lays bitmap over the whole picture: pixels of keyColour are transparent, the rest
    // is blended with alpha. The key is applied once here, not at every paint.
    void SetOverlayBitmap(const QImage& bitmap, QRgb keyColour = 0xFFFFFFFF, float alpha = 1.0f);
    void SetOverlayAlpha(float alpha);
    void ClearOverlayBitmap();
    bool HasOverlayBitmap() const { return !overlay_.isNull(); }

    // ---- Stills and recording ----
    bool GetCanSnapShot() const { return VMR9Available; }
    // The current frame into bitmap: source 1, or while recording or playing, the
    // renderer's picture; otherwise the grabbed frame with the software flip of FlipMode
    // (the same picture as shown).
    bool VideoSnapShot(ravo::Image24& bitmap, int source);
    bool GetStreamImage(ravo::Image24& bitmap);
    // The frame kept at the camera's last still-button press, as the camera gave it.
    bool GetStillButtonImage(ravo::Image24& bitmap);
    bool VideoCaptureAvi(const QString& path);
    bool VideoCaptureAviStop();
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

signals:
    // The picture stopped for good (camera unplugged or a streaming error); the owner
    // disconnects. A recording running then has been finalised already.
    void videoLost(const QString& message);
    // A recording ended without being asked to (write error, camera lost).
    void recordingEnded(bool ok, const QString& path, const QString& error);
    // The camera's still button was pressed while previewing.
    void stillButtonPressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool openPipeline(const std::optional<ravo::media::VideoFormat>& format, bool restart);
    void takeCaptureSize();

    QImage overlay_;  // ARGB32, key colour already transparent
    std::optional<ravo::media::VideoFormat> restartFormat_;
    bool CapturePrepared = false;
    bool CompressorChosen = false;
    std::int32_t CompressorEnumIndex = -1;
    bool stoppingRecording_ = false;
};
