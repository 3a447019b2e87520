// The main window's draw-ruler tool bar: the figure tools and their pop-up menu,
// overlap mode with undo and redo, pen style and colour, clearing, locking the
// frame or loading a picture to measure on, and saving or copying the picture
// with the figures burnt in at full resolution. Also the mode-bar button that
// shows the bar, and the measuring layers' part in connect and disconnect.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyledItemDelegate>

#include "app/MainForm.h"
#include "camera/CameraController.h"
#include "app/MessageBox.h"
#include "app/PaintedIcon.h"
#include "app/core/Globalvar.h"
#include "app/core/LangRecords.h"
#include "camera/CameraTexts.h"
#include "camera/VideoCameraDS.h"
#include "measure/CalibrateWindow.h"
#include "measure/CameraMeasure.h"
#include "measure/QtCanvas.h"
#include "measure/SetRulerDlg.h"
#include "measure/ShowMeasureInfoDlg.h"
#include "measure/core/MonitorSize.h"
#include "measure/core/RulerScale.h"
#include "platform/vcl/ColourDialog.h"
#include "platform/vcl/PenStyle.h"
#include "platform/vcl/ScriptedAnswers.h"
#include "stills/StillsDialogs.h"
#include "stills/StillsSettings.h"

using ravo::Image24;
using ravo::vcl::make;

namespace {

// Edge in pixels of every bar icon: the size the buttons show their icons at, and the square that
// textIcon centres its text in.
constexpr int kIcon = 20;

// The tools of the draw-style menu, by DrawStyleCode.
struct StyleItem {
    const char* name;
    const char* caption;
};
// Indexed by tool code 0 to 15: name becomes the menu action's object name and caption its text;
// the order must match toolIcon's cases and the range ST_StyleClick accepts.
constexpr StyleItem kStyleItems[16] = {
    {"ST_None", "None"},
    {"ST_Line", "Line"},
    {"ST_AuxiliaryLine", " Auxiliary Line"},
    {"ST_NodeLine", "Node Line"},
    {"ST_MultiLine", "Multiple Line"},
    {"ST_2PointsCircle", "2 Points Circle"},
    {"ST_3PointsCircle", "3 Points Circle"},
    {"ST_Arc", "Arc"},
    {"ST_Arch", "Arch"},
    {"ST_Ellipse", "Ellipse"},
    {"ST_Square", "Square"},
    {"ST_Rectangle", "Rectangle"},
    {"ST_3PointsAngle", "3 Points Angle"},
    {"ST_3PointsFillet", "3 Points Fillet"},
    {"ST_4PointsAngle", "4 Points Angle"},
    {"ST_Polygon", "Polygon"},
};

// The seven pen-style combo items; an item's index is also what penStyleOf, penItemWidth and
// SetPenStyleItem take.
const char* const kPenStyleItems[7] = {"psSolid",      "psDash",   "psDot",   "psDashDot",
                                       "psDashDotDot", "psSolid2", "psSolid3"};

// Items 5 and 6 draw at widths 2 and 3; every other item draws at width 1.
int penItemWidth(int item) {
    return item == 5 ? 2 : item == 6 ? 3 : 1;
}

// Small glyphs of the bar, drawn here so the bar needs no picture files.
using ravo::app::paintedIcon;

// Draws the glyph of a tool code with the painter's current pen; a code outside 0 to 15 falls to
// the default and leaves the icon empty.
QIcon toolIcon(int code) {
    return paintedIcon([code](QPainter& p) {
        switch (code) {
            case 0:
                p.drawLine(4, 16, 16, 4);
                p.drawEllipse(QRectF(3, 3, 14, 14));
                break;
            case 1:
                p.drawLine(3, 17, 17, 3);
                break;
            case 2:
                p.drawLine(3, 17, 17, 3);
                p.drawLine(1, 15, 5, 19);
                p.drawLine(15, 1, 19, 5);
                break;
            case 3:
                p.drawPolyline(QPolygonF({{2, 16}, {8, 6}, {13, 14}, {18, 4}}));
                for (QPointF q : {QPointF(2, 16), QPointF(8, 6), QPointF(13, 14), QPointF(18, 4)})
                    p.drawEllipse(q, 1.5, 1.5);
                break;
            case 4:
                p.drawLine(2, 16, 8, 6);
                p.drawLine(10, 6, 18, 14);
                break;
            case 5:
                p.drawEllipse(QRectF(3, 3, 14, 14));
                p.drawLine(3, 10, 17, 10);
                break;
            case 6:
                p.drawEllipse(QRectF(3, 3, 14, 14));
                for (QPointF q : {QPointF(3, 10), QPointF(13, 4), QPointF(14, 16)})
                    p.drawEllipse(q, 1.5, 1.5);
                break;
            case 7:
                p.drawArc(QRectF(3, 5, 14, 14), 0, 180 * 16);
                break;
            case 8:
                p.drawArc(QRectF(3, 5, 14, 14), 0, 180 * 16);
                p.drawLine(3, 12, 17, 12);
                break;
            case 9:
                p.drawEllipse(QRectF(2, 5, 16, 10));
                break;
            case 10:
                p.drawRect(QRectF(4, 4, 12, 12));
                break;
            case 11:
                p.drawRect(QRectF(2, 6, 16, 9));
                break;
            case 12:
                p.drawLine(3, 17, 17, 17);
                p.drawLine(3, 17, 14, 4);
                break;
            case 13:
                p.drawLine(3, 17, 17, 17);
                p.drawLine(3, 17, 14, 4);
                // Arc of radius 6 round the vertex (3, 17), from 0 to 50 degrees in Qt's
                // sixteenths; the leg to (14, 4) rises at about 50 degrees, so the arc spans the
                // angle.
                p.drawArc(QRectF(-3, 11, 12, 12), 0, 50 * 16);
                break;
            case 14:
                p.drawLine(2, 15, 18, 17);
                p.drawLine(4, 3, 15, 19);
                break;
            case 15:
                p.drawPolygon(QPolygonF({{3, 15}, {8, 3}, {17, 7}, {15, 17}}));
                break;
            default:
                break;
        }
    });
}

QIcon textIcon(const QString& text) {
    return paintedIcon([text](QPainter& p) {
        QFont f = p.font();
        // Three or more characters, as in "[1]", get an 8-pixel font so they fit the 20-pixel
        // square; "||" gets 12 pixels.
        f.setPixelSize(text.size() > 2 ? 8 : 12);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, kIcon, kIcon), Qt::AlignCenter, text);
    });
}

