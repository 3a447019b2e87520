// The camera view as a player of recorded video files: the same picture area shows
// the file instead of the camera (with the flip of FlipMode), the still layer shows
// the paused or stopped frame, a position bar runs along the bottom and the pop-up
// menu PopupVideo offers the player's commands while a file is open.
#include "camera/Player.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

#include "camera/VideoCameraDS.h"
#include "common/PaintedIcon.h"
#include "platform/avi/AviReader.h"
#include "platform/media/CapturePipeline.h"
#include "platform/media/ClipReader.h"
#include "platform/media/PlayerPipeline.h"
#include "stills/StillsDialogs.h"

using ravo::Image24;

namespace {
constexpr int kSeekBarHeight = 12;
constexpr std::uint32_t kStopFrame = 30;  // the frame a stopped file shows
}  // namespace

void TVideoCameraDS::CreatePlayerMenu() {
    Player = new ravo::media::PlayerPipeline(this);
    StopFrames = new ravo::media::ClipReader(1, this);
    connect(Player, &ravo::media::PlayerPipeline::frameReady, this, [this] {
        if (!PlayerOpen) return;
        updateSeekBar();
        showNewFrame();
    });
    // The end of the file arrives as a queued notice on the UI thread.
    connect(Player, &ravo::media::PlayerPipeline::endOfStream, this, [this] {
        if (PlayerOpen) FilterGraphGraphComplete();
    });
    connect(Player, &ravo::media::PlayerPipeline::streamError, this, [this](const QString&) {
        if (PlayerOpen) VideoStop();
    });

    PopupVideo = new QMenu(this);
    PopupVideo->setObjectName(QStringLiteral("PopupVideo"));
    auto item = [this](TTntMenuItem*& field, const char* name, const char* caption, int tag) {
        field = ravo::vcl::make<TTntMenuItem>(PopupVideo, name);
        field->setText(QString::fromLatin1(caption));
        field->setData(tag);
        PopupVideo->addAction(field);
    };
    item(PopupVideoPlay, "PopupVideoPlay", "Play", 0);
    item(PopupVideoPause, "PopupVideoPause", "Pause", 1);
    item(PopupVideoStop, "PopupVideoStop", "Stop", 2);
    item(PopupVideoRePlay, "PopupVideoRePlay", "RePlay", 3);
    item(PopupVideoDash1, "PopupVideoDash1", "-", 4);
    PopupVideoDash1->setSeparator(true);
    item(PopupVideoExit, "PopupVideoExit", "Exit", 5);
    PopupVideoRePlay->setCheckable(true);
    connect(PopupVideoPlay, &QAction::triggered, this, [this] { PopupVideoPlayClick(); });
    connect(PopupVideoPause, &QAction::triggered, this, [this] { PopupVideoPauseClick(); });
    connect(PopupVideoStop, &QAction::triggered, this, [this] { PopupVideoStopClick(); });
    connect(PopupVideoRePlay, &QAction::triggered, this, [this] { PopupVideoRePlayClick(); });
    connect(PopupVideoExit, &QAction::triggered, this, [this] { PopupVideoExitClick(); });
    // The menu belongs to the view only while a file is open.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (PlayerOpen) PopupVideo->popup(mapToGlobal(at));
    });

    // The position bar follows the file and moves it when the user drags it.
    connect(dsPlayerSeekBar, &QSlider::valueChanged, this, [this](int ms) {
        if (!PlayerOpen || !Player->seek(std::int64_t(ms) * 1000000)) return;
        // Paused or stopped, the still layer shows the frame the bar moved to.
        Image24 frame;
        if (!Player->isPlaying() && !StillImage->isHidden() && Player->grab(frame, 3)) {
            forgetStopFrame();
            showPlayerStill(frame);
        }
    });
}

void TVideoCameraDS::setPlayerItems(bool play, bool pause, bool stop) {
    PopupVideoPlay->setEnabled(play);
    PopupVideoPause->setEnabled(pause);
    PopupVideoStop->setEnabled(stop);
    emit playerButtonsChanged(play, pause, stop);
}

