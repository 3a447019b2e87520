#include "camera/VideoCameraDS.h"

#include "camera/ViewLayer.h"

#include <QPainter>
#include <QSlider>

#include "camera/CameraController.h"
#include "camera/CompressorConfigDlg.h"
#include "camera/FormatDialog.h"
#include "camera/PropertyDialog.h"
#include "common/LanguageFile.h"
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "core/BlockAverage.h"
#include "core/BmpFile.h"
#include "core/JpegFile.h"
#include "core/Log.h"
#include "core/PixelRows.h"
#include "platform/media/Devices.h"
#include "platform/media/Media.h"
#include "platform/media/PlayerPipeline.h"
#include "platform/system/Shell.h"

using ravo::Image24;
using ravo::media::CapturePipeline;
using ravo::media::MediaError;
using ravo::media::VideoFormat;

Owned<TVideoCameraDS, std::int32_t> ImageWidth{0}, ImageHeight{0};
Owned<TVideoCameraDS, std::int32_t> VideoWidth{0}, VideoHeight{0};
std::int32_t LiveImageWidth = 0, LiveImageHeight = 0;
std::int32_t GraphStartWidth = 0, GraphStartHeight = 0;
std::int32_t PrevPanelWidth = 0, PrevPanelHeight = 0;
bool CaptureSizeChanged = false;
std::int32_t SnapShotSource = 0;

namespace {
// A QImage view or copy as a 24-bit picture.
Image24 toImage24(const QImage& source) {
    const QImage img = source.convertToFormat(QImage::Format_BGR888);
    Image24 out(img.width(), img.height());
    const int bytes = img.width() * 3;
    for (int y = 0; y < img.height(); ++y) std::copy_n(img.constScanLine(y), bytes, out.row(y));
    return out;
}
}  // namespace

TVideoCameraDS::TVideoCameraDS(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MainCameraView"));
    setAttribute(Qt::WA_OpaquePaintEvent);

    // The graph of the view; its frames and bus notices reach the view on the UI thread.
    FilterGraph = new CapturePipeline(this);
    connect(FilterGraph, &CapturePipeline::frameReady, this, &TVideoCameraDS::showNewFrame);
    connect(FilterGraph, &CapturePipeline::deviceLost, this,
            [this](const QString& message) { emit videoLost(message); });
    connect(FilterGraph, &CapturePipeline::streamError, this,
            [this](const QString& message) { emit videoLost(message); });
    connect(FilterGraph, &CapturePipeline::recordingFinished, this,
            [this](quint64 clip, bool ok, const QString& path, const QString& error) {
                // The end of the recording being stopped: VideoCaptureAviStop reports it.
                if (stoppingRecording_ && clip == recording_) return;
                // Only the end of the recording running now leaves recording mode; a clip
                // finished behind it leaves that recording alone.
                if (clip == recording_) {
                    recording_ = 0;
                    CaptureOrPlayer = false;
                    CompressorInGraph = false;
                    GraphKind = 0;
                }
                emit recordingEnded(clip, ok, path, error);
            });
    connect(FilterGraph, &CapturePipeline::stillButtonPressed, this, [this] {
        // Several presses before the list timer takes the frame give one still.
        if (PreviewRunning && !Globals.StillTriggerPending) {
            Globals.StillTriggerPending = true;
            emit stillButtonPressed();
        }
    });

    VMR9Available = false;

    dsPlayerSeekBar = ravo::vcl::make<TTntTrackBar>(this, "dsPlayerSeekBar");
    dsPlayerSeekBar->setFixedHeight(12);
    dsPlayerSeekBar->hide();
    dsLensPositionBar = new QSlider(Qt::Vertical, this);
    dsLensPositionBar->setObjectName(QStringLiteral("dsLensPositionBar"));
    dsLensPositionBar->setEnabled(false);
    dsLensPositionBar->setGeometry(0, 0, 12, 300);
    dsLensPositionBar->hide();

    resize(400, 300);

    JpegQuality = 90;
    HasDevice = false;
    DeviceIndex = 0;
    Connected = false;
    CaptureOrPlayer = false;
    CompressorInGraph = false;
    PlayerAtEnd = false;
    PrevPanelWidth = width();
    PrevPanelHeight = height();
    PreviewRunning = true;

    SetPidVidToString(0, 0xEB1A, 0x5061);
    SetPidVidToString(1, 0xEB1A, 0x5062);
    IdPairCount = 2;
    DeviceIndexTable.fill(-1);

    // Picture layers: the frozen still, then the ruler layer, then the drawing layer on
    // top. The measuring code fills and shows them; until then they stay hidden.
    auto layer = [this](const char* name) {
        TImage* image = ravo::vcl::make<TImage>(this, name);
        image->setGeometry(rect());
        image->setScaledContents(true);
        image->setAttribute(Qt::WA_TranslucentBackground);
        image->hide();
        return image;
    };
    StillImage = layer("StillImage");
    ScaleImage = layer("ScaleImage");
    DrawImage = layer("DrawImage");

    FlipMode = 3;
    Initial();

    CreatePlayerMenu();  // the player and its pop-up menu (camera/Player.cpp)
}

