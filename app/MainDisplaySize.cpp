// Display sizes of the main window: the sizes of the Window menu, the two layouts of the
// button row and tool bars, the screen test of the menu and the resize handler.
//
// Each size sets the window (size, place, normal or maximised), the camera view's size and
// place, the logo panel over it and one of the two layouts. The window's client area is the
// central widget under the menu bar; a client size is turned into a window size by adding
// the menu bar's height at that width.
#include "app/MainDisplaySize.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "app/MainForm.h"
#include "camera/VideoCameraDS.h"
#include "common/core/Globalvar.h"
#include "measure/CameraMeasure.h"
#include "measure/core/RulerScale.h"

namespace ravo::app {

namespace {
std::optional<QSize> screenOverride;
}

QSize displayScreenSize() {
    if (screenOverride) return *screenOverride;
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().size();
    return {1024, 768};
}

bool displayScreenOverridden() {
    return screenOverride.has_value();
}

QRect displayAvailableArea() {
    if (screenOverride) return QRect(QPoint(0, 0), *screenOverride);
    if (QScreen* s = QGuiApplication::primaryScreen()) return s->availableGeometry();
    return QRect(QPoint(0, 0), displayScreenSize());
}

QSize fittedVideo(int videoWidth, int videoHeight, int rowHeight, int barHeight,
                  const QSize& maxClient) {
    if (videoWidth <= 0 || videoHeight <= 0) return {videoWidth, videoHeight};
    const double sx = double(maxClient.width()) / videoWidth;
    const double sy = double(maxClient.height() - rowHeight - barHeight) / videoHeight;
    const double s = std::min({1.0, sx, sy});
    if (s >= 1.0) return {videoWidth, videoHeight};
    return {std::max(1, int(videoWidth * s)), std::max(1, int(videoHeight * s))};
}

void setDisplayScreenSizeOverride(const QSize& size) {
    if (size.isEmpty())
        screenOverride.reset();
    else
        screenOverride = size;
}

FullScreen43 fullScreen43(int screenHeight, const QSize& client, int rowHeight, int barHeight) {
    // Single precision on purpose: the figures are those of float arithmetic.
    const float room = static_cast<float>(client.height() - rowHeight - barHeight);
    float height = std::min(static_cast<float>(screenHeight - 108), room);
    float width = height * 1.3333334f;
    if (width > static_cast<float>(client.width())) {
        width = static_cast<float>(client.width());
        height = width * 0.75f;
    }
    FullScreen43 r;
    r.height = std::max(1, static_cast<int>(height));
    r.width = std::max(1, static_cast<int>(width));
    r.left = static_cast<int>(static_cast<float>(client.width() - r.width) * 0.5f);
    r.top = rowHeight;
    return r;
}

ByResolutionPlan byResolutionPlan(const QSize& screen, int vw, int vh, bool wideVideo,
                                  const QSize& logoSize) {
    const int sw = screen.width();
    const int sh = screen.height();
    ByResolutionPlan p;
    if (vw > sw || vh > sh) {
        // Larger than the screen: the window fills the screen and the picture is panned.
        p.kind = ByResolutionPlan::Kind::Oversize;
        int top = 0, left = 0, clientHeight = vh, clientWidth = vw;
        if (vh > sh) {
            clientHeight = sh;
            top = (sh - vh) / 2;
        }
        if (vw > sw) {
            clientWidth = sw;
            left = (sw - vw) / 2;
        }
        const int height = wideVideo ? static_cast<int>(vw * 0.5625) : static_cast<int>(vw * 0.75);
        p.client = QSize(clientWidth, clientHeight);
        p.video = QRect(left, top, vw, height);
        p.logo = QPoint((sw - logoSize.width()) / 2, (sh - logoSize.height()) / 2 + 60);
        p.moveEnable = true;
        p.moveRange = QRect(QPoint(sw - vw, sh - vh), QPoint(0, 0));
        return p;
    }
    if (vw <= 640 && vh <= 480) {
        p.kind = ByResolutionPlan::Kind::Small;
        return p;
    }
    p.kind = ByResolutionPlan::Kind::Fitting;
    p.client = QSize(vw == 640 && sw > vw + 84 ? vw + 80 : vw, vh + 60);
    p.video = QRect(0, 60, vw, vh);
    p.logo = QPoint((vw - logoSize.width()) / 2, (vh - logoSize.height()) / 2 + 60);
    return p;
}

std::array<QPoint, 6> singleLayoutButtons(int outerWidth, const QSize& button) {
    const int w = button.width();
    const int h = button.height();
    // At least one button stands in the row, so the column never leaves the window.
    const int n = std::clamp(w > 0 ? outerWidth / w : 1, 1, 6);
    std::array<QPoint, 6> places;
    for (int k = 0; k < 6; ++k)
        places[k] = k < n ? QPoint(w * k, 0) : QPoint(w * (n - 1), h * (k - (n - 1)));
    return places;
}

SingleLayoutBars singleLayoutBars(int clientWidth, const QSize& button, int compareWidth,
                                  const QSize& changeMode, int deviceBarHeight) {
    const int row = 6 * button.width();
    const int rest = std::abs(clientWidth - row);
    SingleLayoutBars b;
    if (rest >= changeMode.width() + compareWidth + 4) {
        b.bars = QPoint(row, 0);
        b.changeMode = QPoint(row + compareWidth, 0);
        b.lensTop = button.height();
    } else if (rest >= compareWidth) {
        b.bars = QPoint(row, 0);
        b.changeMode = QPoint(row, changeMode.height());
        b.lensTop = deviceBarHeight;
    } else {
        b.bars = QPoint(0, button.height());
        b.changeMode = QPoint(compareWidth, button.height());
        b.lensTop = deviceBarHeight;
    }
    return b;
}

QRect lensBarPlace(const QSize& view, const QSize& bar, int top, const std::vector<QRect>& avoid,
                   int minHeight) {
    const int width = std::min(bar.width(), view.width());
    const int lowest = std::min(bar.height(), minHeight);
    std::optional<QRect> best;
    for (const int x : {0, view.width() - width}) {
        int y = std::max(0, top);
        for (bool moved = true; moved;) {
            moved = false;
            const QRect r(x, y, width, std::min(bar.height(), view.height() - y));
            if (r.height() < lowest) {
                y = -1;
                break;
            }
            for (const QRect& a : avoid)
                if (r.intersects(a)) {
                    y = a.bottom() + 2;
                    moved = true;
                }
        }
        if (y < 0) continue;
        const QRect r(x, y, width, std::min(bar.height(), view.height() - y));
        if (!best || r.top() < best->top()) best = r;
    }
    return best ? *best : QRect(0, std::max(0, top), width, bar.height());
}

}  // namespace ravo::app

