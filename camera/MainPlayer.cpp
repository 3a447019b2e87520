// The main window's player commands: the play button, the common open of a video
// file (also used by the File menu, the AVI thumbnails and the list's Open item),
// leaving the player, and the media tool bar MideaPlay_ToolBar under the picture.
//
// States: closed (bar hidden) -> running (Play disabled) <-> paused (Pause disabled)
// and stopped (Pause and Stop disabled, cued at the start, frame 30 shown). The end of
// the file stops, or with the repeat setting starts again from the beginning.
#include <QButtonGroup>
#include <QFrame>
#include <QPainter>

#include "app/MainForm.h"
#include "app/MessageBox.h"
#include "app/core/Globalvar.h"
#include "camera/CameraTexts.h"
#include "camera/Player.h"
#include "camera/VideoCameraDS.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"

using ravo::camera::hintText;
using ravo::camera::messageText;

// Builds the bar only once: it returns when there is no bar to fill or when MediaPlay_Btn already
// exists from an earlier call.
void TMainForm::BuildMediaPlayToolBar() {
    if (!MideaPlay_ToolBar || MediaPlay_Btn) return;
    using ravo::camera::paintedGlyph;

    // x is the left edge of the next control. Each button adds 23 and each divider adds 6. So
    // Play, Pause, Stop and Repeat sit at 2, 25, 48 and 71, and the first divider line is at 96.
    // The four flip buttons follow at 100, 123, 146 and 169, the second divider line is at 194,
    // and Close Player is at 198.
    int x = 2;
    auto button = [&](TTntToolButton*& field, const char* name, const QIcon& icon, const char* hint,
                      bool check) {
        field = ravo::vcl::make<TTntToolButton>(MideaPlay_ToolBar, name);
        field->setGeometry(x, 2, 23, 25);
        field->setIcon(icon);
        field->setToolTip(QString::fromUtf8(hint));
        field->setCheckable(check);
        field->setAutoRaise(true);
        x += 23;
    };
    auto divider = [&] {
        auto* line = new QFrame(MideaPlay_ToolBar);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(x + 2, 4, 2, 21);
        x += 6;
    };
    // Draws a letter F. Translating by 20 before scaling by -1 mirrors the F about the centre of
    // the 0..20 drawing area, so the flipped strokes land where the unflipped ones could.
    auto flipGlyph = [](bool mirror, bool upside) {
        return paintedGlyph([=](QPainter& p) {
            p.translate(mirror ? 20 : 0, upside ? 20 : 0);
            p.scale(mirror ? -1 : 1, upside ? -1 : 1);
            p.drawLine(QPointF(6, 3), QPointF(6, 17));
            p.drawLine(QPointF(6, 3), QPointF(15, 3));
            p.drawLine(QPointF(6, 9), QPointF(13, 9));
        });
    };
    button(MediaPlay_Btn, "MediaPlay_Btn", paintedGlyph([](QPainter& p) {
               p.setBrush(QColor(40, 150, 60));
               p.drawPolygon(QPolygonF({{6, 4}, {16, 10}, {6, 16}}));
           }),
           "Play", false);
    button(MediaPause_Btn, "MediaPause_Btn", paintedGlyph([](QPainter& p) {
               p.setBrush(QColor(50, 50, 50));
               p.drawRect(QRectF(5, 4, 3, 12));
               p.drawRect(QRectF(12, 4, 3, 12));
           }),
           "Pause", false);
    button(MediaStop_Btn, "MediaStop_Btn", paintedGlyph([](QPainter& p) {
               p.setBrush(QColor(170, 40, 40));
               p.drawRect(QRectF(5, 5, 10, 10));
           }),
           "Stop", false);
    button(MediaRewind_Btn, "MediaRewind_Btn", paintedGlyph([](QPainter& p) {
               // Qt arc angles are in sixteenths of a degree. The arc starts at 30° and spans
               // 300°, leaving a 60° gap where the two arrow-head lines are drawn.
               p.drawArc(QRectF(4, 4, 12, 12), 30 * 16, 300 * 16);
               p.drawLine(QPointF(15, 4), QPointF(15, 8.5));
               p.drawLine(QPointF(15, 8.5), QPointF(11, 8.5));
           }),
           "Repeat", true);
    divider();
    button(MediaRightOthers_Btn, "MediaRightOthers_Btn", flipGlyph(false, false), "Normal", true);
    button(MediaRightSelf_Btn, "MediaRightSelf_Btn", flipGlyph(false, true), "Upside Down", true);
    button(MediaLeftOthers_Btn, "MediaLeftOthers_Btn", flipGlyph(true, false), "Mirror", true);
    button(MediaLeftSelf_Btn, "MediaLeftSelf_Btn", flipGlyph(true, true), "Rotate 180°", true);
    // A QButtonGroup is exclusive by default, so pressing one flip button releases the one pressed
    // before.
    auto* flips = new QButtonGroup(MideaPlay_ToolBar);
    for (TTntToolButton* b :
         {MediaRightOthers_Btn, MediaRightSelf_Btn, MediaLeftOthers_Btn, MediaLeftSelf_Btn})
        flips->addButton(b);
    MediaRightOthers_Btn->setChecked(true);
    divider();
    button(MediaExit_Btn, "MediaExit_Btn", paintedGlyph([](QPainter& p) {
               p.drawLine(QPointF(5, 5), QPointF(15, 15));
               p.drawLine(QPointF(15, 5), QPointF(5, 15));
           }),
           "Close Player", false);

    connect(MediaPlay_Btn, &QToolButton::clicked, this, [this] { MediaPlay_BtnClick(); });
    connect(MediaPause_Btn, &QToolButton::clicked, this, [this] { MediaPause_BtnClick(); });
    connect(MediaStop_Btn, &QToolButton::clicked, this, [this] { MediaStop_BtnClick(); });
    connect(MediaRewind_Btn, &QToolButton::clicked, this, [this] { MediaRewind_BtnClick(); });
    connect(MediaRightOthers_Btn, &QToolButton::clicked, this,
            [this] { MediaRightOthers_BtnClick(); });
    connect(MediaRightSelf_Btn, &QToolButton::clicked, this, [this] { MediaRightSelf_BtnClick(); });
    connect(MediaLeftSelf_Btn, &QToolButton::clicked, this, [this] { MediaLeftSelf_BtnClick(); });
    connect(MediaLeftOthers_Btn, &QToolButton::clicked, this,
            [this] { MediaLeftOthers_BtnClick(); });
    connect(MediaExit_Btn, &QToolButton::clicked, this, [this] { MediaExit_BtnClick(); });
    // The main window's play button is also hooked up here, so it responds only once this bar has
    // been built.
    connect(PlayVideo_Btn, &QPushButton::clicked, this, [this] { PlayVideo_BtnClick(); });

    // The view's player commands keep the media bar in step.
    connect(MainCameraView, &TVideoCameraDS::playerButtonsChanged, this,
            [this](bool play, bool pause, bool stop) {
                // Play, Pause and Stop follow whatever enable state the view reports, which is how
                // the running, paused and stopped states reach the bar.
                MediaPlay_Btn->setEnabled(play);
                MediaPause_Btn->setEnabled(pause);
                MediaStop_Btn->setEnabled(stop);
            });
    connect(MainCameraView, &TVideoCameraDS::playerRepeatButtonReleased, this,
            [this] { MediaRewind_Btn->setChecked(false); });
    connect(MainCameraView, &TVideoCameraDS::playerExitRequested, this,
            [this] { ExitMediaPlayer(); });
}