TVideoCameraDS::~TVideoCameraDS() {
    // The pipeline is a child; closing it first finalises a running recording.
    if (FilterGraph) FilterGraph->close();
}

void TVideoCameraDS::Initial() {
    MJPGPreviewDefault = false;
    CompressorChosen = false;
    CapturePrepared = false;
    DrawStyle = 1;
    WindowMoveEnable = false;
}

void TVideoCameraDS::SetPidVidToString(int pair, std::uint16_t vendorId, std::uint16_t productId) {
    if (pair < 0 || pair >= MaxDevices) return;
    VidString[pair] = QStringLiteral("vid_%1").arg(vendorId, 4, 16, QLatin1Char('0')).toLower();
    PidString[pair] = QStringLiteral("pid_%1").arg(productId, 4, 16, QLatin1Char('0')).toLower();
}

// ---- Devices ----

bool TVideoCameraDS::SearchDevice() {
    DeviceIndexTable.fill(-1);
    DeviceCount = 0;
    for (QString& p : DevicePathList) p.clear();
    for (QString& n : DeviceName) n.clear();
    std::int32_t count = 0;
    dsGetDevicePath(count);
    bool found = false;
    for (int pair = 0; pair < IdPairCount; ++pair)
        if (GetAssingVidPidEnumNoSN(pair)) found = true;
    return found;
}

bool TVideoCameraDS::dsGetDevicePath(std::int32_t& count) {
    count = 0;
    for (const ravo::media::DeviceInfo& dev : ravo::media::listDevices()) {
        if (count >= MaxDevices) break;  // devices past the sixteenth are not listed
        DevicePathList[count] = dev.devicePath;
        DeviceName[count] =
            dev.friendlyName.isEmpty() ? QStringLiteral("USB Video Device") : dev.friendlyName;
        ++count;
    }
    DeviceCount = count;
    return count > 0;
}

bool TVideoCameraDS::GetAssingVidPidEnumNoSN(int pair) {
    HasDevice = false;
    if (pair < 0 || pair >= MaxDevices) return false;
    const QString vid = VidString[pair].toLower();
    const QString pid = PidString[pair].toLower();
    for (int k = 0; k < DeviceCount && k < MaxDevices; ++k) {
        const QString path = DevicePathList[k].toLower();
        if (path.isEmpty()) continue;
        if (path.contains(vid) && path.contains(pid)) {
            HasDevice = true;
            DeviceIndex = k;
            DeviceIndexTable[k] = k;
        }
    }
    return HasDevice;
}

void TVideoCameraDS::GetDeviceIndexName(std::array<QString, MaxDevices>& names,
                                        std::array<std::int32_t, MaxDevices>& slotTable) const {
    names = DeviceName;
    slotTable = DeviceIndexTable;
}

void TVideoCameraDS::SetDeviceIndex(int index) {
    DeviceIndex = index;
    DevicePath = (index >= 0 && index < MaxDevices) ? DevicePathList[index] : QString();
}

// ---- Preview graph ----

bool TVideoCameraDS::CheckVMR_Functuon() {
    QStringList missing;
    if (!ravo::media::initialize()) return false;
    if (ravo::media::checkRequiredElements(&missing)) return true;
    ravo::log::append("Missing media elements: " +
                      missing.join(QStringLiteral(", ")).toStdString());
    return false;
}

bool TVideoCameraDS::DeviceConnect() {
    Connected = false;
    if (!StopPreview()) return false;
    if (!BuildPreviewGraph()) return false;
    if (!StartPreview()) return false;
    Connected = true;
    ++connection_;
    update();
    emit previewStarted();
    return true;
}

void TVideoCameraDS::DeviceDisConnect() {
    if (!Connected) return;
    StopPreview();
    Connected = false;
    CaptureOrPlayer = false;
    CompressorInGraph = false;
    GraphKind = 0;
    update();
    endConnection();
}