QIcon colourIcon(ravo::Colour c) {
    return paintedIcon([c](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(ravo::colourRed(c), ravo::colourGreen(c), ravo::colourBlue(c)));
        // Half-pixel offsets keep the one-pixel outline sharp on pixel centres.
        p.drawRect(QRectF(3.5, 3.5, 13, 13));
    });
}

// The pen-style box draws each item itself: a red line across a white item.
class PenStyleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Fills selected rows with the palette highlight and others with white, then draws the row's
    // pen across its vertical centre, 2 pixels in from each side; save and restore keep this pen
    // and fill from reaching the next row painted.
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        p->save();
        p->fillRect(option.rect, (option.state & QStyle::State_Selected)
                                     ? option.palette.highlight()
                                     : QBrush(Qt::white));
        const int item = index.row();
        QPen pen(QColor(255, 0, 0), penItemWidth(item), ravo::vcl::penStyleOf(item));
        p->setPen(pen);
        const int y = option.rect.center().y();
        p->drawLine(option.rect.left() + 2, y, option.rect.right() - 2, y);
        p->restore();
    }
    // Every row asks for the same 60 by 14 size, whatever its pen.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {60, 14};
    }
};

// Draws the same line as the delegate, at 44 by 12 to match the combo's icon size, so the closed
// box shows the chosen pen unscaled.
QPixmap penStylePixmap(int item) {
    QPixmap pm(44, 12);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(QColor(255, 0, 0), penItemWidth(item), ravo::vcl::penStyleOf(item)));
    p.drawLine(0, 6, 44, 6);
    return pm;
}

// Shows a picture in the still view, fitted to the panel as a capture is.
void showInStillView(TPanel* panel, TImage* view, const QImage& picture) {
    view->setPixmap(QPixmap::fromImage(picture));
    view->setScaledContents(true);
    const QRect room = panel->contentsRect();
    QSize fit = picture.size();
    // Example: a 1600 by 1200 picture in an 800 by 500 room scales to 666 by 500 and is placed 67
    // pixels in from the left, centred both ways.
    fit.scale(room.size(), Qt::KeepAspectRatio);
    view->setGeometry(room.x() + (room.width() - fit.width()) / 2,
                      room.y() + (room.height() - fit.height()) / 2, fit.width(), fit.height());
    view->show();
}

}  // namespace