void TVideoCameraDS::updateSeekBar() {
    const std::int64_t duration = Player->duration();
    const std::int64_t position = Player->position();
    const QSignalBlocker quiet(dsPlayerSeekBar);
    if (duration > 0 && dsPlayerSeekBar->maximum() != int(duration / 1000000))
        dsPlayerSeekBar->setRange(0, int(duration / 1000000));
    if (position >= 0 && !dsPlayerSeekBar->isSliderDown())
        dsPlayerSeekBar->setValue(int(position / 1000000));
}

void TVideoCameraDS::showPlayerStill(const Image24& picture) {
    playerStill_ = picture;
    RefreshPlayerStill();
    StillImage->setGeometry(rect());
    StillImage->show();
    StillImage->raise();
    dsPlayerSeekBar->raise();
}

void TVideoCameraDS::RefreshPlayerStill() {
    if (playerStill_.empty()) return;
    Image24 shown = playerStill_;
    ravo::media::applyFlip(shown, FlipMode);
    StillImage->setPixmap(QPixmap::fromImage(ravo::stills::ui::toQImage(shown)));
}

void TVideoCameraDS::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dsPlayerSeekBar->setGeometry(0, height() - kSeekBarHeight, width(), kSeekBarHeight);
    FilterGraph->setPreviewSize(width(), height());  // frames are decoded at the view's size
}

bool TVideoCameraDS::OpenPlayer(const QString& path) {
    if (PlayerOpen) return false;
    // The still-button callback stays silent while the player owns the view.
    PreviewRunning = false;
    drawImageWasShown_ = !DrawImage->isHidden();
    DrawImage->hide();

    // The camera's graph gives way to the file's.
    if (Connected) DeviceDisConnect();
    StopPreview();
    setContextMenuPolicy(Qt::CustomContextMenu);
    VMR9Available = CheckVMR_Functuon();

    PlayerFileName = path;
    playerStopPosition_ = playerCurrentPosition_ = 0;
    // Only AVI files are played, told by their first bytes: a picture or another kind of
    // video under an AVI name is refused, whatever the framework could make of it.
    if (!VMR9Available || !ravo::avi::hasAviSignature(QFile::encodeName(path).toStdString()) ||
        !Player->open(path)) {
        // Nothing of the player stays behind: the view is as it was before.
        setContextMenuPolicy(Qt::DefaultContextMenu);
        if (drawImageWasShown_) DrawImage->show();
        PreviewRunning = true;
        return false;
    }

    setPlayerItems(false, true, true);
    {
        const QSignalBlocker quiet(dsPlayerSeekBar);
        dsPlayerSeekBar->setRange(0, 0);
        dsPlayerSeekBar->setValue(0);
    }
    dsPlayerSeekBar->setGeometry(0, height() - kSeekBarHeight, width(), kSeekBarHeight);
    dsPlayerSeekBar->show();
    dsPlayerSeekBar->raise();
    PlayerRepeat = false;
    PopupVideoRePlay->setChecked(false);
    PlayerAtEnd = false;
    CaptureOrPlayer = true;

    Player->play();
    PlayerOpen = true;
    GraphKind = 2;
    updateSeekBar();
    update();
    return true;
}

void TVideoCameraDS::forgetStopFrame() {
    ++playerStillRequests_;
    StopFrames->cancelAll();
}

bool TVideoCameraDS::VideoPlay() {
    if (!PlayerOpen) return false;
    forgetStopFrame();
    Player->play();
    StillImage->hide();
    PlayerAtEnd = false;
    setPlayerItems(false, true, true);
    return true;
}

bool TVideoCameraDS::VideoPause() {
    if (!PlayerOpen) return false;
    forgetStopFrame();
    Player->pause();
    Image24 frame;
    if (!Player->grab(frame, 3)) {
        Player->play();
        return false;
    }
    showPlayerStill(frame);
    setPlayerItems(true, false, true);
    return true;
}