void TVideoCameraDS::endConnection() {
    ++connection_;
    emit connectionEnded();
}

bool TVideoCameraDS::StillConnected(std::uint64_t connection) const {
    return Connected && connection == connection_ && FilterGraph->isOpen() &&
           ravo::media::findDevice(DevicePath).has_value();
}

QString TVideoCameraDS::CameraGoneText() {
    return ravo::lang::languageText(
        "CameraGoneDuringDialog_MsgBox",
        "The camera was disconnected while the dialog was open. Its answer was not applied.");
}

bool TVideoCameraDS::StopPreview() {
    stoppingRecording_ = true;
    FilterGraph->close();
    stoppingRecording_ = false;
    recording_ = 0;  // a clip finished behind the close ends as a clip of the past
    update();
    return true;
}

bool TVideoCameraDS::BuildPreviewGraph() {
    VMR9Available = CheckVMR_Functuon();
    if (!VMR9Available) return false;
    // The device is bound by its path; a slot whose device left the list opens nothing.
    if (DevicePath.isEmpty() && DeviceIndex >= 0 && DeviceIndex < MaxDevices)
        DevicePath = DevicePathList[DeviceIndex];
    return !DevicePath.isEmpty();
}

bool TVideoCameraDS::InitCapFilters() {
    CameraController::NoteWideVideo(false);
    return true;
}

bool TVideoCameraDS::StartPreview() {
    if (!InitCapFilters()) return false;
    if (!openPipeline(std::nullopt, false)) return false;
    PreviewRunning = true;
    CaptureOrPlayer = false;
    GetResolution();
    GraphStartWidth = ImageWidth;
    GraphStartHeight = ImageHeight;
    update();
    SetFlipMode(FlipMode);
    GraphKind = 0;
    return true;
}

bool TVideoCameraDS::openPipeline(const std::optional<VideoFormat>& format, bool restart) {
    ravo::media::PreviewOptions options;
    options.mjpg1600 = MJPGPreviewDefault;
    options.format = format;
    options.logMissingStillButton = restart;
    FilterGraph->setPreviewSize(width(), height());
    if (FilterGraph->open(DevicePath, options)) return true;
    const MediaError error = FilterGraph->lastError();
    ravo::log::append("Open Capture Error: " + FilterGraph->lastErrorText().toStdString());
    // The capture stream could not be built into a preview graph at all.
    if (error == MediaError::Build && !restart)
        ravo::log::append("CAPTURE This graph cannot preview!");
    if (error == MediaError::Start || error == MediaError::Stream || error == MediaError::Build ||
        error == MediaError::DeviceLost)
        CheckFilterGraphIsPlay();
    return false;
}

bool TVideoCameraDS::CheckFilterGraphIsPlay() {
    if (FilterGraph->isOpen()) return true;
    TMessageBoxDlg::ShowMessageDlg(ravo::lang::messageText("CannotStartVideo_MsgBox"),
                                   ravo::lang::messageText("AttentionTitle_MsgBox"), MsgBoxOK,
                                   MsgIconAttention);
    return false;
}

bool TVideoCameraDS::StopGraph() {
    if (FilterGraph->isOpen()) restartFormat_ = FilterGraph->format();
    StopPreview();
    CompressorInGraph = false;
    VMR9Available = CheckVMR_Functuon();
    return true;
}

bool TVideoCameraDS::BuilderGraph() {
    return !DevicePath.isEmpty();
}

bool TVideoCameraDS::StartGraph() {
    if (!openPipeline(restartFormat_, true)) return false;
    PreviewRunning = true;
    CaptureOrPlayer = false;
    GetResolution();
    const bool sizeChanged = GraphStartWidth != ImageWidth;
    if (sizeChanged) {
        GraphStartWidth = ImageWidth;
        GraphStartHeight = ImageHeight;
        CaptureSizeChanged = true;
    }
    SetFlipMode(FlipMode);
    GraphKind = 0;
    update();
    // Figures drawn on pictures of the old width no longer fit: the measuring layers clear
    // them and draw the ruler again for the new size.
    if (sizeChanged) emit captureSizeChanged();
    return true;
}