void TMainForm::BuildDrawRulerToolBar() {
    // DrawRulerTB_LockFrame is set only by a completed build, so a second call returns before
    // making a second TCameraMeasure or a second set of buttons.
    if (!DrawRuler_ToolBar || DrawRulerTB_LockFrame) return;

    // The measure is made before any button: the pen-colour button and the closing lines read its
    // engine, and onStateChanged is wired before the buttons exist, which is why
    // DrawRuler_UpdateButtons checks each button for null.
    MainMeasure = new TCameraMeasure(MainCameraView, this);
    MainMeasure->onStateChanged = [this] { DrawRuler_UpdateButtons(); };
    // The head's lens position bar keeps clear of what the ruler writes on the picture.
    MainMeasure->onRulerTexts = [this](const std::vector<QRect>& texts) { LensBarAvoid(texts); };
    MainMeasure->onMagnificationCaption = [this](const QString& caption) {
        if (mmMagniShow) mmMagniShow->setText(caption);
    };
    // Toggles the display size: from a checked full-screen 4:3 to normal, otherwise to full-screen
    // 4:3; without the full-screen action nothing happens.
    MainMeasure->onDisplaySizeToggle = [this] {
        if (NFull_Screen_4_3 && NFull_Screen_4_3->isChecked()) {
            if (NNormal_Screen) NNormal_Screen->trigger();
        } else if (NFull_Screen_4_3) {
            NFull_Screen_4_3->trigger();
        }
    };
    // A graph restart at another capture width: the figures go and the ruler is drawn
    // again; the cross-hair or compare overlay of those modes is laid again over it.
    connect(MainCameraView, &TVideoCameraDS::captureSizeChanged, this, [this] {
        MainMeasure->CaptureSizeChanged();
        if (Globals.CrossCompareOverlay) {
            // The colour key is converted channel by channel to a qRgb for the overlay call.
            const std::uint32_t key = MainCameraView->dsVMRColorKey;
            MainCameraView->SetOverlayBitmap(
                MainCameraView->dsVMRBitmap,
                qRgb(ravo::colourRed(key), ravo::colourGreen(key), ravo::colourBlue(key)),
                MainCameraView->OverlayAlpha);
        }
    });

    // Running left edge of the next control; each button adds its width. Example: lock, load, save
    // and copy sit at 0, 25, 50 and 75, the 4-pixel gap puts the scale button at 104, the 34-wide
    // style button ends at 188, and the combo starts at 265.
    int x = 0;
    // Makes one auto-raised tool button at the running x, 25 high at y 2, and advances x by its
    // width, 25 unless given.
    auto button = [&](TTntToolButton*& field, const char* name, const QIcon& icon, const char* hint,
                      bool check, int width = 25) {
        field = make<TTntToolButton>(DrawRuler_ToolBar, name);
        field->setGeometry(x, 2, width, 25);
        field->setIcon(icon);
        field->setIconSize(QSize(kIcon, kIcon));
        field->setToolTip(QString::fromUtf8(hint));
        field->setCheckable(check);
        field->setAutoRaise(true);
        x += width;
    };
    button(DrawRulerTB_LockFrame, "DrawRulerTB_LockFrame", textIcon(QStringLiteral("||")),
           "Lock Frame", true);
    button(DrawRulerTB_LoadImage, "DrawRulerTB_LoadImage", paintedIcon([](QPainter& p) {
               p.drawRect(QRectF(2, 6, 16, 11));
               p.drawLine(2, 6, 6, 3);
               p.drawLine(6, 3, 10, 6);
           }),
           "Load Image", true);
    button(DrawRulerTB_SaveImage, "DrawRulerTB_SaveImage", paintedIcon([](QPainter& p) {
               p.drawRect(QRectF(3, 3, 14, 14));
               p.drawRect(QRectF(6, 3, 8, 5));
               p.drawRect(QRectF(6, 11, 8, 6));
           }),
           "Save Image", false);
    button(DrawRulerTB_CopyImage, "DrawRulerTB_CopyImage", paintedIcon([](QPainter& p) {
               p.drawRect(QRectF(3, 3, 10, 11));
               p.drawRect(QRectF(7, 6, 10, 11));
           }),
           "Copy Image", false);
    // A 4-pixel gap separates the file buttons from the measuring ones.
    x += 4;
    button(DrawRulerTB_SetScale, "DrawRulerTB_SetScale", paintedIcon([](QPainter& p) {
               p.drawRect(QRectF(2, 7, 16, 7));
               // Five ticks at x 4, 7, 10, 13 and 16 mark the scale.
               for (int t = 4; t < 18; t += 3) p.drawLine(t, 7, t, 10);
           }),
           "Ruler Scale", false);
    button(DrawRulerTB_SetShowInfo, "DrawRulerTB_SetShowInfo", textIcon(QStringLiteral("[1]")),
           "Label Settings", false);
    button(DrawRulerTB_DrawStyle, "DrawRulerTB_DrawStyle", toolIcon(0), "Draw Style", false, 34);
    button(DrawRulerTB_Overlap, "DrawRulerTB_Overlap", paintedIcon([](QPainter& p) {
               p.drawRect(QRectF(2, 2, 10, 10));
               p.drawEllipse(QRectF(7, 7, 11, 11));
           }),
           "Overlap", true);
    button(DrawRulerTB_Undo, "DrawRulerTB_Undo", paintedIcon([](QPainter& p) {
               QPainterPath path(QPointF(16, 15));
               path.cubicTo(16, 5, 6, 4, 4, 9);
               p.drawPath(path);
               p.drawLine(4, 9, 3, 4);
               p.drawLine(4, 9, 9, 9);
           }),
           "Undo", false);
    button(DrawRulerTB_Redo, "DrawRulerTB_Redo", paintedIcon([](QPainter& p) {
               QPainterPath path(QPointF(4, 15));
               path.cubicTo(4, 5, 14, 4, 16, 9);
               p.drawPath(path);
               p.drawLine(16, 9, 17, 4);
               p.drawLine(16, 9, 11, 9);
           }),
           "Redo", false);

    DrawRulerTB_PenStyle = make<TTntComboBox>(DrawRuler_ToolBar, "DrawRulerTB_PenStyle");
    DrawRulerTB_PenStyle->setGeometry(x + 2, 3, 66, 23);
    DrawRulerTB_PenStyle->setIconSize(QSize(44, 12));
    DrawRulerTB_PenStyle->setItemDelegate(new PenStyleDelegate(DrawRulerTB_PenStyle));
    // Items carry no text: the icon shows the pen, and the item's name goes to the user role and
    // the tooltip.
    for (int i = 0; i < 7; ++i) {
        DrawRulerTB_PenStyle->addItem(QIcon(penStylePixmap(i)), QString());
        DrawRulerTB_PenStyle->setItemData(i, QString::fromLatin1(kPenStyleItems[i]), Qt::UserRole);
        DrawRulerTB_PenStyle->setItemData(i, QString::fromLatin1(kPenStyleItems[i]),
                                          Qt::ToolTipRole);
    }
    DrawRulerTB_PenStyle->setCurrentIndex(0);
    DrawRulerTB_PenStyle->setToolTip(QStringLiteral("Pen Style"));
    // The combo is 66 wide at x + 2, so advancing by 70 leaves 2 pixels on each side.
    x += 70;
    button(DrawRulerTB_SetColor, "DrawRulerTB_SetColor",
           colourIcon(MainMeasure->engine().drawObject().PenColor), "Pen Colour", false);
    button(DrawRulerTB_ClearFrame, "DrawRulerTB_ClearFrame", paintedIcon([](QPainter& p) {
               p.setPen(QPen(QColor(200, 0, 0), 2));
               p.drawLine(5, 5, 15, 15);
               p.drawLine(15, 5, 5, 15);
           }),
           "Clear", false);

    // The draw-style pop-up menu.
    TntPM_DrawStyle = new QMenu(this);
    TntPM_DrawStyle->setObjectName(QStringLiteral("TntPM_DrawStyle"));
    // Each action captures its code and forwards it to ST_StyleClick; DrawStyleItems keeps the
    // actions so DrawRuler_ApplyLanguageTexts can read their current captions back.
    for (int code = 0; code < 16; ++code) {
        auto* item = make<TTntMenuItem>(this, kStyleItems[code].name);
        item->setText(QString::fromUtf8(kStyleItems[code].caption));
        item->setIcon(toolIcon(code));
        TntPM_DrawStyle->addAction(item);
        DrawStyleItems[code] = item;
        connect(item, &QAction::triggered, this, [this, code] { ST_StyleClick(code); });
    }
    DrawRulerTB_DrawStyle->setMenu(TntPM_DrawStyle);
    // InstantPopup opens the menu on press, so the style button gets no clicked handler below; the
    // tool changes only through the menu actions.
    DrawRulerTB_DrawStyle->setPopupMode(QToolButton::InstantPopup);

    connect(DrawRulerTB_LockFrame, &QToolButton::clicked, this,
            [this] { DrawRulerTB_LockFrameClick(); });
    connect(DrawRulerTB_LoadImage, &QToolButton::clicked, this,
            [this] { DrawRulerTB_LoadImageClick(); });
    connect(DrawRulerTB_SaveImage, &QToolButton::clicked, this,
            [this] { DrawRulerTB_SaveImageClick(); });
    connect(DrawRulerTB_CopyImage, &QToolButton::clicked, this,
            [this] { DrawRulerTB_CopyImageClick(); });
    connect(DrawRulerTB_SetScale, &QToolButton::clicked, this,
            [this] { DrawRulerTB_SetScaleClick(); });
    connect(DrawRulerTB_SetShowInfo, &QToolButton::clicked, this,
            [this] { DrawRulerTB_SetShowInfoClick(); });
    connect(DrawRulerTB_Overlap, &QToolButton::clicked, this,
            [this] { DrawRulerTB_OverlapClick(); });
    connect(DrawRulerTB_Undo, &QToolButton::clicked, this, [this] { DrawRulerTB_UndoClick(); });
    connect(DrawRulerTB_Redo, &QToolButton::clicked, this, [this] { DrawRulerTB_RedoClick(); });
    connect(DrawRulerTB_SetColor, &QToolButton::clicked, this,
            [this] { DrawRulerTB_SetColorClick(); });
    connect(DrawRulerTB_ClearFrame, &QToolButton::clicked, this,
            [this] { DrawRulerTB_ClearFrameClick(); });
    // activated fires for user choices only, so the setCurrentIndex in DrawRulerTB_PenStyleChange
    // does not call back into this handler.
    connect(DrawRulerTB_PenStyle, &QComboBox::activated, this,
            [this](int item) { DrawRulerTB_PenStyleChange(item); });
    if (ChangeModeTB_Draw)
        connect(ChangeModeTB_Draw, &QToolButton::clicked, this,
                [this] { ChangeModeTB_DrawClick(); });

    // The engine starts with the pen of the first pen-style item and the tool of the records.
    MainCameraView->DrawStyle = static_cast<std::uint8_t>(MainMeasure->engine().drawObject().Tool);
    DrawRulerTB_DrawStyle->setIcon(toolIcon(MainCameraView->DrawStyle));
    DrawRuler_UpdateButtons();
}

