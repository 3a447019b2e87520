// The overlay tools: centred cross-hair figures and a reference picture laid over the
// live picture through the view's colour-keyed mixer bitmap, the two tool bars that drive
// them (Cross_ToolBar, Compare_ToolBar), and the mode bar's compare, cross-hair and
// scene-control buttons with the tidy-up every mode change runs first.
#include "camera/MainOverlay.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <initializer_list>

#include "app/MainForm.h"
#include "app/core/DefaultData.h"
#include "app/core/Globalvar.h"
#include "camera/Player.h"
#include "camera/VideoCameraDS.h"
#include "core/Image24.h"
#include "measure/core/MeasureRecords.h"
#include "platform/vcl/ColourDialog.h"
#include "platform/vcl/Components.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsDialogs.h"
#include "core/BmpFile.h"
#include "core/JpegFile.h"

// Draws centred cross-hair figures and a reference picture onto the camera view's RGB32 mixer
// bitmap, then hands that bitmap to the view with a colour key and an alpha, so keyed pixels show
// the live picture. The globals hold the figure sizes, the colours, the compare mode, the
// reference path and size, and the strip size and offset. Tool bar handlers write these globals
// and then rebuild the whole bitmap, rather than patching it. Cross-hair redraws go through
// CrossTB_Command, and compare redraws reload the reference file through VMRBitmap_LoadAssignImage
// in modes 0 to 4. Every mode-bar click runs ChangeModeTB_ChangeReset before showMode and the
// overlay of the new mode. BuildOverlayToolBars must run first, because the handlers dereference
// its buttons without checks.
std::uint32_t OverlayKeyColor = 0xFFFFFF;
std::uint32_t CrossLineColor = 0x0000FF;
std::uint32_t KnockoutColor = 0xFFFFFF;
// Figure sizes in pixels. Each also seeds its size bar and is rewritten whenever that bar moves.
std::int32_t CrossHairSize = 12, CrossAreaSize = 16, CrossRectSize = 16, CrossCircleSize = 32;
// 0 is the blend of the whole reference; 1 to 4 are the left, right, top and bottom strips,
// numbered in the order BuildOverlayToolBars wires the strip buttons.
std::int32_t CompareMode = 0;
QString CompareReferencePath;
// Written only by a mode-0 load. StripClick reads them for the strip bar's range, so a strip can
// only be sized after a blend load has run; useReference makes sure of that.
std::int32_t CompareReferenceWidth = 0, CompareReferenceHeight = 0;
// Both are measured in reference pixels along the strip's cut axis: columns for modes 1 and 2,
// rows for modes 3 and 4.
std::int32_t CompareStripSize = 0, CompareStripOffset = 0;

namespace {

// Splits the packed colour with the ravo helpers; fromQColor below packs it again and drops the
// alpha.
QColor toQColor(std::uint32_t c) {
    return QColor(ravo::colourRed(c), ravo::colourGreen(c), ravo::colourBlue(c));
}

std::uint32_t fromQColor(const QColor& c) {
    return ravo::makeColour(static_cast<std::uint8_t>(c.red()),
                            static_cast<std::uint8_t>(c.green()),
                            static_cast<std::uint8_t>(c.blue()));
}

// Lays the view's bitmap over the whole picture with its colour key and alpha.
void layOverlay(TVideoCameraDS* view, float alpha) {
    // The key is passed as rgb(), so its alpha is always opaque whatever alpha the overlay itself
    // gets.
    view->SetOverlayBitmap(view->dsVMRBitmap, toQColor(view->dsVMRColorKey).rgb(), alpha);
}

// A painter on the overlay with the figures' pen: solid, 2 pixels, CrossLineColor, no
// brush. The colour key becomes OverlayKeyColor.
struct FigurePainter {
    // Setting the key here means figures are always keyed on OverlayKeyColor, even when a
    // reference had left KnockoutColor as the key.
    explicit FigurePainter(TVideoCameraDS* view) : painter(&view->dsVMRBitmap) {
        view->dsVMRColorKey = OverlayKeyColor;
        painter.setPen(QPen(toQColor(CrossLineColor), 2, Qt::SolidLine, Qt::SquareCap));
        painter.setBrush(Qt::NoBrush);
    }
    // Painting ends when this member is destroyed. The braces around each FigurePainter in the
    // VMRBitmap_ drawers close the painter before layOverlay hands the bitmap over.
    QPainter painter;
};


// The compare reference, not the cross-hair figures, was the last overlay laid by a mode
// change; a view-size change then keeps it (it is scaled with the view).
bool compareOnOverlay = false;

// Holds CoverTemp.bmp from the still source and is where the file dialog opens; both callers
// create it before use.
QString coverFolder() {
    return UserDataDir + QStringLiteral("DATA/Image/Cover/");
}

}  // namespace

// ==== Camera view: the mixer bitmap ====

void TVideoCameraDS::VMRBitmap_Init() {
    // Clamps to 1 so the image is never null while the view has no size yet; a 0×0 view gives a
    // 1×1 bitmap.
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    dsVMRBitmap = QImage(w, h, QImage::Format_RGB32);
    // Every pixel starts as the key, so a fresh bitmap hides nothing until figures are drawn on
    // it.
    dsVMRBitmap.fill(toQColor(OverlayKeyColor));
}