bool TVideoCameraDS::GetResolution() {
    if (!FilterGraph->isOpen()) return false;
    const VideoFormat f = FilterGraph->format();
    if (f.width <= 0 || f.height <= 0) return false;
    LiveImageWidth = f.width;
    LiveImageHeight = f.height;
    VideoWidth = f.width;
    VideoHeight = f.height;
    SetPictureSize(f.width, f.height);
    WideVideo = f.isWide();
    CameraController::NoteWideVideo(WideVideo);
    return true;
}

void TVideoCameraDS::SetPictureSize(int width, int height) {
    ImageWidth = width;
    ImageHeight = height;
}

bool TVideoCameraDS::SetFlipMode(int mode) {
    if (!VMR9Available) return false;
    if (mode < 0 || mode > 3) return false;
    FlipMode = mode;
    update();
    return true;
}

bool TVideoCameraDS::VMR9RepaintVideoAtWindowless() {
    if (!VMR9Available) return true;
    if (!Connected || FilterGraph->isOpen()) {
        update();
        return true;
    }
    // The preview graph stopped under a connected view: rebuild it once.
    if (GraphKind != 0) return false;
    return StopGraph() && BuilderGraph() && StartGraph();
}

bool TVideoCameraDS::VideoFormatDlg(const std::function<void()>& beforeRestart) {
    if (!Connected || !FilterGraph->isOpen() || DevicePath.isEmpty()) return false;
    const VideoFormat previous = FilterGraph->format();
    const std::uint64_t connection = connection_;
    TVideoFormatDlg dialog(ravo::media::deviceFormats(DevicePath), previous,
                           OwnerHandle ? OwnerHandle : this);
    if (!dialog.run()) return true;  // cancelled: the graph runs on unchanged
    // The camera may have gone (or gone and come back) while the dialog was open: its
    // format is not applied to a camera that is no longer this connection's.
    if (!StillConnected(connection)) {
        TMessageBoxDlg::ShowMessageDlg(CameraGoneText(),
                                       ravo::lang::messageText("AttentionTitle_MsgBox"), MsgBoxOK,
                                       MsgIconAttention);
        return false;
    }
    const VideoFormat chosen = dialog.selectedFormat();
    if (MJPGPreviewDefault && chosen.width != 1600 && chosen.height != 1200)
        MJPGPreviewDefault = false;
    if (beforeRestart) beforeRestart();
    // A recording the owner left running ends here, finalised, with the graph.
    if (FilterGraph->recordState() == ravo::media::RecordState::Recording) VideoCaptureAviStop();
    StopGraph();
    restartFormat_ = chosen;
    if (BuilderGraph() && StartGraph()) return true;
    // The camera refused the new format: go back to the one that ran, and say so (the
    // dialog closed with OK, but the picture is not in the format chosen).
    restartFormat_ = previous;
    if (BuilderGraph() && StartGraph()) {
        TMessageBoxDlg::ShowMessageDlg(
            ravo::lang::languageText("FormatRefused_MsgBox",
                                     "The camera did not take the format %1. The picture "
                                     "goes on in %2.")
                .arg(chosen.describe(), FilterGraph->format().describe()),
            ravo::lang::messageText("AttentionTitle_MsgBox"), MsgBoxOK, MsgIconAttention);
        return false;
    }
    Connected = false;
    update();
    endConnection();
    return false;
}

bool TVideoCameraDS::VideoSourceDlg() {
    if (!Connected || DevicePath.isEmpty()) return false;
    TVideoSourceDlg dialog(DevicePath, OwnerHandle ? OwnerHandle : this);
    // Once the connection ends the dialog's controls reach no camera any more.
    connect(this, &TVideoCameraDS::connectionEnded, &dialog, &TVideoSourceDlg::cameraGone);
    dialog.run();
    return true;
}

void TVideoCameraDS::ResizeVideoWindow(int width, int height) {
    PrevPanelWidth = this->width();
    PrevPanelHeight = this->height();
    resize(width, height);
    for (TImage* layer : {StillImage, ScaleImage, DrawImage}) layer->setGeometry(rect());
}

void TVideoCameraDS::SetPreviewDefalutState(char selector, bool value) {
    if (selector == 1) MJPGPreviewDefault = value;
}

bool TVideoCameraDS::GetPreviewDefalutState(char selector) const {
    return selector == 1 ? MJPGPreviewDefault : false;
}

void TVideoCameraDS::DeleteTSysDevEnum() {
    for (QString& p : DevicePathList) p.clear();
}

// ---- Overlay ----