// ---- Mode bar ----

void TMainForm::ChangeModeTB_DrawClick() {
    // The button's state as clicked is taken before the reset and the mode change below.
    const bool on = ChangeModeTB_Draw->isChecked();
    ChangeModeTB_ChangeReset(3);
    // The chosen drawing tool takes effect again (it also lifts the drawing block the
    // overlay modes set); coming from the cross-hair or compare overlay, the ruler is laid
    // over the picture again.
    if (MainCameraView->DrawStyle != 0) {
        DrawRuler_ApplyDrawStyle();
        // ChangeModeIndex still holds the previous mode here; it has to be read before it is set
        // to 3 below, or the ruler layer would never be laid again.
        if ((Camera().ChangeModeIndex == 0 || Camera().ChangeModeIndex == 1) && MainMeasure)
            MainMeasure->redrawRulerLayer();
    } else {
        MainCameraView->setCursor(Qt::ArrowCursor);
    }
    Camera().ChangeModeIndex = 3;
    CameraController::ClearCrossCompareOverlay();
    if (on) {
        // The draw mode excludes the other modes of the bar.
        for (TTntToolButton* other :
             {ChangeModeTB_Compare, ChangeModeTB_Cross, ChangeModeTB_VideoCtrl,
              ChangeModeTB_SceneCtrl, ChangeModeTB_DeviceCtrl})
            if (other && other->isChecked()) other->setChecked(false);
        // Every other mode's bar that exists is hidden, then the draw bar is moved into the shared
        // mode-bar place and raised above them.
        for (TToolBar* bar : {Compare_ToolBar, Cross_ToolBar, VideoCtrl_ToolBar,
                              SceneControl_ToolBar, QZ32_DevCtrl_ToolBar})
            if (bar) bar->hide();
        DrawRuler_ToolBar->move(ModeBarPlace);
        DrawRuler_ToolBar->show();
        DrawRuler_ToolBar->raise();
    } else {
        DrawRuler_ToolBar->hide();
    }
    // The view's draw mode follows the button, whether it went down or up.
    MainCameraView->DrawModeOn = on;
}