// Rebuilds the bitmap rather than erasing it, which also drops a reference picture that had a
// different size. It then lays the result at full alpha.
void TVideoCameraDS::VMRBitmap_Clear() {
    VMRBitmap_Init();
    dsVMRColorKey = OverlayKeyColor;
    layOverlay(this, 1.0f);
}

// The figure drawers never clear the bitmap, so successive calls add up; CrossTB_Command calls
// Init before them.
void TVideoCameraDS::VMRBitmap_Cross(int size, int /*style*/) {
    // The centre comes from integer division: a 640×480 bitmap gives (320, 240).
    const int cx = dsVMRBitmap.width() / 2, cy = dsVMRBitmap.height() / 2;
    {
        FigurePainter f(this);
        // The line spans 2·size+1 pixels; with size 12 it runs from x 308 to 332.
        f.painter.drawLine(cx - size, cy, cx + size, cy);
        // The vertical arm is drawn only when the bitmap is at least size pixels tall. A height of
        // 10 with size 12 leaves only the horizontal line.
        if (dsVMRBitmap.height() >= size) f.painter.drawLine(cx, cy - size, cx, cy + size);
    }
    // Each drawer lays the overlay itself, so the last figure drawn lays all the figures together.
    layOverlay(this, 1.0f);
}

void TVideoCameraDS::VMRBitmap_Area(int size, int /*style*/) {
    const int cx = dsVMRBitmap.width() / 2, cy = dsVMRBitmap.height() / 2;
    // Arm length grows slowly with size: 16 >> 3 = 2, plus 4 gives 6 pixels.
    const int arm = (size >> 3) + 4;
    // The box is 2·size pixels wide. With size 16 and centre x 320, it runs from 305 to 336.
    const int left = cx - size + 1, top = cy - size + 1, right = cx + size, bottom = cy + size;
    {
        FigurePainter f(this);
        QPainter& p = f.painter;
        // Each corner: one horizontal and one vertical arm running inward.
        for (const auto& [x, y, dx, dy] :
             {std::array{left, top, 1, 1}, std::array{right, top, -1, 1},
              std::array{left, bottom, 1, -1}, std::array{right, bottom, -1, -1}}) {
            // dx and dy point each arm toward the inside of the box, so all four corners open
            // inward.
            p.drawLine(x, y, x + dx * arm, y);
            p.drawLine(x, y, x, y + dy * arm);
        }
    }
    layOverlay(this, 1.0f);
}