void TVideoCameraDS::SetOverlayBitmap(const QImage& bitmap, QRgb keyColour, float alpha) {
    QImage keyed = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = keyColour | 0xFF000000u;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((line[x] | 0xFF000000u) == key) line[x] = 0;
    }
    // Premultiplied once here, the form the painter blends.
    overlay_ = std::move(keyed).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    overlayShape_ = ravo::camera::overlayBands(overlay_);
    ++overlayVersion_;
    OverlayAlpha = alpha;
    updateLayer();
    update();
}

void TVideoCameraDS::SetOverlayAlpha(float alpha) {
    OverlayAlpha = alpha;
    updateLayer();
    update();
}

void TVideoCameraDS::ClearOverlayBitmap() {
    overlay_ = QImage();
    overlayShape_.clear();
    ++overlayVersion_;
    updateLayer();
    update();
}

void TVideoCameraDS::updateLayer() {
    const LayerKey key{size(), FlipMode, OverlayAlpha, overlayVersion_};
    if (layer_ && key == layerKey_) return;
    layerKey_ = key;
    layer_ = ravo::camera::makeViewLayer(overlay_, overlayShape_, size(), OverlayAlpha, FlipMode);
    // The camera's frames decoded at the view's size come composed with it from now on.
    FilterGraph->setPreviewLayer(layer_->plain() ? nullptr : layer_);
}

void TVideoCameraDS::showNewFrame() {
    // The notice of a new frame arrives queued, at most one pending at a time. The view is
    // painted and shown right here: through update() the paint would wait for a second pass
    // of the event loop, and with it a second idle update of the controls, every frame.
    repaint();
}

void TVideoCameraDS::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    updateLayer();  // the flip, size and overlay as they are now
    ravo::media::FramePtr frame = PlayerOpen  ? Player->latestFrame()
                                  : Connected ? FilterGraph->previewFrameWith(layer_.get())
                                              : nullptr;
    if (!frame) {
        painter.fillRect(rect(), Qt::black);
        if (!layer_->plain()) {
            // The overlay over the black panel.
            QImage shown(size(), QImage::Format_RGB32);
            shown.fill(Qt::black);
            ravo::media::blendPreviewLayer(*layer_, shown.bits(), shown.bytesPerLine());
            painter.drawImage(QPoint(0, 0), shown);
        }
        return;
    }
    // The frame's bytes stay alive while `frame` is held; no copy is made.
    const QImage image(frame->bgrx(), frame->width(), frame->height(), frame->stride(),
                       QImage::Format_RGB32);
    if (!layer_->plain() && frame->shownLayer() == layer_->number) {
        // Composed on the streaming thread as shown: flipped, the overlay blended in.
        painter.drawImage(QPoint(0, 0), image);
        return;
    }
    const bool mirror = FlipMode == 0 || FlipMode == 1;
    const bool upside = FlipMode == 1 || FlipMode == 2;
    if (!mirror && !upside && image.size() == size() && layer_->runs.empty()) {
        // An MJPG frame decoded at the view's size, unturned: a plain copy of its rows.
        painter.drawImage(QPoint(0, 0), image);
        return;
    }
    // Another size, a picture of the player or of a camera that does not give MJPG: the
    // frame scaled and turned here, then the overlay blended in, and the whole shown.
    if (shown_.size() != size()) shown_ = QImage(size(), QImage::Format_RGB32);
    {
        QPainter into(&shown_);
        // An MJPG frame arrives decoded at the view's size already; only another size
        // needs the smooth scale.
        if (image.size() != size()) into.setRenderHint(QPainter::SmoothPixmapTransform);
        into.translate(mirror ? width() : 0, upside ? height() : 0);
        into.scale(mirror ? -1 : 1, upside ? -1 : 1);
        into.drawImage(QRect(0, 0, width(), height()), image);
    }
    if (!layer_->runs.empty())
        ravo::media::blendPreviewLayer(*layer_, shown_.bits(), shown_.bytesPerLine());
    painter.drawImage(QPoint(0, 0), shown_);
}

// ---- Stills ----

bool TVideoCameraDS::VideoSnapShot(Image24& bitmap, int source) {
    if (CaptureOrPlayer) return GetStreamImage(bitmap) && (source != 1 || ComposeOverlay(bitmap));
    if (!Connected || !FilterGraph->isOpen()) return false;
    if (source == 1) return GetStreamImage(bitmap) && ComposeOverlay(bitmap);
    return FilterGraph->grab(bitmap, FlipMode);
}