using ravo::app::displayScreenSize;

namespace {

// Window-state changes the size handlers make themselves are not the user's maximise or
// restore; the resize handler leaves them alone.
int ownStateChange = 0;
struct OwnStateChange {
    OwnStateChange() { ++ownStateChange; }
    ~OwnStateChange() { --ownStateChange; }
};

// The fixed sizes 1 to 8: menu item and video size; the client is the video plus the
// 60-pixel button row above it.
struct FixedSize {
    TTntMenuItem* TMainForm::*item;
    int videoWidth;
    int videoHeight;
};
const FixedSize kFixedSizes[8] = {
    {&TMainForm::N640_480_Screen, 640, 480},   {&TMainForm::N800_600_Screen, 800, 600},
    {&TMainForm::N1024_576_Screen, 1024, 576}, {&TMainForm::N1024_768_Screen, 1024, 768},
    {&TMainForm::N1280_720_Screen, 1280, 720}, {&TMainForm::N1280_800_Screen, 1280, 800},
    {&TMainForm::N1280_960_Screen, 1280, 960}, {&TMainForm::N1600_1200_Screen, 1600, 1200},
};
constexpr int kButtonRow = 60;  // top of the video in the enlarged sizes

TTntMenuItem* sizeItem(TMainForm& f, int mode) {
    switch (mode) {
        case 0:
            return f.NNormal_Screen;
        case 9:
            return f.NFull_Screen_4_3;
        case 10:
            return f.NFull_Screen;
        case 11:
            return f.NBy_Resolution;
        case 12:
            return f.NDevCtrlToolbar;
        default:
            return f.*kFixedSizes[mode - 1].item;
    }
}

int menuHeight(TMainForm& f, int width) {
    if (!f.MainMenu1) return 0;
    const int h = f.MainMenu1->heightForWidth(width);
    return h > 0 ? h : f.MainMenu1->sizeHint().height();
}

QSize windowForClient(TMainForm& f, const QSize& client) {
    return {client.width(), client.height() + menuHeight(f, client.width())};
}

// Normal state at a fixed window size.
void normalWindow(TMainForm& f, const QSize& window) {
    OwnStateChange guard;
    f.ResizeWasMaximised = false;
    if (f.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        f.setWindowState(Qt::WindowNoState);
    f.setFixedSize(window);
}

// The window manager's frame around the client window (nothing before the first show).
QMargins frameOf(TMainForm& f) {
    const QRect outer = f.frameGeometry();
    const QRect inner = f.geometry();
    return {std::max(0, inner.left() - outer.left()), std::max(0, inner.top() - outer.top()),
            std::max(0, outer.right() - inner.right()),
            std::max(0, outer.bottom() - inner.bottom())};
}

// The largest client area a normal window may have on the screen: the available area less
// the frame and the menu bar, so the menu bar always stays reachable.
QSize maxClientSize(TMainForm& f, int width) {
    const QRect area = ravo::app::displayAvailableArea();
    const QMargins frame = frameOf(f);
    return {area.width() - frame.left() - frame.right(),
            area.height() - frame.top() - frame.bottom() - menuHeight(f, width)};
}

// Centred on the screen, with the frame kept inside the available area (the place is that
// of the frame's top-left corner).
void centreWindow(TMainForm& f, const QSize& window) {
    const QSize screen = displayScreenSize();
    const QRect area = ravo::app::displayAvailableArea();
    const QMargins frame = frameOf(f);
    const int outerW = window.width() + frame.left() + frame.right();
    const int outerH = window.height() + frame.top() + frame.bottom();
    int x = (screen.width() - window.width()) / 2;
    int y = (screen.height() - window.height()) / 2;
    x = std::max(std::min(x, area.right() + 1 - outerW), area.left());
    y = std::max(std::min(y, area.bottom() + 1 - outerH), area.top());
    f.move(x, y);
}

// The height of the row the mode tool bars take under the picture when the window is too
// narrow to hold them beside the button row (0 when they stand beside it).
int barRowUnderPicture(TMainForm& f, int clientWidth) {
    const int row = 6 * f.Connect_Btn->width();
    return std::abs(clientWidth - row) < f.Compare_ToolBar->width() ? f.ChangeMode_ToolBar->height()
                                                                    : 0;
}

// Maximised state; returns the client size. Restoring from a size chosen in the menu
// brings back Normal.
QSize maximisedWindow(TMainForm& f) {
    OwnStateChange guard;
    f.SavedDisplaySizeMode = 0;
    f.ResizeWasMaximised = true;
    f.ResizeWasMinimised = false;
    f.setMinimumSize(0, 0);
    f.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Without a window manager nobody else gives the window the work area; the geometry
    // goes first, as moving a window takes its maximised state away.
    QScreen* screen = f.screen() ? f.screen() : QGuiApplication::primaryScreen();
    const QRect area = ravo::app::displayScreenOverridden() || !screen
                           ? ravo::app::displayAvailableArea()
                           : screen->availableGeometry();
    if (!(f.windowState() & Qt::WindowMaximized)) f.setGeometry(area);
    f.setWindowState((f.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    return {area.width(), area.height() - menuHeight(f, area.width())};
}

void placeVideo(TMainForm& f, const QRect& video) {
    f.MainCameraView->ResizeVideoWindow(video.width(), video.height());
    f.MainCameraView->move(video.topLeft());
}

// Steps shared by every size after the window and the video are in place.
void finishDisplaySize(TMainForm& f, int mode, const QSize& client) {
    if (mode != 0) f.update();
    sizeItem(f, mode)->setChecked(true);
    if (mode == 0)
        f.AdjustBothWindowButton();
    else
        f.AdjustSingleWindowButton();
    f.DisplaySizeMode = mode;
    // The figures follow the view's new size; not while the cross-hair or compare overlay
    // owns the overlay bitmap.
    if (!Globals.CrossCompareOverlay && Globals.CameraConnected && f.Measure().MainMeasure) {
        auto& engine = f.Measure().MainMeasure->engine();
        engine.setViewSize(f.MainCameraView->width(), f.MainCameraView->height());
        engine.ChangeWindows();
    }
    f.FullForm_Panel->setGeometry(QRect(QPoint(0, 0), client));
    if (mode == 0) f.FullForm_Panel->hide();
}

// Sizes 0 to 10.
void applyDisplaySize(TMainForm& f, int mode) {
    if (f.DisplaySizeMode == mode) {
        sizeItem(f, mode)->setChecked(true);
        return;
    }
    f.MainCameraView->dsSetWindowMoveEnable(false);
    const QSize screen = displayScreenSize();
    const QSize logo = f.LogoPanel->size();
    QSize client;
    QRect video;
    QPoint logoAt;
    if (mode == 0) {
        const QSize window(806, 600);
        normalWindow(f, window);
        centreWindow(f, window);
        client = QSize(window.width(), window.height() - menuHeight(f, window.width()));
        video = QRect(0, 64, 400, 300);
        logoAt = video.topLeft();
    } else if (mode <= 8) {
        const FixedSize& row = kFixedSizes[mode - 1];
        // The mode bars get a row of their own under the picture when they do not fit
        // beside the buttons; a window larger than the screen shows the picture smaller.
        int bars = barRowUnderPicture(f, row.videoWidth);
        QSize shown = ravo::app::fittedVideo(row.videoWidth, row.videoHeight, kButtonRow, bars,
                                             maxClientSize(f, row.videoWidth));
        if (barRowUnderPicture(f, shown.width()) != bars) {  // the smaller picture is narrower
            bars = barRowUnderPicture(f, shown.width());
            shown = ravo::app::fittedVideo(row.videoWidth, row.videoHeight, kButtonRow, bars,
                                           maxClientSize(f, row.videoWidth));
        }
        client = QSize(shown.width(), shown.height() + kButtonRow + bars);
        const QSize window = windowForClient(f, client);
        normalWindow(f, window);
        centreWindow(f, window);
        video = QRect(0, kButtonRow, shown.width(), shown.height());
        logoAt = QPoint((video.width() - logo.width()) / 2,
                        (video.height() - logo.height()) / 2 + kButtonRow);
    } else if (mode == 9) {
        // The picture under the button row, like Full Screen's, so neither the buttons nor
        // the mode bars beside them cover its top (the magnification, a ruler's label).
        client = maximisedWindow(f);
        const ravo::app::FullScreen43 full = ravo::app::fullScreen43(
            screen.height(), client, kButtonRow, barRowUnderPicture(f, client.width()));
        video = QRect(full.left, full.top, full.width, full.height);
        logoAt = QPoint((client.width() - logo.width()) / 2,
                        (video.height() - logo.height()) / 2 + full.top);
    } else {
        client = maximisedWindow(f);
        video = QRect(0, kButtonRow, screen.width(), screen.height() - 108);
        logoAt = QPoint((video.width() - logo.width()) / 2,
                        (video.height() - logo.height()) / 2 + kButtonRow);
    }
    placeVideo(f, video);
    f.LogoPanel->move(logoAt);
    finishDisplaySize(f, mode, client);
}

// A button and its grey panel take one place. A button that lives inside its panel moves
// with it.
void placeButton(QWidget* button, QWidget* panel, const QPoint& at) {
    panel->move(at);
    if (button->parentWidget() == panel)
        button->move(0, 0);
    else
        button->move(at);
}

// The tool bars lie over the buttons and the video in the enlarged sizes; they paint their
// own background so nothing under them shows through.
void opaque(QWidget* bar) {
    if (!bar->autoFillBackground()) bar->setAutoFillBackground(true);
}

void showInFront(QWidget* w) {
    w->show();
    w->raise();
}

}  // namespace

// ---- Window menu ----

void TMainForm::NNormal_ScreenClick() {
    applyDisplaySize(*this, 0);
}
void TMainForm::N640_480_ScreenClick() {
    applyDisplaySize(*this, 1);
}
void TMainForm::N800_600_ScreenClick() {
    applyDisplaySize(*this, 2);
}
void TMainForm::N1024_576_ScreenClick() {
    applyDisplaySize(*this, 3);
}
void TMainForm::N1024_768_ScreenClick() {
    applyDisplaySize(*this, 4);
}
void TMainForm::N1280_720_ScreenClick() {
    applyDisplaySize(*this, 5);
}
void TMainForm::N1280_800_ScreenClick() {
    applyDisplaySize(*this, 6);
}
void TMainForm::N1280_960_ScreenClick() {
    applyDisplaySize(*this, 7);
}
void TMainForm::N1600_1200_ScreenClick() {
    applyDisplaySize(*this, 8);
}
void TMainForm::NFull_Screen_4_3Click() {
    applyDisplaySize(*this, 9);
}
void TMainForm::NFull_ScreenClick() {
    applyDisplaySize(*this, 10);
}

void TMainForm::NBy_ResolutionClick() {
    if (DisplaySizeMode == 11 && !CaptureSizeChanged) {
        NBy_Resolution->setChecked(true);
        return;
    }
    MainCameraView->dsSetWindowMoveEnable(false);
    const ravo::app::ByResolutionPlan plan = ravo::app::byResolutionPlan(
        displayScreenSize(), VideoWidth, VideoHeight, Globals.WideVideo, LogoPanel->size());
    if (plan.kind == ravo::app::ByResolutionPlan::Kind::Small) {
        N640_480_ScreenClick();
        NBy_Resolution->setChecked(true);
        return;
    }
    ravo::app::ByResolutionPlan shown = plan;
    const QSize room = maxClientSize(*this, plan.client.width());
    if (plan.kind == ravo::app::ByResolutionPlan::Kind::Fitting) {
        // A window larger than the available area shows the picture smaller.
        int bars = barRowUnderPicture(*this, plan.video.width());
        QSize fit = ravo::app::fittedVideo(plan.video.width(), plan.video.height(), 60, bars, room);
        if (barRowUnderPicture(*this, fit.width()) != bars) {
            bars = barRowUnderPicture(*this, fit.width());
            fit = ravo::app::fittedVideo(plan.video.width(), plan.video.height(), 60, bars, room);
        }
        shown.video = QRect(plan.video.topLeft(), fit);
        shown.client =
            QSize(plan.client.width() == plan.video.width() ? fit.width() : plan.client.width(),
                  fit.height() + 60 + bars);
        shown.logo = QPoint((fit.width() - LogoPanel->width()) / 2,
                            (fit.height() - LogoPanel->height()) / 2 + 60);
    } else if (plan.client.height() > room.height() || plan.client.width() > room.width()) {
        // A panned picture: the window keeps to the available area and the picture can be
        // dragged over the whole of it.
        shown.client = plan.client.boundedTo(room);
        shown.moveRange = QRect(QPoint(std::min(0, shown.client.width() - VideoWidth),
                                       std::min(0, shown.client.height() - VideoHeight)),
                                QPoint(0, 0));
        shown.video.moveTo(std::max(shown.moveRange.left(), plan.video.left()),
                           std::max(shown.moveRange.top(), plan.video.top()));
    }
    const QSize window = windowForClient(*this, shown.client);
    normalWindow(*this, window);
    placeVideo(*this, shown.video);
    LogoPanel->move(shown.logo);
    if (shown.moveEnable) {
        MainCameraView->dsSetWindowMoveEnable(true);
        MainCameraView->dsSetWindowMoveRange(shown.moveRange);
    }
    centreWindow(*this, window);
    finishDisplaySize(*this, 11, shown.client);
}

void TMainForm::NDevCtrlToolbarClick() {
    if (DisplaySizeMode == 12) {
        NDevCtrlToolbar->setChecked(true);
        return;
    }
    MainCameraView->dsSetWindowMoveEnable(false);
    // As wide as the head's bar, and as the menu bar with all its items (the head's distance
    // and field-of-view read-out among them), so none hides behind its overflow arrow.
    const QSize client(std::max(QZ32_DevCtrl_ToolBar->width(), MainMenu1->sizeHint().width()),
                       QZ32_DevCtrl_ToolBar->height());
    const QSize window = windowForClient(*this, client);
    normalWindow(*this, window);
    move(0, 0);
    update();
    NDevCtrlToolbar->setChecked(true);
    AdjustSingleWindowButton();
    // Only the head's bar is left: the picture goes.
    if (Globals.CameraConnected && !Globals.VideoPlaying)
        Connect_BtnClick();
    else if (Globals.VideoPlaying && !Globals.CameraConnected)
        PlayVideo_BtnClick();
    DisplaySizeMode = 12;
    FullForm_Panel->setGeometry(QRect(QPoint(0, 0), client));
    // The read-out's text and the captions change while the mode lasts: the width follows.
    if (!MainMenu1->property("ravoWidthWatched").toBool()) {
        MainMenu1->setProperty("ravoWidthWatched", true);
        for (QAction* a : MainMenu1->actions())
            connect(a, &QAction::changed, this, [this] {
                if (DisplaySizeMode != 12) return;
                const int need =
                    std::max(QZ32_DevCtrl_ToolBar->width(), MainMenu1->sizeHint().width());
                if (need == centralWidget()->width()) return;
                const QSize client(need, QZ32_DevCtrl_ToolBar->height());
                normalWindow(*this, windowForClient(*this, client));
                FullForm_Panel->setGeometry(QRect(QPoint(0, 0), client));
            });
    }
}

// ---- Layouts ----

void TMainForm::AdjustBothWindowButton() {
    // 1. One mode bar at a time under the live view, the mode buttons beside it.
    ModeBarPlace = DevCtrlBarPlace = QPoint(0, 364);
    for (TToolBar* bar : {Compare_ToolBar, Cross_ToolBar, VideoCtrl_ToolBar, DrawRuler_ToolBar,
                          SceneControl_ToolBar, QZ32_DevCtrl_ToolBar, MideaPlay_ToolBar})
        bar->move(ModeBarPlace);
    ChangeMode_ToolBar->setGeometry(277, 392, 123, ChangeMode_ToolBar->height());
    PlaceLensPositionBar(0);

    // 2. Ten 80-pixel slots.
    TTntBitBtn* buttons[10] = {Connect_Btn,      CaptureImage_Btn, SaveImage_Btn, EditorImage_Btn,
                               DelViewVideo_Btn, RecordVideo_Btn,  PlayVideo_Btn, ImageProcess_Btn,
                               PrinterImage_Btn, Exit_Btn};
    for (int i = 0; i < 10; ++i) placeButton(buttons[i], PanelBitbtn[i], QPoint(80 * i, 0));

    // 3. The still commands come back; the idle update decides each button's visibility.
    for (int i : {2, 3, 4, 7, 8}) showInFront(PanelBitbtn[i]);
    for (int i : {2, 3, 4, 7, 8}) showInFront(buttons[i]);
    ReturnMain_Panel->hide();
    ReturnMain_Btn->hide();

    // 4.
    SettingCrossTB_Range();
}

void TMainForm::AdjustSingleWindowButton() {
    const QSize button = Connect_Btn->size();

    // 1.
    ChangeMode_ToolBar->resize(123, ChangeMode_ToolBar->height());

    // 2. Six buttons with their panels; the still commands go.
    struct Slot {
        QWidget* button;
        QWidget* panel;
    };
    const Slot row[6] = {{Connect_Btn, PanelBitbtn[0]},      {CaptureImage_Btn, PanelBitbtn[1]},
                         {RecordVideo_Btn, PanelBitbtn[5]},  {PlayVideo_Btn, PanelBitbtn[6]},
                         {ReturnMain_Btn, ReturnMain_Panel}, {Exit_Btn, PanelBitbtn[9]}};
    for (const Slot& s : row) {
        s.panel->show();
        s.button->show();
    }
    for (QWidget* w :
         {static_cast<QWidget*>(SaveImage_Btn), static_cast<QWidget*>(EditorImage_Btn),
          static_cast<QWidget*>(DelViewVideo_Btn), static_cast<QWidget*>(ImageProcess_Btn),
          static_cast<QWidget*>(PrinterImage_Btn)})
        w->hide();
    for (int i : {2, 3, 4, 7, 8}) PanelBitbtn[i]->hide();

    // 3. A row as wide as the window allows, the rest in a column under its last button.
    const int outerWidth = maximumWidth() < QWIDGETSIZE_MAX ? maximumWidth() : width();
    const std::array<QPoint, 6> places = ravo::app::singleLayoutButtons(outerWidth, button);
    for (int k = 0; k < 6; ++k) {
        placeButton(row[k].button, row[k].panel, places[k]);
        row[k].panel->raise();
        row[k].button->raise();
    }

    // 4. The tool bars beside the row when there is room, else under it.
    ravo::app::SingleLayoutBars bars =
        ravo::app::singleLayoutBars(outerWidth, button, Compare_ToolBar->width(),
                                    ChangeMode_ToolBar->size(), QZ32_DevCtrl_ToolBar->height());
    // Too narrow for the bars beside the buttons: when the window has a row for them under
    // the picture they go there, so they cover neither picture rows nor ruler labels.
    if (bars.bars == QPoint(0, button.height())) {
        const int under = MainCameraView->geometry().bottom() + 1;
        if (centralWidget()->height() - under >= ChangeMode_ToolBar->height()) {
            bars.bars = QPoint(0, under);
            bars.changeMode = QPoint(Compare_ToolBar->width(), under);
            bars.lensTop = 0;
        }
    }
    PlaceLensPositionBar(bars.lensTop);

    // 5.
    ModeBarPlace = bars.bars;
    DevCtrlBarPlace = NDevCtrlToolbar->isChecked() ? QPoint(0, 0) : bars.bars;
    QZ32_DevCtrl_ToolBar->move(DevCtrlBarPlace);
    opaque(QZ32_DevCtrl_ToolBar);
    QZ32_DevCtrl_ToolBar->raise();
    QZ32_DevCtrl_ToolBar->update();
    for (TToolBar* bar : {Compare_ToolBar, Cross_ToolBar, VideoCtrl_ToolBar, DrawRuler_ToolBar,
                          SceneControl_ToolBar, ChangeMode_ToolBar, MideaPlay_ToolBar}) {
        bar->move(bar == ChangeMode_ToolBar ? bars.changeMode : bars.bars);
        opaque(bar);
        bar->raise();
        bar->update();
    }

    // 6.
    SettingCrossTB_Range();
}

void TMainForm::PlaceLensPositionBar(int top) {
    LensBarTop = top;
    QWidget* bar = MainCameraView ? MainCameraView->dsLensPositionBar : nullptr;
    if (!bar) return;
    // The bar keeps its length (the picture's height in Normal) and yields to the texts.
    const QSize length(bar->width(), 300);
    bar->setGeometry(
        ravo::app::lensBarPlace(MainCameraView->size(), length, top, LensBarTexts, 120));
}

void TMainForm::LensBarAvoid(const std::vector<QRect>& texts) {
    LensBarTexts = texts;
    PlaceLensPositionBar(LensBarTop);
}

// ---- Screen test and resize ----

void TMainForm::GetScreenResoultion() {
    const QSize screen = displayScreenSize();
    for (const FixedSize& row : kFixedSizes)
        (this->*row.item)
            ->setEnabled(screen.width() >= row.videoWidth && screen.height() >= row.videoHeight);
}

void TMainForm::FormResize() {
    if (Globals.AppClosing || ownStateChange > 0) return;
    if (WMSizeType == 2) {
        ResizeWasMaximised = true;
        ResizeWasMinimised = false;
        // Already full screen: restoring later brings back Normal.
        if (DisplaySizeMode == 9 || DisplaySizeMode == 10) {
            SavedDisplaySizeMode = 0;
            return;
        }
        // The size before maximising is what a restore brings back.
        const std::int32_t before = DisplaySizeMode;
        NFull_ScreenClick();
        SavedDisplaySizeMode = before;
        ResizeWasMaximised = true;
        return;
    }
    if (WMSizeType == 1) {
        ResizeWasMaximised = false;
        ResizeWasMinimised = true;
        return;
    }
    if (ResizeWasMaximised) {
        ResizeWasMaximised = false;
        using Handler = void (TMainForm::*)();
        static constexpr Handler handlers[13] = {
            &TMainForm::NNormal_ScreenClick,    &TMainForm::N640_480_ScreenClick,
            &TMainForm::N800_600_ScreenClick,   &TMainForm::N1024_576_ScreenClick,
            &TMainForm::N1024_768_ScreenClick,  &TMainForm::N1280_720_ScreenClick,
            &TMainForm::N1280_800_ScreenClick,  &TMainForm::N1280_960_ScreenClick,
            &TMainForm::N1600_1200_ScreenClick, &TMainForm::NFull_Screen_4_3Click,
            &TMainForm::NFull_ScreenClick,      &TMainForm::NBy_ResolutionClick,
            &TMainForm::NDevCtrlToolbarClick};
        if (SavedDisplaySizeMode >= 0 && SavedDisplaySizeMode <= 12) {
            (this->*handlers[SavedDisplaySizeMode])();
        } else {
            DisplaySizeMode = -1;  // so that Normal is applied, not only checked
            NNormal_ScreenClick();
        }
        return;
    }
    if (ResizeWasMinimised) ResizeWasMinimised = false;
}