bool TVideoCameraDS::VideoStop() {
    if (!PlayerOpen) return false;
    // Rewound and cued: position 0, the end of the file unchanged.
    playerStopPosition_ = Player->duration();
    Player->stop();
    playerCurrentPosition_ = 0;
    {
        const QSignalBlocker quiet(dsPlayerSeekBar);
        dsPlayerSeekBar->setValue(0);
    }
    setPlayerItems(true, false, false);
    emit playerRepeatButtonReleased();
    // A stopped file shows its frame 30 (the last one of a shorter file). Reading it asks
    // the media framework, which may take long, so it is read off the UI thread; the still
    // layer shows the frame the stop cued until it arrives.
    forgetStopFrame();
    Image24 frame;
    if (Player->grab(frame, 3))
        showPlayerStill(frame);
    else
        StillImage->show();
    const std::uint64_t request = playerStillRequests_;
    const QString path = PlayerFileName;
    ravo::media::ClipReader::Request read;
    read.path = path;
    read.frame = int(kStopFrame);
    StopFrames->read(
        path + QStringLiteral("\n") + QString::number(request), std::move(read), {},
        [this, request, path](ravo::media::ClipReader::Answer a) {
            if (!a.ok || request != playerStillRequests_ || !PlayerOpen || PlayerFileName != path)
                return;
            showPlayerStill(a.picture);
        });
    return true;
}

bool TVideoCameraDS::ReVideoPlay() {
    PlayerRepeat = !PlayerRepeat;
    PopupVideoRePlay->setChecked(PlayerRepeat);
    return true;
}

void TVideoCameraDS::FilterGraphGraphComplete() {
    PlayerAtEnd = true;
    if (PlayerRepeat) {
        Player->restart();
        PlayerAtEnd = false;
        return;
    }
    VideoStop();
}

bool TVideoCameraDS::ClosePlayer() {
    if (!PlayerOpen) return false;
    VideoStop();
    forgetStopFrame();
    if (drawImageWasShown_) DrawImage->show();
    StillImage->hide();
    StillImage->clear();
    playerStill_.clear();
    setContextMenuPolicy(Qt::DefaultContextMenu);
    Player->close();
    PlayerRepeat = false;
    PopupVideoRePlay->setChecked(false);
    dsPlayerSeekBar->hide();
    PlayerOpen = false;
    PreviewRunning = true;
    CaptureOrPlayer = false;
    GraphKind = 0;
    update();
    return Connected;
}

void TVideoCameraDS::PopupVideoPlayClick() {
    VideoPlay();
}
void TVideoCameraDS::PopupVideoPauseClick() {
    VideoPause();
}
void TVideoCameraDS::PopupVideoStopClick() {
    VideoStop();
}
void TVideoCameraDS::PopupVideoRePlayClick() {
    ReVideoPlay();
}
void TVideoCameraDS::PopupVideoExitClick() {
    emit playerExitRequested();
    StillImage->clear();
    StillImage->update();
}

// ---- Helpers of the camera's tool bars ----

namespace ravo::camera {

QIcon paintedGlyph(const std::function<void(QPainter&)>& draw) {
    return ravo::common::paintedIcon(draw, 1.5, QColor(50, 50, 50));
}

QIcon flipGlyph(bool mirror, bool upside) {
    return paintedGlyph([=](QPainter& p) {
        p.translate(mirror ? 20 : 0, upside ? 20 : 0);
        p.scale(mirror ? -1 : 1, upside ? -1 : 1);
        p.drawLine(QPointF(6, 3), QPointF(6, 17));
        p.drawLine(QPointF(6, 3), QPointF(15, 3));
        p.drawLine(QPointF(6, 9), QPointF(13, 9));
    });
}

TTntToolButton* makeToolButton(TToolBar* bar, const char* name, int x, const QIcon& icon,
                               const char* hint, bool check) {
    auto* button = ravo::vcl::make<TTntToolButton>(bar, name);
    button->setGeometry(x, 2, 23, 25);
    button->setIcon(icon);
    button->setToolTip(QString::fromUtf8(hint));
    button->setCheckable(check);
    button->setAutoRaise(true);
    return button;
}

}  // namespace ravo::camera