// ---- Freezing ----

void TMainForm::DrawRuler_ResumeLive() {
    // Shared way back to the live picture: the ruler is shown again, the graph plays, and the
    // engine stops treating the frame as frozen.
    if (!MainMeasure) return;
    auto& records = MainMeasure->engine().records();
    records.DrawObjectBackup.RulerHidden = false;
    MainMeasure->FilterGraph_Play();
    MainMeasure->engine().SetFrameFrozen(false);
}

void TMainForm::DrawRulerTB_LockFrameClick() {
    if (!MainMeasure) return;
    // Lock and load exclude each other: a loaded picture is dropped and the live picture resumed
    // before a frame is locked.
    if (DrawRulerTB_LoadImage->isChecked()) {
        DrawRulerTB_LoadImage->setChecked(false);
        DrawRuler_ResumeLive();
    }
    if (!DrawRulerTB_LockFrame->isChecked()) {
        DrawRuler_ResumeLive();
        return;
    }
    // The engine is marked frozen before the pause is tried; a failed pause undoes that through
    // DrawRuler_ResumeLive.
    MainMeasure->engine().SetFrameFrozen(true);
    if (!MainMeasure->FilterGraph_Pause(false, QString())) {
        // Nothing was frozen: the button comes back up over the live picture.
        DrawRulerTB_LockFrame->setChecked(false);
        DrawRuler_ResumeLive();
        TMessageBoxDlg::ShowMessageDlg(ravo::camera::messageText("CannotSnapShot_MsgBox"),
                                       ravo::camera::messageText("ErrorTitle_MsgBox"), MsgBoxOK,
                                       MsgIconError);
    }
}