void TVideoCameraDS::VMRBitmap_Rectangle(int size, int /*style*/, int shape) {
    const int cx = dsVMRBitmap.width() / 2, cy = dsVMRBitmap.height() / 2;
    // Shape 1 gives a 4:3 frame and any other value a square; CrossTB_Command always passes 1.
    // With size 16, w is 64 and h is 48.
    const double w = shape == 1 ? 4.0 * size : 3.0 * size;
    const double h = 3.0 * size;
    // With size 16 at (320, 240), the corners are (290, 218) and (352, 264). The drawn rectangle
    // ends one pixel short, at (351, 263).
    const int left = static_cast<int>(cx - w / 2 + 2), top = static_cast<int>(cy - h / 2 + 2);
    const int right = static_cast<int>(cx + w / 2), bottom = static_cast<int>(cy + h / 2);
    {
        FigurePainter f(this);
        f.painter.drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
    layOverlay(this, 1.0f);
}

void TVideoCameraDS::VMRBitmap_Circle(int size, int /*style*/) {
    const int cx = dsVMRBitmap.width() / 2, cy = dsVMRBitmap.height() / 2;
    // Here size is the diameter. Size 32 at (320, 240) gives left 305, top 225, right 336 and
    // bottom 256, and the ellipse is fitted from 305 to 335.
    const int left = static_cast<int>(cx - size / 2.0 + 1),
              top = static_cast<int>(cy - size / 2.0 + 1);
    const int right = static_cast<int>(cx + size / 2.0), bottom = static_cast<int>(cy + size / 2.0);
    {
        FigurePainter f(this);
        f.painter.drawEllipse(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
    layOverlay(this, 1.0f);
}

// OverlayAlpha is kept for later mode-0 loads, which lay the blend with it; the current bitmap is
// re-laid at this alpha at once.
void TVideoCameraDS::VMRBitmap_Transparent(float alpha) {
    OverlayAlpha = alpha;
    layOverlay(this, alpha);
}

void TVideoCameraDS::VMRBitmap_LoadAssignImage(const QString& path, int mode) {
    // Only ".BMP" and ".JPG" files are read (any letter case); anything else leaves the
    // reference empty.
    ravo::Image24 loaded;
    const QFileInfo info(path);
    if (info.isFile()) {
        // The comparison uses the upper-cased suffix with a dot, so "a.jpg" and "A.JPG" both
        // match, but ".jpeg" does not.
        const QString ext = QLatin1Char('.') + info.suffix().toUpper();
        // The readers take a std::string, so the path is converted to the local 8-bit file name
        // encoding.
        const std::string local = QFile::encodeName(path).toStdString();
        bool ok = false;
        if (ext == QLatin1String(".BMP"))
            ok = ravo::readBmpFile(local, loaded);
        else if (ext == QLatin1String(".JPG"))
            ok = ravo::readJpegFile(local, loaded);
        // A failed read resets the image so that nothing half-read is shown.
        if (!ok) loaded = ravo::Image24();
    }
    // An empty or unreadable reference gives a null QImage. In mode 0 the bitmap then becomes null
    // and the reference size becomes 0×0.
    const QImage picture =
        loaded.empty() ? QImage()
                       : ravo::stills::ui::toQImage(loaded).convertToFormat(QImage::Format_RGB32);
    if (mode == 0) {
        CompareReferenceWidth = picture.width();
        CompareReferenceHeight = picture.height();
        dsVMRBitmap = picture;
    } else {
        // In modes 1 to 4 the canvas has the reference's size, not the view's, and everything
        // outside the strip is filled with the knockout colour.
        const int w = picture.width(), h = picture.height();
        const int s = CompareStripSize, o = CompareStripOffset;
        QImage strip(picture.size(), QImage::Format_RGB32);
        if (!strip.isNull()) {
            // Because the knockout colour becomes the key below, the filled area shows the live
            // picture and only the strip covers it.
            strip.fill(toQColor(KnockoutColor));
            QPainter p(&strip);
            switch (mode) {
                case 1:
                    // Mode 1 copies columns o to o+s−1 to the left edge. With w 640, s 320 and o
                    // 160, columns 160 to 479 land at 0 to 319.
                    p.drawImage(QRect(0, 0, s, h), picture, QRect(o, 0, s, h));
                    break;
                case 2:
                    // Mode 2 takes the same columns but places them flush with the right edge.
                    p.drawImage(QRect(w - s, 0, s, h), picture, QRect(o, 0, s, h));
                    break;
                case 3:
                    // Modes 3 and 4 do the same with rows, at the top and bottom edges.
                    p.drawImage(QRect(0, 0, w, s), picture, QRect(0, o, w, s));
                    break;
                case 4:
                    p.drawImage(QRect(0, h - s, w, s), picture, QRect(0, o, w, s));
                    break;
                default:
                    break;
            }
        }
        dsVMRBitmap = strip;
    }
    // In every mode the key is KnockoutColor, so in a blend any reference pixel of that exact
    // colour also lets the live picture through.
    dsVMRColorKey = KnockoutColor;
    // The blend uses the stored transparency, while strips are always laid fully opaque.
    layOverlay(this, mode == 0 ? OverlayAlpha : 1.0f);
}

// ==== Main window: the two tool bars ====

void TMainForm::BuildOverlayToolBars() {
    // A missing bar stops the build, and an existing CrossTB_Cross makes a second call do nothing.
    if (!Cross_ToolBar || !Compare_ToolBar || CrossTB_Cross) return;
    using ravo::camera::paintedGlyph;
    using ravo::vcl::make;

    // Every button gets the same 23×25 cell at y 2 on its bar; check decides whether it toggles.
    auto button = [&](TToolBar* bar, TTntToolButton*& field, const char* name, int x,
                      const QIcon& icon, const char* hint, bool check) {
        field = make<TTntToolButton>(bar, name);
        field->setGeometry(x, 2, 23, 25);
        field->setIcon(icon);
        field->setToolTip(QString::fromUtf8(hint));
        field->setCheckable(check);
        field->setAutoRaise(true);
    };
    auto track = [&](TToolBar* bar, TTntTrackBar*& field, const char* name, int x, int width,
                     int maximum, int position, const char* hint) {
        field = make<TTntTrackBar>(bar, name);
        field->setOrientation(Qt::Horizontal);
        field->setGeometry(x, 2, width, 25);
        field->setRange(0, maximum);
        // The value is set before any connect below, so building the bars runs no handler.
        field->setValue(position);
        field->setToolTip(QString::fromUtf8(hint));
    };

    // Cross-hair bar: four figures, each with its size bar, then colour and clear.
    button(Cross_ToolBar, CrossTB_Cross, "CrossTB_Cross", 2, paintedGlyph([](QPainter& p) {
               p.drawLine(3, 10, 17, 10);
               p.drawLine(10, 3, 10, 17);
           }),
           "Cross-hair", true);
    // The maximum of 200 is provisional; SettingCrossTB_Range replaces the four maxima with limits
    // taken from the view's size.
    track(Cross_ToolBar, CrossTB_CrossSB, "CrossTB_CrossSB", 25, 60, 200, CrossHairSize,
          "Cross-hair size");
    button(Cross_ToolBar, CrossTB_Area, "CrossTB_Area", 87, paintedGlyph([](QPainter& p) {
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
    for (TTntTrackBar* bar : {CrossTB_CrossSB, CrossTB_AreaSB, CrossTB_RectSB, CrossTB_CircleSB}) {
        // A step of 2 grows a figure symmetrically by one pixel each side at a time.
        bar->setSingleStep(2);
        bar->setPageStep(2);
        // Capturing the bar lets one handler serve all four; the bar itself picks the global
        // through figureSize.
        connect(bar, &QSlider::valueChanged, this, [this, bar] { CrossTB_SizeChange(bar); });
    }
    for (TTntToolButton* b : {CrossTB_Cross, CrossTB_Area, CrossTB_Rect, CrossTB_Circle})
        connect(b, &QToolButton::clicked, this, [this, b] { CrossTB_FigureClick(b); });
    connect(CrossTB_LineColor, &QToolButton::clicked, this, [this] { CrossTB_LineColorClick(); });
    connect(CrossTB_Clear, &QToolButton::clicked, this, [this] { CrossTB_ClearClick(); });

    // Compare bar.
    auto picture = [](bool filled) {
        return paintedGlyph([filled](QPainter& p) {
            if (filled) p.setBrush(QColor(40, 170, 160));
            p.drawRect(QRectF(3, 4, 14, 12));
        });
    };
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
    // 0 to 100 is a placeholder range; StripClick sets the maximum to the reference's width or
    // height.
    track(Compare_ToolBar, CompareTB_SideRatioSB, "CompareTB_SideRatioSB", 192, 70, 100, 0,
          "Strip");
    // The transparency range 0 to 10 maps to alpha value/10, so the start value of 5 gives 0.5.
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
    CompareTB_WinImg_Mode->setIcon(paintedGlyph([](QPainter& p) {  // image 10: sizes the strip
        p.drawLine(3, 10, 17, 10);
        p.drawLine(3, 10, 6, 7);
        p.drawLine(3, 10, 6, 13);
        p.drawLine(17, 10, 14, 7);
        p.drawLine(17, 10, 14, 13);
    }));
    // These four controls stay disabled until a blend or strip mode is chosen.
    CompareTB_WinImg_Mode->setEnabled(false);
    CompareTB_SideRatioSB->setEnabled(false);
    CompareTB_TransparentSB->setEnabled(false);
    CompareTB_CombineNone->setEnabled(false);

    connect(CompareTB_AssignWindowsImage, &QToolButton::clicked, this,
            [this] { CompareTB_AssignWindowsImageClick(); });
    connect(CompareTB_AssignFile, &QToolButton::clicked, this,
            [this] { CompareTB_AssignFileClick(); });
    // The blend button forces itself checked, so a second click on it keeps blend mode and reloads
    // it instead of releasing it.
    connect(CompareTB_Compare, &QToolButton::clicked, this, [this] {
        for (TTntToolButton* b :
             {CompareTB_LeftRight, CompareTB_RightLeft, CompareTB_TopBottom, CompareTB_BottomTop})
            b->setChecked(false);
        CompareTB_Compare->setChecked(true);
        CompareTB_CompareClick();
    });
    // The array is copied into each lambda, and index i becomes mode i+1: left 1, right 2, top 3,
    // bottom 4.
    const std::array<TTntToolButton*, 4> strips{CompareTB_LeftRight, CompareTB_RightLeft,
                                                CompareTB_TopBottom, CompareTB_BottomTop};
    for (int i = 0; i < 4; ++i) {
        connect(strips[i], &QToolButton::clicked, this, [this, i, strips] {
            CompareTB_Compare->setChecked(false);
            // The strips are made exclusive by hand, and the blend button is released above, so at
            // most one of the five stays down.
            for (int k = 0; k < 4; ++k) strips[k]->setChecked(k == i);
            CompareTB_StripClick(i + 1);
        });
    }
    connect(CompareTB_WinImg_Mode, &QToolButton::clicked, this,
            [this] { CompareTB_WinImg_ModeClick(); });
    connect(CompareTB_SideRatioSB, &QSlider::valueChanged, this,
            [this] { CompareTB_SideRatioSBChange(); });
    connect(CompareTB_TransparentSB, &QSlider::valueChanged, this,
            [this] { CompareTB_TransparentSBChange(); });
    connect(CompareTB_knockoutColor, &QToolButton::clicked, this,
            [this] { CompareTB_knockoutColorClick(); });
    connect(CompareTB_CombineNone, &QToolButton::clicked, this,
            [this] { CompareTB_CombineNoneClick(); });

    // The six mode buttons are one group: exactly one mode is chosen once any is, and a
    // click on the chosen one keeps it (its handler runs again).
    auto* modes = new QButtonGroup(ChangeMode_ToolBar);
    modes->setObjectName(QStringLiteral("ChangeMode_Group"));
    modes->setExclusive(true);
    for (TTntToolButton* b : {ChangeModeTB_Compare, ChangeModeTB_Cross, ChangeModeTB_VideoCtrl,
                              ChangeModeTB_Draw, ChangeModeTB_SceneCtrl, ChangeModeTB_DeviceCtrl})
        if (b) modes->addButton(b);

    // Mode bar buttons of this file.
    connect(ChangeModeTB_Compare, &QToolButton::clicked, this,
            [this] { ChangeModeTB_CompareClick(); });
    connect(ChangeModeTB_Cross, &QToolButton::clicked, this, [this] { ChangeModeTB_CrossClick(); });
    connect(ChangeModeTB_SceneCtrl, &QToolButton::clicked, this,
            [this] { ChangeModeTB_SceneCtrlClick(); });
}

// ---- Cross-hair bar ----

void TMainForm::CrossTB_Command() {
    // MainCameraView is used unchecked, so the view must exist before any figure control is
    // touched.
    TVideoCameraDS* view = MainCameraView;
    // Starting from a blank keyed bitmap keeps unchecked figures and any reference picture from
    // surviving the redraw.
    view->VMRBitmap_Init();
    const bool any = CrossTB_Cross->isChecked() || CrossTB_Area->isChecked() ||
                     CrossTB_Rect->isChecked() || CrossTB_Circle->isChecked();
    // With no figure checked, Clear lays the blank bitmap so that the old figures disappear from
    // the view.
    if (!any) {
        view->VMRBitmap_Clear();
        return;
    }
    // The figures are drawn in a fixed order onto one bitmap, and each call re-lays it; the
    // overlay ends with all checked figures.
    if (CrossTB_Cross->isChecked()) view->VMRBitmap_Cross(CrossHairSize, 0);
    if (CrossTB_Area->isChecked()) view->VMRBitmap_Area(CrossAreaSize, 0);
    if (CrossTB_Rect->isChecked()) view->VMRBitmap_Rectangle(CrossRectSize, 0, 1);
    if (CrossTB_Circle->isChecked()) view->VMRBitmap_Circle(CrossCircleSize, 0);
}

namespace {
// Both a figure button and its size bar map to the same global; any other control falls through to
// the circle size.
std::int32_t* figureSize(TMainForm* f, QObject* control) {
    if (control == f->CrossTB_Cross || control == f->CrossTB_CrossSB) return &CrossHairSize;
    if (control == f->CrossTB_Area || control == f->CrossTB_AreaSB) return &CrossAreaSize;
    if (control == f->CrossTB_Rect || control == f->CrossTB_RectSB) return &CrossRectSize;
    return &CrossCircleSize;
}
}  // namespace

// The button's checked state has already toggled when clicked fires, so the redraw reflects the
// new state.
void TMainForm::CrossTB_FigureClick(TTntToolButton* button) {
    CrossTB_Command();
    TTntTrackBar* bar = button == CrossTB_Cross  ? CrossTB_CrossSB
                        : button == CrossTB_Area ? CrossTB_AreaSB
                        : button == CrossTB_Rect ? CrossTB_RectSB
                                                 : CrossTB_CircleSB;
    // Showing the stored size fires valueChanged only when the bar differs, and then SizeChange
    // writes the same size back and redraws.
    bar->setValue(*figureSize(this, button));
}

// The size is stored even when its figure is unchecked, so it takes effect the next time the
// figure is turned on.
void TMainForm::CrossTB_SizeChange(TTntTrackBar* bar) {
    *figureSize(this, bar) = bar->value();
    CrossTB_Command();
}

void TMainForm::CrossTB_LineColorClick() {
    // White is kept one step off so the figures never match the white colour key.
    const std::uint32_t shown = CrossLineColor == 0xFFFFFE ? 0xFFFFFF : CrossLineColor;
    const QColor chosen = ravo::vcl::askColour(this, toQColor(shown));
    // An invalid colour from the dialog leaves the line colour and the overlay unchanged.
    if (!chosen.isValid()) return;
    CrossLineColor = fromQColor(chosen);
    if (CrossLineColor == 0xFFFFFF) CrossLineColor = 0xFFFFFE;
    CrossTB_Command();
}

// setChecked does not emit clicked, so unchecking the four buttons here draws nothing new after
// the Clear.
void TMainForm::CrossTB_ClearClick() {
    MainCameraView->VMRBitmap_Clear();
    for (TTntToolButton* b : {CrossTB_Cross, CrossTB_Area, CrossTB_Rect, CrossTB_Circle})
        b->setChecked(false);
}

// Each maximum lets its figure reach the view's edge. For a 640×480 view, the cross goes to 320,
// the area to 240, the rectangle to 160 (640×480 frame), and the circle to a 480 diameter.
void TMainForm::SettingCrossTB_Range() {
    if (!CrossTB_CrossSB || !MainCameraView) return;
    const int w = MainCameraView->width(), h = MainCameraView->height();
    // Lowering a maximum below a bar's value clamps it and fires valueChanged, which stores the
    // clamped size.
    CrossTB_CrossSB->setMaximum(w / 2);
    CrossTB_AreaSB->setMaximum(h / 2);
    CrossTB_RectSB->setMaximum(w / 4);
    CrossTB_CircleSB->setMaximum(h);
    // While the compare reference is the overlay, a resize keeps it instead of redrawing figures
    // over it.
    if (Globals.CrossCompareOverlay && compareOnOverlay) return;
    CrossTB_Command();
}

// ---- Compare bar ----

namespace {
// When neither source button is down, the one used last is shown pressed.
void showSourcePressed(TMainForm* f) {
    // Because the mode bar's reset unchecks both sources, this puts the last used one back down
    // when a compare mode is relaid.
    if (f->CompareTB_AssignWindowsImage->isChecked() || f->CompareTB_AssignFile->isChecked())
        return;
    (f->CompareAssignFromFile ? f->CompareTB_AssignFile : f->CompareTB_AssignWindowsImage)
        ->setChecked(true);
}

void releaseModeButtons(TMainForm* f) {
    for (TTntToolButton* b : {f->CompareTB_Compare, f->CompareTB_LeftRight, f->CompareTB_RightLeft,
                              f->CompareTB_TopBottom, f->CompareTB_BottomTop})
        b->setChecked(false);
}
}  // namespace

// Mode 0 also records the reference size that later strip choices rely on.
void TMainForm::CompareTB_CompareClick() {
    CompareMode = 0;
    MainCameraView->VMRBitmap_LoadAssignImage(CompareReferencePath, 0);
    {
        // The value is set with signals blocked and then applied once below, so the alpha is set
        // even when the bar already showed half. A maximum of 10 gives 5 and alpha 0.5.
        const QSignalBlocker quiet(CompareTB_TransparentSB);
        CompareTB_TransparentSB->setValue(CompareTB_TransparentSB->maximum() / 2);
    }
    CompareTB_TransparentSBChange();
    CompareTB_TransparentSB->setEnabled(true);
    CompareTB_CombineNone->setEnabled(true);
    CompareTB_SideRatioSB->setEnabled(false);
    CompareTB_WinImg_Mode->setEnabled(false);
    showSourcePressed(this);
}

// Left and right strips (modes 1, 2) are cut across the width, and top and bottom strips across
// the height.
void TMainForm::CompareTB_StripClick(int mode) {
    CompareMode = mode;
    const int reference = mode <= 2 ? CompareReferenceWidth : CompareReferenceHeight;
    {
        const QSignalBlocker quiet(CompareTB_SideRatioSB);
        // With a reference 640 wide, the bar runs from 0 to 640 and starts at 320. A 0 reference
        // gives a 0 range and a 0 strip.
        CompareTB_SideRatioSB->setMaximum(reference);
        CompareTB_SideRatioSB->setValue(reference / 2);
    }
    CompareStripSize = CompareTB_SideRatioSB->value();
    // A quarter offset centres the half-size strip: for width 640 it covers columns 160 to 479.
    CompareStripOffset = reference / 4;
    MainCameraView->VMRBitmap_LoadAssignImage(CompareReferencePath, mode);
    {
        const QSignalBlocker quiet(CompareTB_TransparentSB);
        // The bar is moved to full without calling the handler. Strips are laid opaque anyway, and
        // OverlayAlpha keeps the blend's value.
        CompareTB_TransparentSB->setValue(CompareTB_TransparentSB->maximum());
    }
    CompareTB_TransparentSB->setEnabled(true);
    CompareTB_CombineNone->setEnabled(true);
    CompareTB_SideRatioSB->setEnabled(true);
    // Only the left and top strips can be moved, since they alone enable the move-mode button.
    if (mode == 1 || mode == 3) CompareTB_WinImg_Mode->setEnabled(true);
    showSourcePressed(this);
}

void TMainForm::CompareTB_SideRatioSBChange() {
    // In blend mode the strip bar changes nothing; it is disabled there, but resets can still set
    // its value.
    if (CompareMode == 0) return;
    const int maximum = CompareTB_SideRatioSB->maximum();
    const int position = CompareTB_SideRatioSB->value();
    // The offset is scaled so that the bar's full travel moves the strip from the first edge to
    // the last one. With max 640 and size 320, position 640 gives offset 320 (columns 320 to 639)
    // and position 320 gives 160.
    if (CompareTB_WinImg_Mode->isChecked()) {
        // The strip keeps its size; the bar moves it across the reference.
        CompareStripOffset =
            maximum > 0
                ? static_cast<int>(position *
                                   (static_cast<double>(maximum - CompareStripSize) / maximum))
                : 0;
    } else {
        // The bar sizes the strip, which stays centred.
        CompareStripSize = position;
        // The strip is centred on the reference: max 640 and position 200 give offset 220, so
        // columns 220 to 419.
        CompareStripOffset = (maximum - position) / 2;
    }
    // Each change reloads the reference file and recuts it, rather than shifting the old strip.
    MainCameraView->VMRBitmap_LoadAssignImage(CompareReferencePath, CompareMode);
}

// Only the icon and the bar's meaning change here; nothing is redrawn until the bar moves.
void TMainForm::CompareTB_WinImg_ModeClick() {
    if (CompareTB_WinImg_Mode->isChecked()) {
        CompareTB_WinImg_Mode->setIcon(ravo::camera::paintedGlyph([](QPainter& p) {
            // image 11: moves the strip
            p.drawRect(QRectF(3, 5, 14, 10));
            p.setBrush(QColor(40, 170, 160));
            p.drawRect(QRectF(8, 5, 5, 10));
        }));
    } else {
        CompareTB_WinImg_Mode->setIcon(ravo::camera::paintedGlyph([](QPainter& p) {
            p.drawLine(3, 10, 17, 10);
            p.drawLine(3, 10, 6, 7);
            p.drawLine(3, 10, 6, 13);
            p.drawLine(17, 10, 14, 7);
            p.drawLine(17, 10, 14, 13);
        }));
        // Leaving move mode sets the bar back to the strip size with signals blocked, so the strip
        // neither shifts nor resizes.
        const QSignalBlocker quiet(CompareTB_SideRatioSB);
        CompareTB_SideRatioSB->setValue(CompareStripSize);
    }
}

void TMainForm::CompareTB_TransparentSBChange() {
    // The maximum is clamped to at least 1 so a zero range cannot divide by zero; with value 5 of
    // 10 the alpha is 0.5.
    const int maximum = std::max(CompareTB_TransparentSB->maximum(), 1);
    MainCameraView->VMRBitmap_Transparent(static_cast<float>(CompareTB_TransparentSB->value()) /
                                          static_cast<float>(maximum));
}

// This cancels the snapshot-with-reference choice together with the overlay, so a snapshot never
// includes a reference that is no longer shown.
void TMainForm::CompareTB_ClearMode() {
    MainCameraView->VMRBitmap_Clear();
    CompareTB_TransparentSB->setEnabled(false);
    CompareTB_CombineNone->setChecked(false);
    SnapShotSource = 0;
    releaseModeButtons(this);
}

namespace {
// Releasing a source button: the overlay is cleared and the strip controls go.
void releaseSource(TMainForm* f, TTntToolButton* source) {
    // The overlay is cleared first, so the source's strip controls are disabled over an empty
    // view.
    f->CompareTB_ClearMode();
    source->setChecked(false);
    f->CompareTB_SideRatioSB->setEnabled(false);
    f->CompareTB_WinImg_Mode->setEnabled(false);
}

// Blend mode is loaded first, which records the reference size before any strip can be chosen.
void useReference(TMainForm* f, const QString& path) {
    CompareReferencePath = path;
    Globals.CompareReferenceReady = true;
    releaseModeButtons(f);
    f->CompareTB_CompareClick();
    f->CompareTB_Compare->setChecked(true);
}
}  // namespace

void TMainForm::CompareTB_AssignWindowsImageClick() {
    // clicked fires after the toggle, so isChecked gives the new state. The other source is
    // released first, so only one source stays down.
    if (CompareTB_AssignFile->isChecked()) releaseSource(this, CompareTB_AssignFile);
    if (CompareTB_AssignWindowsImage->isChecked()) {
        // Every use overwrites the same CoverTemp.bmp with the still currently shown, and the
        // reference path then points at that file.
        const QString path = coverFolder() + QStringLiteral("CoverTemp.bmp");
        const ravo::Image24 still = ravo::stills::ui::toImage24(ViewImage_RW->pixmap().toImage());
        QDir().mkpath(coverFolder());
        if (still.empty() ||
            !ravo::writeBmpFile(QFile::encodeName(path).toStdString(), still)) {
            // No still to compare with, or it could not be written: nothing is assigned.
            CompareTB_AssignWindowsImage->setChecked(false);
        } else {
            useReference(this, path);
        }
    } else {
        releaseSource(this, CompareTB_AssignWindowsImage);
    }
    // This is set even when the assignment failed or the source was released, so showSourcePressed
    // later favours the still.
    CompareAssignFromFile = false;
}

void TMainForm::CompareTB_AssignFileClick() {
    if (CompareTB_AssignWindowsImage->isChecked())
        releaseSource(this, CompareTB_AssignWindowsImage);
    if (CompareTB_AssignFile->isChecked()) {
        QDir().mkpath(coverFolder());
        ravo::stills::ui::FileDialogRequest request;
        request.folder = coverFolder();
        request.filters = {QStringLiteral("Pictures (*.bmp *.jpg)")};
        const QString chosen = ravo::stills::ui::askFileName(this, request);
        // An empty name, as from a cancelled dialog, releases the button and assigns nothing.
        if (chosen.isEmpty())
            CompareTB_AssignFile->setChecked(false);
        else
            useReference(this, chosen);
    } else {
        releaseSource(this, CompareTB_AssignFile);
    }
    // This is set on every click of this button, whatever its outcome.
    CompareAssignFromFile = true;
}

// The knockout colour is both the fill outside a strip and the key, so the new colour changes
// which pixels show the live picture.
void TMainForm::CompareTB_knockoutColorClick() {
    const QColor chosen = ravo::vcl::askColour(this, toQColor(KnockoutColor));
    if (!chosen.isValid()) return;
    KnockoutColor = fromQColor(chosen);
    // The reference is reloaded only while a blend or strip button is down, since otherwise no
    // reference is on the overlay.
    for (TTntToolButton* b : {CompareTB_Compare, CompareTB_LeftRight, CompareTB_RightLeft,
                              CompareTB_TopBottom, CompareTB_BottomTop})
        if (b->isChecked()) {
            MainCameraView->VMRBitmap_LoadAssignImage(CompareReferencePath, CompareMode);
            break;
        }
}

// SnapShotSource 1 marks snapshots to be taken with the reference; ClearMode resets it to 0.
void TMainForm::CompareTB_CombineNoneClick() {
    SnapShotSource = CompareTB_CombineNone->isChecked() ? 1 : 0;
}

// ==== Mode bar ====

void TMainForm::ChangeModeTB_ChangeReset(int nextIndex) {
    // Leaving the cross-hair bar needs no undo, so this returns before any other bar is checked.
    // showMode keeps at most one bar visible.
    if (Cross_ToolBar && !Cross_ToolBar->isHidden()) return;
    // setChecked does not emit clicked, so the sources go up without clearing the overlay or
    // forgetting CompareReferencePath.
    if (Compare_ToolBar && !Compare_ToolBar->isHidden()) {
        for (TTntToolButton* b : {CompareTB_AssignWindowsImage, CompareTB_AssignFile})
            if (b && b->isChecked()) b->setChecked(false);
        if (CompareTB_SideRatioSB) CompareTB_SideRatioSB->setEnabled(false);
        if (CompareTB_WinImg_Mode) CompareTB_WinImg_Mode->setEnabled(false);
    } else if (DrawRuler_ToolBar && !DrawRuler_ToolBar->isHidden()) {
        // nextIndex is the mode being entered (0 compare, 1 cross-hair, 4 scene control); the
        // drawn frame is cleared only when going to compare or cross-hair.
        if (nextIndex == 0 || nextIndex == 1) DrawRulerTB_ClearFrameClick();
        // Each of the two buttons found down is released and resumes live video, so with both down
        // DrawRuler_ResumeLive runs twice.
        for (TTntToolButton* b : {DrawRulerTB_LockFrame, DrawRulerTB_LoadImage})
            if (b && b->isChecked()) {
                b->setChecked(false);
                DrawRuler_ResumeLive();
            }
    }
}

namespace {
// One mode at a time: the pressed button stays down, the others go up, and only its
// tool bar is shown.
void showMode(TMainForm* f, TTntToolButton* pressed, TToolBar* bar) {
    // The group is exclusive, but all six buttons are still set so that the pressed one is down
    // even when this runs from code.
    for (TTntToolButton* b :
         {f->ChangeModeTB_Compare, f->ChangeModeTB_Cross, f->ChangeModeTB_VideoCtrl,
          f->ChangeModeTB_Draw, f->ChangeModeTB_SceneCtrl, f->ChangeModeTB_DeviceCtrl})
        if (b) b->setChecked(b == pressed);
    for (TToolBar* t : {f->Compare_ToolBar, f->Cross_ToolBar, f->VideoCtrl_ToolBar,
                        f->DrawRuler_ToolBar, f->SceneControl_ToolBar, f->QZ32_DevCtrl_ToolBar})
        if (t && t != bar) t->hide();
    // The device-control bar has its own place; every other mode bar shares ModeBarPlace.
    bar->move(bar == f->QZ32_DevCtrl_ToolBar ? f->DevCtrlBarPlace : f->ModeBarPlace);
    bar->show();
    bar->raise();
}
}  // namespace

void TMainForm::ChangeModeTB_CompareClick() {
    // The reset must run before showMode, since it tests which bar is still visible.
    ChangeModeTB_ChangeReset(0);
    showMode(this, ChangeModeTB_Compare, Compare_ToolBar);
    ravo::measure::sharedRecords().DrawObject.DrawDisabled = true;
    MainCameraView->DrawModeOn = false;
    MainCameraView->setCursor(Qt::ArrowCursor);
    MainCameraView->VMRBitmap_Clear();
    Globals.CrossCompareOverlay = true;
    compareOnOverlay = true;
    // The compare mode chosen before is laid again.
    if (CompareTB_Compare->isChecked()) {
        // The blend and strip buttons keep their state while the bar is hidden, so the last
        // compare mode is reloaded. A reference file that has since gone gives a null bitmap.
        CompareTB_CompareClick();
    } else {
        const std::array<TTntToolButton*, 4> strips{CompareTB_LeftRight, CompareTB_RightLeft,
                                                    CompareTB_TopBottom, CompareTB_BottomTop};
        // The strip handlers keep at most one strip down, so at most one strip is relaid here.
        for (int i = 0; i < 4; ++i)
            if (strips[i]->isChecked()) CompareTB_StripClick(i + 1);
    }
    // The mode index is set last, after the overlay for the new mode is laid.
    ChangeModeIndex = 0;
}

void TMainForm::ChangeModeTB_CrossClick() {
    ChangeModeTB_ChangeReset(1);
    showMode(this, ChangeModeTB_Cross, Cross_ToolBar);
    ravo::measure::sharedRecords().DrawObject.DrawDisabled = true;
    MainCameraView->DrawModeOn = false;
    MainCameraView->setCursor(Qt::ArrowCursor);
    MainCameraView->VMRBitmap_Clear();
    Globals.CrossCompareOverlay = true;
    // Clearing this flag lets later view resizes redraw the figures through SettingCrossTB_Range.
    compareOnOverlay = false;
    // The figures checked before are redrawn with the stored sizes and line colour.
    CrossTB_Command();
    ChangeModeIndex = 1;
}

void TMainForm::ChangeModeTB_SceneCtrlClick() {
    ChangeModeTB_ChangeReset(4);
    showMode(this, ChangeModeTB_SceneCtrl, SceneControl_ToolBar);
    // Unlike the other two modes, this one leaves the overlay as it is and only turns drawing off.
    MainCameraView->DrawModeOn = false;
    ChangeModeIndex = 4;
}