bool TVideoCameraDS::VideoSnapShot(Image24& bitmap, int source, int quality,
                                   ravo::EncodedJpeg& jpeg, QImage* shown,
                                   ravo::ReducedPicture* reduced) {
    jpeg = {};
    if (shown) *shown = QImage();
    if (reduced) reduced->picture.clear();
    if (CaptureOrPlayer || source == 1) return VideoSnapShot(bitmap, source);
    if (!Connected || !FilterGraph->isOpen()) return false;
    return GrabEncoded(false, bitmap, quality, jpeg, shown, reduced);
}

bool TVideoCameraDS::GetStillButtonImage(Image24& bitmap, int quality, ravo::EncodedJpeg& jpeg,
                                         QImage* shown, ravo::ReducedPicture* reduced) {
    jpeg = {};
    if (shown) *shown = QImage();
    if (reduced) reduced->picture.clear();
    if (!FilterGraph->isOpen()) return false;
    return GrabEncoded(true, bitmap, quality, jpeg, shown, reduced);
}

bool TVideoCameraDS::GrabEncoded(bool stillButton, Image24& bitmap, int quality,
                                 ravo::EncodedJpeg& jpeg, QImage* shown,
                                 ravo::ReducedPicture* reduced) {
    if (reduced && !ravo::isBlockFactor(reduced->factor)) reduced = nullptr;

    // The frame is decoded into the still's memory (the pixmap's RGB32 picture when one is
    // asked for, else a 24-bit picture), and each band of its rows, once complete, goes to
    // another core to be encoded and, while the rows are in that core's cache, averaged
    // into the reduced copy.
    Image24 still;
    QImage picture;
    ravo::PictureRows rows;
    std::optional<ravo::JpegBandEncoder> encoder;
    const auto alongside = [&](int first, int end) {
        if (reduced) ravo::averageBlocks(rows, reduced->factor, first, end, reduced->picture);
    };
    const auto begin = [&](const ravo::PictureRows& at) {
        rows = at;
        if (reduced)
            reduced->picture.resize(ravo::reducedSide(at.width, reduced->factor),
                                    ravo::reducedSide(at.height, reduced->factor));
        // Eight bands at most: the rows come from one decode, which a few encoders keep up
        // with; more bands only add hand-offs and encoders to set up, fewer would leave a
        // longer last band to wait for once the decode ends.
        encoder.emplace(rows, quality, 8, alongside);
    };
    bool grabbed = false;
    if (shown) {
        const ravo::media::BgrxMemoryFor memoryFor = [&](int w, int h,
                                                         std::ptrdiff_t& stride) -> std::uint8_t* {
            picture = TakeShownBuffer(w, h);
            if (picture.isNull()) return nullptr;
            std::uint8_t* bits = picture.bits();  // detached once, before the bands share it
            stride = picture.bytesPerLine();
            begin(ravo::PictureRows(bits, stride, w, h, 4));
            return bits;
        };
        const std::function<void(int)> rowReady = [&](int y) {
            if (encoder) encoder->rowReady(y);
        };
        grabbed = stillButton ? FilterGraph->grabStillBgrx(memoryFor, rowReady)
                              : FilterGraph->grabBgrx(FlipMode, memoryFor, rowReady);
    } else {
        const std::function<void(int)> rowReady = [&](int y) {
            if (!encoder) begin(still);
            encoder->rowReady(y);
        };
        grabbed = stillButton ? FilterGraph->grabStill(still, rowReady)
                              : FilterGraph->grab(still, FlipMode, rowReady);
        grabbed = grabbed && !still.empty();
    }
    if (!grabbed || !encoder) {
        encoder.reset();  // waits for the bands begun
        if (reduced) reduced->picture.clear();
        return false;
    }
    jpeg.quality = quality;
    if (!encoder->finish(jpeg.bytes)) jpeg.bytes.clear();
    encoder.reset();
    if (jpeg.bytes.empty() && reduced) reduced->picture.clear();
    if (shown) {
        KeepShownBuffer(picture);
        *shown = std::move(picture);
    } else {
        bitmap = std::move(still);
    }
    return true;
}

QImage TVideoCameraDS::TakeShownBuffer(int width, int height) {
    for (QImage& spare : ShownBuffers)
        if (!spare.isNull() && spare.isDetached() && spare.width() == width &&
            spare.height() == height)
            return std::exchange(spare, QImage());
    return QImage(width, height, QImage::Format_RGB32);
}

void TVideoCameraDS::DropSpareShownBuffers() {
    for (QImage& spare : ShownBuffers)
        if (spare.isDetached()) spare = QImage();
}