void TMainForm::DrawRulerTB_LoadImageClick() {
    if (!MainMeasure) return;
    // Mirror of the lock click: a locked frame is released before a picture is loaded.
    if (DrawRulerTB_LockFrame->isChecked()) {
        DrawRulerTB_LockFrame->setChecked(false);
        DrawRuler_ResumeLive();
    }
    if (!DrawRulerTB_LoadImage->isChecked()) {
        DrawRuler_ResumeLive();
        return;
    }
    ravo::stills::ui::FileDialogRequest request;
    request.filters = {QStringLiteral("Bitmaps (*.bmp)"),
                       QStringLiteral("JPEG Image File (*.jpg)")};
    // filterIndex counts from 1 in the order of filters, so 1 picks Bitmaps and 2 JPEG; from the
    // AVI tab the JPEG tab is brought forward and its folder offered.
    if (Globals.ActiveListTab == CaptureBmp) {
        request.filterIndex = 1;
        request.folder = ravo::stills::ui::listFolder(CaptureBmp);
    } else {
        if (Globals.ActiveListTab == CaptureAvi && PageControl1)
            PageControl1->setCurrentIndex(CaptureJpg);
        request.filterIndex = 2;
        request.folder = ravo::stills::ui::listFolder(CaptureJpg);
    }
    const QString path = ravo::stills::ui::askFileName(this, request);
    // An empty path means the dialog was cancelled; nothing has been frozen yet, so only the
    // button goes up.
    if (path.isEmpty()) {
        DrawRulerTB_LoadImage->setChecked(false);
        return;
    }
    MainMeasure->engine().SetFrameFrozen(true);
    QString error;
    if (!MainMeasure->FilterGraph_Pause(true, path, &error)) {
        // A missing or unreadable picture: button up, live picture back, and the user is told.
        DrawRulerTB_LoadImage->setChecked(false);
        DrawRuler_ResumeLive();
        ravo::stills::ui::showError("OpenImageFailed_MsgBox", error);
    }
}

// ---- Save and copy ----

bool TMainForm::Save_ImageFileWithScale() {
    if (!MainMeasure) return false;
    DrawObjectData& d = MainMeasure->engine().drawObject();
    // Cleared before every attempt, so an earlier save's value is not read as this one's.
    d.OutputSaved = false;
    Image24 output;
    // When no picture can be made, nothing is saved and the still view is left as it is.
    if (!MainMeasure->SaveDrawImage(output)) return false;
    // copy() gives a QImage that owns its pixels, so it outlives output and can be both saved and
    // shown.
    const QImage copy = ravo::measure::imageView(output).copy();
    d.DrawToOutputImage = true;  // the save sees a picture with the scale burnt in
    const bool saved = Save_ImageFile(copy);
    // Reset whatever the save returned.
    d.DrawToOutputImage = false;
    // Only a written copy takes the still's place (named by the save, the ring starting
    // from it); a cancelled or failed save leaves the still, unsaved capture included.
    if (saved) {
        showInStillView(Panel1, ViewImage_RW, copy);
        RestartUndoRing();
    }
    return saved;
}

void TMainForm::DrawRulerTB_SaveImageClick() {
    // The click ignores whether the save happened.
    Save_ImageFileWithScale();
}