void TMainForm::PlayVideo_BtnClick() {
    // The same button both opens a file and leaves the player. It is a leave command while a video
    // is playing, and memory is trimmed after the player closes.
    if (Globals.VideoPlaying) {
        ExitMediaPlayer();
        TrimProcessMemory();
        return;
    }
    ravo::stills::ui::FileDialogRequest dialog;
    // The dialog starts in the folder the AVI list shows.
    dialog.folder = ravo::stills::ui::listFolder(CaptureAvi);
    dialog.filters = {QStringLiteral("Audio Video Interleave  (*.avi)")};
    dialog.filterIndex = 1;
    dialog.defaultSuffix = QStringLiteral("avi");
    const QString path = ravo::stills::ui::askFileName(this, dialog);
    if (path.isEmpty()) return;  // cancelled
    PlayerVideoCom(path);
    // After a successful or failed open, the AVI page is shown and its file list is rebuilt.
    PageControl1->setCurrentIndex(CaptureAvi);
    FileList(CaptureAvi);
}

void TMainForm::PlayerVideoCom(const QString& path) {
    // Connect_BtnClick and RecordVideo_BtnClick are the button handlers, so each is called only
    // while its state is on, to turn it off. The view must be free of the live camera, of
    // recording and of a previous file before OpenPlayer runs.
    if (Globals.CameraConnected) Connect_BtnClick();  // disconnects
    if (Globals.VideoRecording) RecordVideo_BtnClick();
    // Globals.VideoPlaying stays true here, so the failure branch below still knows the bar is
    // shown and must be left.
    if (Globals.VideoPlaying) MainCameraView->ClosePlayer();

    if (!MainCameraView->OpenPlayer(path)) {
        // A player that was open is gone: leave player mode, so the bar and the play
        // button never stand for a file that is not there.
        if (Globals.VideoPlaying) ExitMediaPlayer();
        TMessageBoxDlg::ShowMessageDlg(messageText("CannotPlayVideo_MsgBox"),
                                       messageText("ErrorTitle_MsgBox"), MsgBoxOK, MsgIconError);
        return;
    }
    LogoPanel->hide();
    MainCameraView->show();
    MideaPlay_ToolBar->move(ModeBarPlace);
    MideaPlay_ToolBar->show();
    MideaPlay_ToolBar->raise();
    SetButtonGlyph(PlayVideo_Btn, "stopplay.bmp");
    PlayVideo_Btn->setToolTip(hintText("StopPlayVideo_Btn"));
    // A freshly opened file is running: Play is off, and Pause and Stop are on.
    MediaPlay_Btn->setEnabled(false);
    MediaPause_Btn->setEnabled(true);
    MediaStop_Btn->setEnabled(true);
    // The pressed flip button is the flip the picture is shown with.
    TTntToolButton* byMode[] = {MediaLeftOthers_Btn, MediaLeftSelf_Btn, MediaRightSelf_Btn,
                                MediaRightOthers_Btn};
    // FlipMode indexes byMode, so mode 0 presses Mirror, 1 Rotate 180°, 2 Upside Down and 3
    // Normal. Any value outside 0..3 presses Normal.
    const int mode = MainCameraView->FlipMode;
    (mode >= 0 && mode <= 3 ? byMode[mode] : MediaRightOthers_Btn)->setChecked(true);
    // Set last, so that a failed open above is judged by the previous player state.
    Globals.VideoPlaying = true;
}

