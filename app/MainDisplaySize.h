// Figures of the main window's display sizes, kept apart from the widgets so they can be
// checked on their own: the screen the sizes are measured against, the full-screen 4:3
// video, the size that follows the capture format and the places of the single layout.
//
// Coordinates are client coordinates of the main window (the area under the menu bar).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <vector>

namespace ravo::app {

// The screen the display sizes are measured against: the primary screen, unless a test set
// another size (an empty size goes back to the primary screen).
QSize displayScreenSize();
void setDisplayScreenSizeOverride(const QSize& size);
// The part of that screen a window may take (without the desktop's panels); the whole
// screen while a test set its size.
QRect displayAvailableArea();
bool displayScreenOverridden();

// A picture of videoWidth x videoHeight under a button row of rowHeight pixels (and a bar
// row of barHeight below the picture) in a window whose client area may be at most
// maxClient: the picture as large as it fits, at most its own size, keeping its aspect.
QSize fittedVideo(int videoWidth, int videoHeight, int rowHeight, int barHeight,
                  const QSize& maxClient);

// Full Screen (4:3): the picture stands under the button row (top = rowHeight), as high as
// Full Screen's picture (screen height - 108) and at most the client height under the row and
// the bar row below it; width = height x 1.3333334 (at most the client width, the height then
// 3/4 of it); left = (client width - width) x 0.5. Computed in single precision, truncated.
struct FullScreen43 {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
};
FullScreen43 fullScreen43(int screenHeight, const QSize& client, int rowHeight, int barHeight);

// By Resolution: the layout for a capture format on a screen.
struct ByResolutionPlan {
    enum class Kind {
        Oversize,  // the frame is larger than the screen: video panned with Ctrl-drag
        Small,     // 640 x 480 or less: the 640*480 size is used
        Fitting    // the window follows the frame
    } kind = Kind::Fitting;
    QSize client;  // client size of the window
    QRect video;   // place and size of the camera view
    QPoint logo;   // top-left of the logo panel
    bool moveEnable = false;
    QRect moveRange;  // topLeft: smallest left and top, bottomRight: largest (0, 0)
};
ByResolutionPlan byResolutionPlan(const QSize& screen, int videoWidth, int videoHeight,
                                  bool wideVideo, const QSize& logoSize);

// Single layout: the six buttons (Connect, Capture, Record, Play, Return, Exit) in a row of
// n = outer width / button width (at most 6), the rest in a column under the last of the row.
std::array<QPoint, 6> singleLayoutButtons(int outerWidth, const QSize& button);

// Single layout: where the mode tool bars and the mode-button bar go, and the top of the
// camera view's lens position bar.
struct SingleLayoutBars {
    QPoint bars;        // the mode tool bars
    QPoint changeMode;  // ChangeMode_ToolBar
    int lensTop = 0;    // dsLensPositionBar
};
SingleLayoutBars singleLayoutBars(int clientWidth, const QSize& button, int compareWidth,
                                  const QSize& changeMode, int deviceBarHeight);

// The lens position bar (bar wide and at most bar high) at the left or the right edge of a
// view, its top at least `top`, lowered past the boxes it must not cover (the ruler's texts);
// the edge where it can stand highest wins, the left one on a tie. It is shortened to the
// view's height, down to `minHeight`; where no place is free it stands at the left at top.
QRect lensBarPlace(const QSize& view, const QSize& bar, int top, const std::vector<QRect>& avoid,
                   int minHeight);

}  // namespace ravo::app