void TMainForm::DrawRulerTB_CopyImageClick() {
    if (!MainMeasure) return;
    DrawObjectData& d = MainMeasure->engine().drawObject();
    // OutputToClipboard is set only around SaveDrawImage and cleared before the result is checked,
    // so a failed render also leaves it false.
    d.OutputToClipboard = true;
    d.OutputSaved = false;
    Image24 output;
    const bool made = MainMeasure->SaveDrawImage(output);
    d.OutputToClipboard = false;
    if (!made) return;
    const QImage copy = ravo::measure::imageView(output).copy();
    // The clipboard gets the picture first; only then is the user asked about an unsaved still,
    // and OK (1) saves it before the copy replaces it in the still view.
    QApplication::clipboard()->setImage(copy);
    if (StillImageModified()) {
        if (TMessageBoxDlg::ShowMessageDlg(ravo::stills::ui::messageText("WhetherSaveImage_MsgBox"),
                                           ravo::stills::ui::messageText("AttentionTitle_MsgBox"),
                                           MsgBoxOKCancel, MsgIconQuestion) == 1)
            Save_ImageFile();
    }
    showInStillView(Panel1, ViewImage_RW, copy);
    ViewImage_RW->setToolTip(QString());
    CaptureImageCom();
}

// ---- Scale and labels ----

void TMainForm::DrawRulerTB_SetScaleClick() {
    // Without the dialog the scale stays as it is.
    if (!SetRulerDlg) return;
    const bool accepted = SetRulerDlg->exec() == QDialog::Accepted;
    // Cancel brings the scale in force back; a calibration's reconnect may have given the view
    // the calibrated scale meanwhile, and then the view takes the scale in force again.
    if (accepted || (MainMeasure && !MainMeasure->MeasuresInCurrentScale()))
        DrawRuler_RefreshScale();
}

namespace {

// The engine measures in the current ruler scale, the screen pixel size follows the monitor
// width in use, and the ruler layer is drawn again.
void applyRulerScale(TCameraMeasure* measure) {
    // Without a view nothing is recomputed; without a screen the width passed is 0.
    if (!measure || !measure->view()) return;
    QScreen* screen = measure->view()->screen();
    ravo::ruler::CaclculateScreenSize(CurrentRulerScale, screen ? screen->geometry().width() : 0);
    measure->RefreshRuler();
}

}  // namespace

void TMainForm::DrawRulerTB_SetShowInfoClick() {
    // The label settings apply to figures finished afterwards; the result is not needed.
    if (ShowMeasureInfoDlg) ShowMeasureInfoDlg->exec();
}

void TMainForm::DrawRuler_RefreshScale() {
    if (!MainMeasure) return;
    applyRulerScale(MainMeasure);
    // The figures on the layer, kept ones or the last one, are labelled and listed anew.
    MainMeasure->engine().RedrawForNewScale();
    // The lens bar is laid again at LensBarTop once the ruler has been redrawn.
    PlaceLensPositionBar(LensBarTop);
}

// ---- Tools, pen and history ----

void TMainForm::ST_StyleClick(int tool) {
    // Codes outside 0 to 15 are ignored and the current tool stays.
    if (tool < 0 || tool > 15) return;
    MainCameraView->DrawStyle = static_cast<std::uint8_t>(tool);
    DrawRuler_ApplyDrawStyle();
}

void TMainForm::DrawRuler_ApplyLanguageTexts() {
    // Any caption or word left empty keeps the value MeasureTexts already holds.
    ravo::measure::MeasureTexts texts;
    for (int code = 0; code < 16; ++code)
        if (DrawStyleItems[code] && !DrawStyleItems[code]->text().isEmpty())
            texts.toolCaptions[code] = DrawStyleItems[code]->text().toStdU16String();
    // ShowDrawInfoDialogData slots 9 to 20 hold the words in the order of MeasureTexts.
    for (int w = 0; w < ravo::measure::MeasureTexts::WordCount; ++w)
        if (!ShowDrawInfoDialogData[9 + w].isEmpty())
            texts.words[w] = ShowDrawInfoDialogData[9 + w].toStdU16String();
    // The main engine and, when present, the calibration window's engine get the same texts.
    if (MainMeasure) MainMeasure->engine().setTexts(texts);
    if (CalibrateWindow && CalibrateWindow->CalibrationMeasure)
        CalibrateWindow->CalibrationMeasure->engine().setTexts(texts);
}