void TVideoCameraDS::KeepShownBuffer(const QImage& picture) {
    if (picture.isNull()) return;
    // Into a free slot, else over a picture nothing else holds, else over the older one.
    for (QImage& spare : ShownBuffers)
        if (spare.isNull()) {
            spare = picture;
            return;
        }
    for (QImage& spare : ShownBuffers)
        if (spare.isDetached()) {
            spare = picture;
            return;
        }
    ShownBuffers[0] = std::exchange(ShownBuffers[1], picture);
}

bool TVideoCameraDS::ComposeOverlay(Image24& bitmap) const {
    if (overlay_.isNull() || bitmap.empty()) return true;
    // The overlay covers the whole picture as it covers the whole panel: it is stretched
    // to the picture's size and laid with the same alpha, its key colour left out.
    QImage picture = QImage(bitmap.bits(), bitmap.width(), bitmap.height(), bitmap.stride(),
                            QImage::Format_BGR888)
                         .convertToFormat(QImage::Format_RGB32);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(std::clamp(OverlayAlpha, 0.0f, 1.0f));
        painter.drawImage(picture.rect(), overlay_);
    }
    bitmap = toImage24(picture);
    return true;
}

bool TVideoCameraDS::GetStreamImage(Image24& bitmap) {
    // The renderer's picture is the newest frame as shown, with the flip of the view.
    Image24 shown;
    if (PlayerOpen) {
        if (!Player->grab(shown, FlipMode)) return false;  // no frame shown yet
        bitmap = std::move(shown);
        return true;
    }
    if (FilterGraph->grab(shown, FlipMode)) bitmap = std::move(shown);
    return true;
}

bool TVideoCameraDS::GetStillButtonImage(Image24& bitmap) {
    return FilterGraph->isOpen() && FilterGraph->grabStill(bitmap);
}

bool TVideoCameraDS::FindCompressFilters() {
    CompressorChosen = CompressorIndex > 0;
    CompressorEnumIndex = CompressorIndex - 1;
    return CompressorChosen;
}

bool TVideoCameraDS::VideoCaptureAvi(const QString& path, bool replaceExisting, bool askSettings) {
    RecordFailureText.clear();
    if (!Connected || !FilterGraph->isOpen()) return false;
    // A clip still being finished from the last stop is not waited for on the window's
    // thread: the new recording is refused with a word, and the clip goes on finishing.
    if (ClipFinishing()) {
        RecordFailureText = ravo::lang::languageText("ClipStillFinishing_MsgBox",
                                                     "The last clip is still being finished.");
        return false;
    }
    if (FilterGraph->isRecording()) return false;
    CapturePrepared = true;
    FindCompressFilters();
    const auto all = ravo::media::allCompressors();
    const QString element = CompressorChosen && CompressorEnumIndex < int(all.size())
                                ? all[CompressorEnumIndex].element
                                : QString();
    // A manual recording through a compressor first offers the compressor's own settings,
    // tried at the camera's picture size when OK is pressed.
    if (askSettings && !element.isEmpty() && ravo::media::encoderHasSettings(element)) {
        const std::uint64_t connection = connection_;
        const VideoFormat format = FilterGraph->format();
        TCompressorConfigDlg config(element, OwnerHandle ? OwnerHandle : this, format.width,
                                    format.height);
        const ravo::media::EncoderSettings before = ravo::media::encoderSettings(element);
        config.run();
        if (!StillConnected(connection)) {
            // The message says the answer was not applied: the settings are as they were.
            ravo::media::resetEncoderProperties(element);
            for (const auto& [property, value] : before)
                ravo::media::setEncoderProperty(element, property, value);
            CapturePrepared = false;
            RecordFailureText = CameraGoneText();
            ravo::log::append("Record Error: the camera went away during the compressor settings");
            return false;
        }
    }
    const bool started =
        FilterGraph->startRecording(path, CompressorChosen ? CompressorIndex : 0, replaceExisting);
    CapturePrepared = false;
    if (!started) {
        // The preview runs on; a later start may succeed.
        ravo::log::append("Record Error: " + FilterGraph->lastErrorText().toStdString());
        RecordFailureText = compressorFailureText(element);
        return false;
    }
    recording_ = FilterGraph->recordingNumber();
    PreviewRunning = true;
    CaptureOrPlayer = true;
    CompressorInGraph = CompressorChosen;
    GraphKind = 1;
    return true;
}