void TMainForm::ExitMediaPlayer() {
    // A hidden bar means player mode is not on. A second call therefore changes nothing.
    if (MideaPlay_ToolBar->isHidden()) return;
    Globals.VideoPlaying = false;
    SetButtonGlyph(PlayVideo_Btn, "playvideo.bmp");
    PlayVideo_Btn->setToolTip(hintText("PlayVideo_Btn"));
    MideaPlay_ToolBar->hide();
    // Repeat is released so the next opened file starts without it.
    MediaRewind_Btn->setChecked(false);
    // When ClosePlayer returns false, the logo panel is shown above the view instead.
    if (!MainCameraView->ClosePlayer()) {
        LogoPanel->show();
        LogoPanel->raise();
    }
}

void TMainForm::MediaPlay_BtnClick() {
    // Acts only in a state where Play is enabled, for example while paused or stopped, never while
    // running.
    if (MediaPlay_Btn->isEnabled()) MainCameraView->VideoPlay();
}

void TMainForm::MediaPause_BtnClick() {
    if (MediaPause_Btn->isEnabled()) MainCameraView->VideoPause();
}

void TMainForm::MediaStop_BtnClick() {
    if (MediaStop_Btn->isEnabled()) MainCameraView->VideoStop();
}

void TMainForm::MediaRewind_BtnClick() {
    // Repeat is checkable, and each click is passed to the view whether it was pressed or
    // released.
    MainCameraView->ReVideoPlay();
}

void TMainForm::MediaRightOthers_BtnClick() {
    // Mode 3 is the Normal glyph. Each flip click also asks the view to refresh the player's still
    // picture.
    MainCameraView->SetFlipMode(3);
    MainCameraView->RefreshPlayerStill();
}

void TMainForm::MediaRightSelf_BtnClick() {
    MainCameraView->SetFlipMode(2);
    MainCameraView->RefreshPlayerStill();
}

void TMainForm::MediaLeftSelf_BtnClick() {
    MainCameraView->SetFlipMode(1);
    MainCameraView->RefreshPlayerStill();
}

void TMainForm::MediaLeftOthers_BtnClick() {
    MainCameraView->SetFlipMode(0);
    MainCameraView->RefreshPlayerStill();
}

void TMainForm::MediaExit_BtnClick() {
    ExitMediaPlayer();
}
