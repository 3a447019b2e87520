// The camera's tool bars in the main window: the media bar under the picture, the
// video-control and scene-control bars, the cross-hair and compare bars and the mode
// bar's group, each button wired to the camera's handler.
#include <QButtonGroup>
#include <QFrame>
#include <QPainter>
#include <array>

#include "app/MainForm.h"
#include "camera/CameraController.h"
#include "camera/OverlaySettings.h"
#include "camera/Player.h"
#include "camera/VideoCameraDS.h"

// Builds the camera's tool bars on the main form, laying buttons out by hand at fixed x positions
// and drawing their icons with small painter lambdas. Each Build method first checks that its host
// bar exists and that its first button has not been made yet, so a second call adds no duplicate
// buttons or connections. Every click or slider change is forwarded to a handler on Camera(), with
// camera_ as the connection's context object, so Qt drops the connection when that object is
// destroyed. Flip and mode buttons sit in exclusive QButtonGroups, while the compare bar keeps its
// blend and strip buttons exclusive by hand.
void TMainForm::BuildMediaPlayToolBar() {
    if (!MideaPlay_ToolBar || MediaPlay_Btn) return;
    using ravo::camera::paintedGlyph;

    using ravo::camera::flipGlyph;

    // Running left edge of the next widget: each button advances it by 23 and each divider by 6.
    // Four buttons from 2 sit at 2, 25, 48 and 71, a divider then draws its line at 96, and the
    // next button starts at 100.
    int x = 2;
    auto button = [&](TTntToolButton*& field, const char* name, const QIcon& icon, const char* hint,
                      bool check) {
        field = ravo::camera::makeToolButton(MideaPlay_ToolBar, name, x, icon, hint, check);
        x += 23;
    };
    auto divider = [&] {
        auto* line = new QFrame(MideaPlay_ToolBar);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        // The sunken line starts 2 pixels right of x and is 2 wide, so it sits inside the 6 pixels
        // the divider reserves.
        line->setGeometry(x + 2, 4, 2, 21);
        x += 6;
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
    // Unlike play, pause and stop, the repeat button is created checkable (last argument true), so
    // it shows an on or off state.
    button(MediaRewind_Btn, "MediaRewind_Btn", paintedGlyph([](QPainter& p) {
               // Qt arc angles are in sixteenths of a degree, so this arc starts at 30° and spans
               // 300°. The 60° gap is where the two lines below draw the arrow head.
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
    // QButtonGroup is exclusive by default, so checking one flip button unchecks the other three.
    // Normal is checked below as the starting state.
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

    connect(MediaPlay_Btn, &QToolButton::clicked, camera_.get(),
            [this] { Camera().MediaPlay_BtnClick(); });
    connect(MediaPause_Btn, &QToolButton::clicked, camera_.get(),
            [this] { Camera().MediaPause_BtnClick(); });
    connect(MediaStop_Btn, &QToolButton::clicked, camera_.get(),
            [this] { Camera().MediaStop_BtnClick(); });
    connect(MediaRewind_Btn, &QToolButton::clicked, camera_.get(),
            [this] { Camera().MediaRewind_BtnClick(); });
    // The flip code follows each button's hint, not its name: Normal 3, Upside Down 2, Rotate 180°
    // 1, Mirror 0. The video-control bar uses the same codes for the same glyphs.
    connect(MediaRightOthers_Btn, &QToolButton::clicked, camera_.get(),
            [this] { Camera().MediaFlipClick(3); });
    connect(MediaRightSelf_Btn, &QToolButton::clicked, camera_.get(),
            [this] { Camera().MediaFlipClick(2); });
    connect(MediaLeftSelf_Btn, &QToolButton::clicked, camera_.get(),
            [this] { Camera().MediaFlipClick(1); });
    connect(MediaLeftOthers_Btn, &QToolButton::clicked, camera_.get(),
            [this] { Camera().MediaFlipClick(0); });
    connect(MediaExit_Btn, &QToolButton::clicked, camera_.get(),
            [this] { Camera().ExitMediaPlayer(); });
    // This button goes to the form's own handler with the form as context, not to the camera.
    connect(PlayVideo_Btn, &QPushButton::clicked, this, [this] { PlayVideo_BtnClick(); });

    // The view's player commands keep the media bar in step.
    connect(MainCameraView, &TVideoCameraDS::playerButtonsChanged, camera_.get(),
            [this](bool play, bool pause, bool stop) {
                // Forwards the view's play, pause and stop flags so the media bar's buttons match
                // the player.
                Camera().PlayerButtonsChanged(play, pause, stop);
            });
    connect(MainCameraView, &TVideoCameraDS::playerRepeatButtonReleased, camera_.get(),
            [this] { Camera().PlayerRepeatReleased(); });
    connect(MainCameraView, &TVideoCameraDS::playerExitRequested, camera_.get(),
            [this] { Camera().ExitMediaPlayer(); });
}

// Builds the video-control bar, then the scene-control bar if that bar exists. The guard uses
// VideoCtrlTB_RightOthers as the mark of an earlier build. The three track bars and
// VideoCtrlTB_WhiteBlanceSet are used without a null check, so they must already exist when this
// runs.
void TMainForm::BuildVideoCtrlToolBar() {
    if (!VideoCtrl_ToolBar || VideoCtrlTB_RightOthers) return;
    using ravo::camera::flipGlyph;
    using ravo::camera::paintedGlyph;
    using ravo::vcl::make;

    // Unlike the media bar, positions here are passed explicitly: the flip buttons sit 23 apart at
    // 2, 25, 48 and 71, followed by a 4-pixel divider at 94 and the first setting button at 99.
    auto button = [&](TToolBar* bar, TTntToolButton*& field, const char* name, int x,
                      const QIcon& icon, const char* hint, bool check) {
        field = ravo::camera::makeToolButton(bar, name, x, icon, hint, check);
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
    // The divider on this bar is a disabled 4-pixel tool button, not a QFrame.
    VideoCtrlTB_TabDiv2 = make<TTntToolButton>(VideoCtrl_ToolBar, "VideoCtrlTB_TabDiv2");
    VideoCtrlTB_TabDiv2->setGeometry(94, 2, 4, 25);
    VideoCtrlTB_TabDiv2->setEnabled(false);

    button(VideoCtrl_ToolBar, VideoCtrlTB_Brightness, "VideoCtrlTB_Brightness", 99,
           paintedGlyph([](QPainter& p) {  // sun
               p.drawEllipse(QPointF(10, 10), 3.5, 3.5);
               // Eight rays 45° apart. Each one is drawn after translating to the centre and
               // rotating, and save/restore undoes that transform so the rotations do not add up.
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
               // Qt angles run counter-clockwise from three o'clock, so a pie from 90° spanning
               // 180° fills the left half of the disc.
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
    // All three sliders start disabled when the bar is built.
    for (TTntTrackBar* bar :
         {VideoCtrlTB_BrightnessTKB, VideoCtrlTB_ContrastTKB, VideoCtrlTB_ExposureTKB})
        bar->setEnabled(false);  // usable while its button is down
    VideoCtrlTB_BrightnessTKB->setToolTip(QStringLiteral("Brightness"));
    VideoCtrlTB_ContrastTKB->setToolTip(QStringLiteral("Contrast"));
    VideoCtrlTB_ExposureTKB->setToolTip(QStringLiteral("Exposure"));
    VideoCtrlTB_WhiteBlanceSet->setToolTip(QStringLiteral("White Balance"));

    // Codes match the media bar by glyph: LeftSelf shows the Mirror glyph and sends 0, LeftOthers
    // shows Rotate 180° and sends 1.
    connect(VideoCtrlTB_LeftSelf, &QToolButton::clicked, camera_.get(),
            [this] { Camera().VideoCtrlTB_FlipClick(0); });
    connect(VideoCtrlTB_LeftOthers, &QToolButton::clicked, camera_.get(),
            [this] { Camera().VideoCtrlTB_FlipClick(1); });
    connect(VideoCtrlTB_RightSelf, &QToolButton::clicked, camera_.get(),
            [this] { Camera().VideoCtrlTB_FlipClick(2); });
    connect(VideoCtrlTB_RightOthers, &QToolButton::clicked, camera_.get(),
            [this] { Camera().VideoCtrlTB_FlipClick(3); });
    connect(VideoCtrlTB_Brightness, &QToolButton::clicked, camera_.get(),
            [this] { Camera().VideoCtrlTB_BrightnessClick(); });
    connect(VideoCtrlTB_Contrast, &QToolButton::clicked, camera_.get(),
            [this] { Camera().VideoCtrlTB_ContrastClick(); });
    connect(VideoCtrlTB_Exposure, &QToolButton::clicked, camera_.get(),
            [this] { Camera().VideoCtrlTB_ExposureClick(); });
    // QSlider emits valueChanged for setValue calls as well as for user drags, so these handlers
    // also run whenever code changes a slider's value.
    connect(VideoCtrlTB_BrightnessTKB, &QSlider::valueChanged, camera_.get(),
            [this] { Camera().VideoCtrlTB_BrightnessTKBChange(); });
    connect(VideoCtrlTB_ContrastTKB, &QSlider::valueChanged, camera_.get(),
            [this] { Camera().VideoCtrlTB_ContrastTKBChange(); });
    connect(VideoCtrlTB_ExposureTKB, &QSlider::valueChanged, camera_.get(),
            [this] { Camera().VideoCtrlTB_ExposureTKBChange(); });
    // The mode buttons are checked for null here because they may be absent. The group built in
    // BuildOverlayToolBars also skips null mode buttons.
    if (ChangeModeTB_VideoCtrl)
        connect(ChangeModeTB_VideoCtrl, &QToolButton::clicked, camera_.get(),
                [this] { Camera().ChangeModeTB_VideoCtrlClick(); });
    if (ChangeModeTB_DeviceCtrl)
        connect(ChangeModeTB_DeviceCtrl, &QToolButton::clicked, camera_.get(),
                [this] { Camera().ChangeModeTB_DeviceCtrlClick(); });
    // Each connect sets the bars up again from the camera.
    connect(MainCameraView, &TVideoCameraDS::previewStarted, camera_.get(),
            [this] { Camera().VideoCtrlTB_InitButtons(); });

    // The scene-control bar: present, without effect.
    if (SceneControl_ToolBar) {
        // The inner lambda captures only the pointer, not the characters, so the text passed in
        // should be a string literal or otherwise outlive the icon's painting.
        auto textGlyph = [](const char* text) {
            return paintedGlyph([text](QPainter& p) {
                QFont f = p.font();
                // An 8-pixel bold font keeps three letters such as "AGC" inside the 20 by 20 cell,
                // centred by AlignCenter.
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
        // The adjust bar starts at 75, just after the third button's slot (48 + 23 = 71) plus a
        // small gap, and is 150 wide.
        SceneCtrl_AdjustBar->setGeometry(75, 2, 150, 25);
        SceneCtrl_AdjustBar->setToolTip(QStringLiteral("Adjust"));
    }
}

// Builds the cross-hair and compare bars, the mode buttons' group and their connections. The guard
// needs both bars present and uses CrossTB_Cross as the mark of an earlier build.
void TMainForm::BuildOverlayToolBars() {
    if (!Cross_ToolBar || !Compare_ToolBar || CrossTB_Cross) return;
    using ravo::camera::paintedGlyph;
    using ravo::vcl::make;

    auto button = [&](TToolBar* bar, TTntToolButton*& field, const char* name, int x,
                      const QIcon& icon, const char* hint, bool check) {
        field = ravo::camera::makeToolButton(bar, name, x, icon, hint, check);
    };
    // Each slider is given its range and starting value before any valueChanged connection exists,
    // so setting them up does not call a camera handler. QSlider clamps a starting value that lies
    // outside 0..maximum.
    auto track = [&](TToolBar* bar, TTntTrackBar*& field, const char* name, int x, int width,
                     int maximum, int position, const char* hint) {
        field = make<TTntTrackBar>(bar, name);
        field->setOrientation(Qt::Horizontal);
        field->setGeometry(x, 2, width, 25);
        field->setRange(0, maximum);
        field->setValue(position);
        field->setToolTip(QString::fromUtf8(hint));
    };

    // Cross-hair bar: four figures, each with its size bar, then colour and clear.
    button(Cross_ToolBar, CrossTB_Cross, "CrossTB_Cross", 2, paintedGlyph([](QPainter& p) {
               p.drawLine(3, 10, 17, 10);
               p.drawLine(10, 3, 10, 17);
           }),
           "Cross-hair", true);
    // Each figure button takes 23 pixels and each 60-wide slider 62 with its gap: 25 + 62 = 87 for
    // Area, and 110 + 62 = 172 for Rect.
    track(Cross_ToolBar, CrossTB_CrossSB, "CrossTB_CrossSB", 25, 60, 200, CrossHairSize,
          "Cross-hair size");
    button(Cross_ToolBar, CrossTB_Area, "CrossTB_Area", 87, paintedGlyph([](QPainter& p) {
               // Each entry is a corner (x, y) with the inward direction (dx, dy), and 4-pixel
               // legs are drawn from it. For example, (17, 3, -1, 1) draws lines to (13, 3) and to
               // (17, 7).
               for (const auto& [x, y, dx, dy] :
                    {std::array{3, 3, 1, 1}, std::array{17, 3, -1, 1}, std::array{3, 17, 1, -1},
                     std::array{17, 17, -1, -1}}) {
                   p.drawLine(x, y, x + 4 * dx, y);
                   p.drawLine(x, y, x, y + 4 * dy);
               }
           }),
           "Area corners", true);
    track(Cross_ToolBar, CrossTB_AreaSB, "CrossTB_AreaSB", 110, 60, 150, CrossAreaSize,
          "Area size");
    button(Cross_ToolBar, CrossTB_Rect, "CrossTB_Rect", 172,
           paintedGlyph([](QPainter& p) { p.drawRect(QRectF(3, 5, 14, 10)); }), "Rectangle", true);
    track(Cross_ToolBar, CrossTB_RectSB, "CrossTB_RectSB", 195, 60, 100, CrossRectSize,
          "Rectangle size");
    button(Cross_ToolBar, CrossTB_Circle, "CrossTB_Circle", 257,
           paintedGlyph([](QPainter& p) { p.drawEllipse(QRectF(3, 3, 14, 14)); }), "Circle", true);
    track(Cross_ToolBar, CrossTB_CircleSB, "CrossTB_CircleSB", 280, 60, 300, CrossCircleSize,
          "Circle size");
    button(Cross_ToolBar, CrossTB_LineColor, "CrossTB_LineColor", 344,
           paintedGlyph([](QPainter& p) {
               p.setBrush(QColor(220, 30, 30));
               p.drawRect(QRectF(3, 3, 14, 14));
           }),
           "Line Colour", false);
    button(Cross_ToolBar, CrossTB_Clear, "CrossTB_Clear", 368, paintedGlyph([](QPainter& p) {
               p.drawLine(4, 4, 16, 16);
               p.drawLine(16, 4, 4, 16);
           }),
           "Clear", false);
    // Arrow keys and page keys both move these sliders by 2. Each slider captures itself, so the
    // single handler CrossTB_SizeChange can tell which figure changed.
    for (TTntTrackBar* bar : {CrossTB_CrossSB, CrossTB_AreaSB, CrossTB_RectSB, CrossTB_CircleSB}) {
        bar->setSingleStep(2);
        bar->setPageStep(2);
        connect(bar, &QSlider::valueChanged, camera_.get(),
                [this, bar] { Camera().CrossTB_SizeChange(bar); });
    }
    // The clicked button is passed in, so one handler serves all four figures.
    for (TTntToolButton* b : {CrossTB_Cross, CrossTB_Area, CrossTB_Rect, CrossTB_Circle})
        connect(b, &QToolButton::clicked, camera_.get(),
                [this, b] { Camera().CrossTB_FigureClick(b); });
    connect(CrossTB_LineColor, &QToolButton::clicked, camera_.get(),
            [this] { Camera().CrossTB_LineColorClick(); });
    connect(CrossTB_Clear, &QToolButton::clicked, camera_.get(),
            [this] { Camera().CrossTB_ClearClick(); });

    // Compare bar.
    auto picture = [](bool filled) {
        // picture(true) fills the frame in teal; with false only the outline is drawn.
        return paintedGlyph([filled](QPainter& p) {
            if (filled) p.setBrush(QColor(40, 170, 160));
            p.drawRect(QRectF(3, 4, 14, 12));
        });
    };
    // Draws the full frame, then fills only part of it. QRectF(3, 4, 6, 12) is the left 6 of the
    // 14-wide frame, (11, 4, 6, 12) the right 6, and the full frame is used for Blend.
    auto strip = [](QRectF part) {
        return paintedGlyph([part](QPainter& p) {
            p.drawRect(QRectF(3, 4, 14, 12));
            p.setBrush(QColor(40, 170, 160));
            p.drawRect(part);
        });
    };
    button(Compare_ToolBar, CompareTB_AssignWindowsImage, "CompareTB_AssignWindowsImage", 2,
           picture(true), "Compare with the still image", true);
    button(Compare_ToolBar, CompareTB_AssignFile, "CompareTB_AssignFile", 25,
           paintedGlyph([](QPainter& p) {  // a folder
               p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(8, 6), QPointF(10, 8),
                                        QPointF(18, 8), QPointF(18, 16), QPointF(2, 16)}));
           }),
           "Compare with a picture file", true);
    button(Compare_ToolBar, CompareTB_Compare, "CompareTB_Compare", 50, strip(QRectF(3, 4, 14, 12)),
           "Blend", true);
    button(Compare_ToolBar, CompareTB_LeftRight, "CompareTB_LeftRight", 73,
           strip(QRectF(3, 4, 6, 12)), "Left strip", true);
    button(Compare_ToolBar, CompareTB_RightLeft, "CompareTB_RightLeft", 96,
           strip(QRectF(11, 4, 6, 12)), "Right strip", true);
    button(Compare_ToolBar, CompareTB_TopBottom, "CompareTB_TopBottom", 119,
           strip(QRectF(3, 4, 14, 5)), "Top strip", true);
    button(Compare_ToolBar, CompareTB_BottomTop, "CompareTB_BottomTop", 142,
           strip(QRectF(3, 11, 14, 5)), "Bottom strip", true);
    button(Compare_ToolBar, CompareTB_WinImg_Mode, "CompareTB_WinImg_Mode", 167, QIcon(),
           "Move the strip", true);
    // The strip slider runs from 0 to 100 and starts at 0; the transparency slider runs from 0 to
    // 10 and starts at 5.
    track(Compare_ToolBar, CompareTB_SideRatioSB, "CompareTB_SideRatioSB", 192, 70, 100, 0,
          "Strip");
    track(Compare_ToolBar, CompareTB_TransparentSB, "CompareTB_TransparentSB", 266, 70, 10, 5,
          "Transparency");
    button(Compare_ToolBar, CompareTB_knockoutColor, "CompareTB_knockoutColor", 340,
           paintedGlyph([](QPainter& p) {
               p.setBrush(Qt::white);
               p.drawRect(QRectF(3, 3, 14, 14));
               p.drawLine(3, 17, 17, 3);
           }),
           "Transparent Colour", false);
    button(Compare_ToolBar, CompareTB_CombineNone, "CompareTB_CombineNone", 365,
           paintedGlyph([](QPainter& p) {  // camera
               p.drawRect(QRectF(2, 6, 16, 11));
               p.drawEllipse(QRectF(7, 8, 7, 7));
           }),
           "Snapshot with the reference", true);
    // The button was created with an empty icon; this double-headed arrow replaces it.
    CompareTB_WinImg_Mode->setIcon(paintedGlyph([](QPainter& p) {  // image 10: sizes the strip
        p.drawLine(3, 10, 17, 10);
        p.drawLine(3, 10, 6, 7);
        p.drawLine(3, 10, 6, 13);
        p.drawLine(17, 10, 14, 7);
        p.drawLine(17, 10, 14, 13);
    }));
    // These four controls start disabled when the bar is built.
    CompareTB_WinImg_Mode->setEnabled(false);
    CompareTB_SideRatioSB->setEnabled(false);
    CompareTB_TransparentSB->setEnabled(false);
    CompareTB_CombineNone->setEnabled(false);

    connect(CompareTB_AssignWindowsImage, &QToolButton::clicked, camera_.get(),
            [this] { Camera().CompareTB_AssignWindowsImageClick(); });
    connect(CompareTB_AssignFile, &QToolButton::clicked, camera_.get(),
            [this] { Camera().CompareTB_AssignFileClick(); });
    // Blend and the four strip buttons are kept mutually exclusive by hand rather than by a group.
    // Clicking a checked checkable button unchecks it, so setChecked(true) puts it back, and the
    // checks are set before the camera handler runs.
    connect(CompareTB_Compare, &QToolButton::clicked, camera_.get(), [this] {
        for (TTntToolButton* b :
             {CompareTB_LeftRight, CompareTB_RightLeft, CompareTB_TopBottom, CompareTB_BottomTop})
            b->setChecked(false);
        CompareTB_Compare->setChecked(true);
        Camera().CompareTB_CompareClick();
    });
    // The array is captured by value into each lambda. i + 1 gives the strip codes LeftRight 1,
    // RightLeft 2, TopBottom 3 and BottomTop 4.
    const std::array<TTntToolButton*, 4> strips{CompareTB_LeftRight, CompareTB_RightLeft,
                                                CompareTB_TopBottom, CompareTB_BottomTop};
    for (int i = 0; i < 4; ++i) {
        connect(strips[i], &QToolButton::clicked, camera_.get(), [this, i, strips] {
            CompareTB_Compare->setChecked(false);
            // Only the clicked strip stays checked. Re-checking it here also undoes the toggle off
            // when the user clicks the strip that is already active.
            for (int k = 0; k < 4; ++k) strips[k]->setChecked(k == i);
            Camera().CompareTB_StripClick(i + 1);
        });
    }
    connect(CompareTB_WinImg_Mode, &QToolButton::clicked, camera_.get(),
            [this] { Camera().CompareTB_WinImg_ModeClick(); });
    connect(CompareTB_SideRatioSB, &QSlider::valueChanged, camera_.get(),
            [this] { Camera().CompareTB_SideRatioSBChange(); });
    connect(CompareTB_TransparentSB, &QSlider::valueChanged, camera_.get(),
            [this] { Camera().CompareTB_TransparentSBChange(); });
    connect(CompareTB_knockoutColor, &QToolButton::clicked, camera_.get(),
            [this] { Camera().CompareTB_knockoutColorClick(); });
    connect(CompareTB_CombineNone, &QToolButton::clicked, camera_.get(),
            [this] { Camera().CompareTB_CombineNoneClick(); });

    // The six mode buttons are one group: exactly one mode is chosen once any is, and a
    // click on the chosen one keeps it (its handler runs again).
    auto* modes = new QButtonGroup(ChangeMode_ToolBar);
    modes->setObjectName(QStringLiteral("ChangeMode_Group"));
    // Exclusive is set explicitly, though it is already QButtonGroup's default.
    modes->setExclusive(true);
    // Null mode buttons are skipped, so the group holds only the buttons that exist.
    for (TTntToolButton* b : {ChangeModeTB_Compare, ChangeModeTB_Cross, ChangeModeTB_VideoCtrl,
                              ChangeModeTB_Draw, ChangeModeTB_SceneCtrl, ChangeModeTB_DeviceCtrl})
        if (b) modes->addButton(b);

    // Mode bar buttons of this file.
    connect(ChangeModeTB_Compare, &QToolButton::clicked, camera_.get(),
            [this] { Camera().ChangeModeTB_CompareClick(); });
    connect(ChangeModeTB_Cross, &QToolButton::clicked, camera_.get(),
            [this] { Camera().ChangeModeTB_CrossClick(); });
    connect(ChangeModeTB_SceneCtrl, &QToolButton::clicked, camera_.get(),
            [this] { Camera().ChangeModeTB_SceneCtrlClick(); });

    // Called last, once all the overlay bars' widgets have been made, and only when the guard at
    // the top has let the build run.
    ConnectCameraWidgets();
}