QString TVideoCameraDS::compressorFailureText(const QString& element) {
    using Verdict = ravo::media::EncoderCheck::Verdict;
    const ravo::media::EncoderCheck& check = FilterGraph->lastEncoderCheck();
    if (FilterGraph->lastError() != MediaError::Compressor || check.takes()) return {};
    QString name = element;
    for (const ravo::media::CompressorInfo& c : ravo::media::allCompressors())
        if (c.element == element) name = c.friendlyName;
    if (check.verdict == Verdict::RefusesFormat)
        return ravo::lang::languageText("CompressorRefusesFormat_MsgBox",
                                        "The compressor %1 cannot take the camera's format %2:")
                   .arg(name, FilterGraph->format().describe()) +
               QLatin1Char('\n') + check.reason;
    // The refused setting is not kept: the next recording uses the encoder's default.
    for (const QString& property : check.properties)
        ravo::media::forgetEncoderProperty(element, property);
    const QString label =
        check.properties.size() == 1
            ? ravo::lang::textOr(QStringLiteral("EncoderSetting_") + check.properties.front(),
                                 check.label)
            : check.label;
    return ravo::lang::languageText("CompressorRefusesSetting_MsgBox",
                                    "The compressor %1 refused its setting \"%2\" = %3:")
               .arg(name, label, check.valueText) +
           QLatin1Char('\n') + check.reason + QLatin1Char('\n') +
           ravo::lang::languageText("CompressorSettingReset_MsgBox",
                                    "The setting is back at the encoder's default.");
}

bool TVideoCameraDS::ClipFinishing() const {
    return FilterGraph->recordState() == ravo::media::RecordState::Finishing;
}

bool TVideoCameraDS::ClipFinishingFrames(std::uint64_t& encoded, std::uint64_t& recorded) const {
    if (!ClipFinishing()) return false;
    recorded = FilterGraph->recordedFrames();
    encoded = std::min(FilterGraph->encodedFrames(), recorded);
    return true;
}

bool TVideoCameraDS::VideoCaptureAviStop() {
    stoppingRecording_ = true;
    const bool ok = FilterGraph->stopRecording(true);
    stoppingRecording_ = false;
    recording_ = 0;
    if (!ok) ravo::log::append("Record Error: " + FilterGraph->lastErrorText().toStdString());
    CaptureOrPlayer = false;
    CompressorInGraph = false;
    GraphKind = 0;
    return ok && Connected;
}

void TVideoCameraDS::SetCompressionQ(int quality) {
    JpegQuality = std::clamp(quality, 0, 100);
}

bool TVideoCameraDS::SaveBmpFile(const QString& path, const Image24& bitmap) {
    std::string error;
    if (ravo::writeBmpFile(path.toStdString(), bitmap, ravo::files::ExistingFile::Replace, &error))
        return true;
    ravo::log::append("Exception Error at SaveBmpFile");
    return false;
}

bool TVideoCameraDS::SaveJpgFile(const QString& path, const Image24& bitmap) {
    std::string error;
    if (ravo::writeJpegFile(path.toStdString(), bitmap, JpegQuality,
                            ravo::files::ExistingFile::Replace, &error))
        return true;
    ravo::log::append("Exception Error at SaveJpgFile");
    return false;
}

bool TVideoCameraDS::SaveBmpFile(const QString& path, const QImage& bitmap) {
    return SaveBmpFile(path, toImage24(bitmap));
}

bool TVideoCameraDS::SaveJpgFile(const QString& path, const QImage& bitmap) {
    return SaveJpgFile(path, toImage24(bitmap));
}

bool TVideoCameraDS::GetAviFrame(const QString& path, Image24& bitmap, std::uint32_t n) {
    ravo::media::MediaDetector detector;
    if (!detector.open(path) || detector.frameRate() <= 0) return false;
    const std::uint32_t count = static_cast<std::uint32_t>(std::max(0, detector.frameCount()));
    n = std::min(n, count);
    Image24 frame;
    if (!detector.frameAt(double(n) / detector.frameRate(), frame)) {
        ravo::log::append("WriteBitmapBits1 error");
        if (!detector.frameAt(double(n) / detector.frameRate(), frame)) {
            ravo::log::append("WriteBitmapBits2 error");
            return false;
        }
    }
    bitmap = std::move(frame);
    return true;
}

bool TVideoCameraDS::DeleteFileA(const QString& path, bool recycle) {
    if (path.isEmpty()) return false;
    return ravo::sys::deleteFile(path, recycle).ok;
}