void TMainForm::DrawRuler_ApplyDrawStyle() {
    if (!MainMeasure) return;
    const int tool = MainCameraView->DrawStyle;
    DrawRulerTB_DrawStyle->setIcon(toolIcon(tool));
    // The engine's answer alone picks the cursor: true gives a cross, false an arrow.
    const bool cross = MainMeasure->engine().ApplyDrawStyle(tool);
    MainCameraView->setCursor(cross ? Qt::CrossCursor : Qt::ArrowCursor);
    DrawRuler_UpdateButtons();
}

void TMainForm::DrawRulerTB_OverlapClick() {
    if (!MainMeasure) return;
    // Undo and redo are offered only in overlap mode, so the buttons are refreshed straight after.
    MainMeasure->engine().SetOverlapMode(DrawRulerTB_Overlap->isChecked());
    DrawRuler_UpdateButtons();
}

void TMainForm::DrawRulerTB_UndoClick() {
    if (!MainMeasure) return;
    // The buttons follow the history's new availability after each step.
    MainMeasure->engine().UndoList();
    DrawRuler_UpdateButtons();
}

void TMainForm::DrawRulerTB_RedoClick() {
    if (!MainMeasure) return;
    MainMeasure->engine().RedoList();
    DrawRuler_UpdateButtons();
}

void TMainForm::DrawRulerTB_PenStyleChange(int item) {
    // Items outside 0 to 6 are ignored; the combo is moved only when called with another item, as
    // from code, and activated does not fire for that move.
    if (!MainMeasure || item < 0 || item > 6) return;
    if (DrawRulerTB_PenStyle->currentIndex() != item) DrawRulerTB_PenStyle->setCurrentIndex(item);
    MainMeasure->engine().SetPenStyleItem(item);
}

void TMainForm::DrawRulerTB_SetColorClick() {
    if (!MainMeasure) return;
    const ravo::Colour current = MainMeasure->engine().drawObject().PenColor;
    // The stored near-white shows as white in the dialog.
    const ravo::Colour shown = current == ravo::measure::kWhitePen ? 0xFFFFFFu : current;
    const QColor chosen = ravo::vcl::askColour(
        this, QColor(ravo::colourRed(shown), ravo::colourGreen(shown), ravo::colourBlue(shown)));
    // An invalid colour means the dialog was cancelled, and the pen stays.
    if (!chosen.isValid()) return;
    MainMeasure->engine().SetPenColour(
        ravo::makeColour(chosen.red(), chosen.green(), chosen.blue()));
    // The swatch is painted from the colour the engine stored, not from the dialog's choice.
    DrawRulerTB_SetColor->setIcon(colourIcon(MainMeasure->engine().drawObject().PenColor));
}

void TMainForm::DrawRulerTB_ClearFrameClick() {
    if (!MainMeasure) return;
    MainMeasure->engine().ClearData(1);
    DrawRuler_UpdateButtons();
}

void TMainForm::DrawRuler_UpdateButtons() {
    if (!MainMeasure) return;
    const MeasureRecords& r = MainMeasure->engine().records();
    // Each flag needs overlap mode as well as the engine's history, and is kept in Globals as well
    // as on the buttons.
    Globals.UndoAvailable = r.DrawOverlapMode && r.UndoAvailable;
    Globals.RedoAvailable = r.DrawOverlapMode && r.RedoAvailable;
    // The buttons are checked for null because onStateChanged is wired before they are made.
    if (DrawRulerTB_Undo) DrawRulerTB_Undo->setEnabled(Globals.UndoAvailable);
    if (DrawRulerTB_Redo) DrawRulerTB_Redo->setEnabled(Globals.RedoAvailable);
}

// ---- Connect and disconnect ----

void TMainForm::DrawRuler_CameraConnected() {
    if (!MainMeasure) return;
    // Measuring mode is entered first; the scale is then fitted to the view's screen and the
    // buttons refreshed.
    MainMeasure->EntryMeasurementMode();
    applyRulerScale(MainMeasure);
    DrawRuler_UpdateButtons();
}

void TMainForm::DrawRuler_CameraDisconnected() {
    if (!MainMeasure) return;
    // setChecked emits no clicked, so the lock and load handlers do not run; the hidden-ruler flag
    // is cleared by hand instead.
    if (DrawRulerTB_LockFrame) DrawRulerTB_LockFrame->setChecked(false);
    if (DrawRulerTB_LoadImage) DrawRulerTB_LoadImage->setChecked(false);
    MainMeasure->engine().records().DrawObjectBackup.RulerHidden = false;
    MainMeasure->ExitMeasurementMode();
    DrawRuler_UpdateButtons();
}
