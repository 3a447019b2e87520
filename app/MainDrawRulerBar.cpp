// The main window's draw-ruler tool bar: its buttons, the draw-style menu and the pen-style
// box, their wiring to the measuring, and the window's measuring handlers, which the
// measuring controller serves.
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "app/MainForm.h"
#include "camera/VideoCameraDS.h"
#include "common/PaintedIcon.h"
#include "common/core/Globalvar.h"
#include "measure/CameraMeasure.h"
#include "measure/DrawRulerIcons.h"
#include "measure/MeasureController.h"
#include "platform/vcl/PenStyle.h"

using ravo::measure::ui::colourIcon;
using ravo::measure::ui::toolIcon;
using ravo::vcl::make;

namespace {

// Side in pixels of the square that each painted glyph and text icon fills. The button builder
// also uses it as the icon size of every tool-bar button.
constexpr int kIcon = 20;

// The tools of the draw-style menu, by DrawStyleCode.
struct StyleItem {
    // Becomes the object name of the draw-style menu action for this code.
    const char* name;
    // The text shown on the menu action.
    const char* caption;
};
// The array index is the draw-style code. The menu loop passes each index to toolIcon, stores the
// action in DrawStyleItems at that index and hands it to ST_StyleClick, so the order of entries
// fixes which code each caption selects. The array length and the loop bound of 16 must stay
// equal.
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

// The row index in the pen-style box is the item number given to penItemWidth and penStyleOf. Each
// name is stored on its row as user data and as the tooltip.
const char* const kPenStyleItems[7] = {"psSolid",      "psDash",   "psDot",   "psDashDot",
                                       "psDashDotDot", "psSolid2", "psSolid3"};

// Items 5 and 6 are the wider pens: item 5 gives 2 pixels and item 6 gives 3. Every other item,
// for example item 3, gives 1.
int penItemWidth(int item) {
    return item == 5 ? 2 : item == 6 ? 3 : 1;
}

using ravo::common::paintedIcon;

// Text longer than two characters gets an 8-pixel font so it fits the 20-pixel square. "[1]" has
// three characters and is drawn at 8 pixels; "||" has two and is drawn at 12.
QIcon textIcon(const QString& text) {
    return paintedIcon([text](QPainter& p) {
        QFont f = p.font();
        f.setPixelSize(text.size() > 2 ? 8 : 12);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, kIcon, kIcon), Qt::AlignCenter, text);
    });
}

// The pen-style box draws each item itself: a red line across a white item.
class PenStyleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Every row is filled first, with the highlight brush when selected and white otherwise. The
    // line is then drawn through the row's vertical centre, inset 2 pixels at each end. save and
    // restore keep this pen off the other rows painted with the same painter.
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
    // Every row has the same size whatever its index.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {60, 14};
    }
};

// Draws the same line as the delegate, on a pixmap sized to match the box's 44-by-12 icon size.
// Since the items have empty text, this pixmap is all the closed box shows for the current item.
QPixmap penStylePixmap(int item) {
    QPixmap pm(44, 12);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(QColor(255, 0, 0), penItemWidth(item), ravo::vcl::penStyleOf(item)));
    // The line runs at y 6, the middle of the 12-pixel height.
    p.drawLine(0, 6, 44, 6);
    return pm;
}

}  // namespace

// Returns at once when there is no tool bar or when the lock-frame button already exists, so a
// second call builds nothing twice. Otherwise it lays the buttons left to right, builds the
// pen-style box and the draw-style menu, wires every control to its handler, and then hands the
// widgets to the controller.
void TMainForm::BuildDrawRulerToolBar() {
    if (!DrawRuler_ToolBar || DrawRulerTB_LockFrame) return;

    MeasureController& measure = Measure();
    // The controller is attached before anything else, so the later reads of MainMeasure's engine
    // here happen after it is bound to the camera view and this form.
    measure.Attach(MainCameraView, this);
    // A graph restart at another capture width: the figures go and the ruler is drawn
    // again; the cross-hair or compare overlay of those modes is laid again over it.
    connect(MainCameraView, &TVideoCameraDS::captureSizeChanged, this, [this] {
        Measure().MainMeasure->CaptureSizeChanged();
        if (Globals.CrossCompareOverlay) {
            // The packed colour key is split into its red, green and blue parts to build the qRgb
            // colour passed to the overlay.
            const std::uint32_t key = MainCameraView->dsVMRColorKey;
            MainCameraView->SetOverlayBitmap(
                MainCameraView->dsVMRBitmap,
                qRgb(ravo::colourRed(key), ravo::colourGreen(key), ravo::colourBlue(key)),
                MainCameraView->OverlayAlpha);
        }
    });

    // Running left edge of the next control; each button advances it by its own width.
    int x = 0;
    // Creates the button as a child of the tool bar and stores it through the caller's field
    // reference. The button is placed at the current x, 2 pixels down and 25 high; the width
    // defaults to 25, and the draw-style button is made 34 wide.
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
    // Leaves a 4-pixel gap between the image-file buttons and the ruler buttons.
    x += 4;
    button(DrawRulerTB_SetScale, "DrawRulerTB_SetScale", paintedIcon([](QPainter& p) {
               p.drawRect(QRectF(2, 7, 16, 7));
               for (int t = 4; t < 18; t += 3) p.drawLine(t, 7, t, 10);
           }),
           "Ruler Scale", false);
    button(DrawRulerTB_SetShowInfo, "DrawRulerTB_SetShowInfo", textIcon(QStringLiteral("[1]")),
           "Label Settings", false);
    // Starts with the glyph of code 0; near the end of the build it is replaced by the glyph of
    // the engine's current tool.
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
    // The box starts 2 pixels past x and is 66 wide. Advancing x by 70 covers that 2-pixel lead,
    // the box and a 2-pixel gap.
    DrawRulerTB_PenStyle->setGeometry(x + 2, 3, 66, 23);
    DrawRulerTB_PenStyle->setIconSize(QSize(44, 12));
    DrawRulerTB_PenStyle->setItemDelegate(new PenStyleDelegate(DrawRulerTB_PenStyle));
    // Seven rows, matching kPenStyleItems and the item range penItemWidth handles.
    for (int i = 0; i < 7; ++i) {
        DrawRulerTB_PenStyle->addItem(QIcon(penStylePixmap(i)), QString());
        DrawRulerTB_PenStyle->setItemData(i, QString::fromLatin1(kPenStyleItems[i]), Qt::UserRole);
        DrawRulerTB_PenStyle->setItemData(i, QString::fromLatin1(kPenStyleItems[i]),
                                          Qt::ToolTipRole);
    }
    // Row 0 is the solid 1-pixel pen. Setting the index from code does not emit activated, so the
    // change handler does not run here.
    DrawRulerTB_PenStyle->setCurrentIndex(0);
    DrawRulerTB_PenStyle->setToolTip(QStringLiteral("Pen Style"));
    x += 70;
    button(DrawRulerTB_SetColor, "DrawRulerTB_SetColor",
           colourIcon(measure.MainMeasure->engine().drawObject().PenColor), "Pen Colour", false);
    button(DrawRulerTB_ClearFrame, "DrawRulerTB_ClearFrame", paintedIcon([](QPainter& p) {
               p.setPen(QPen(QColor(200, 0, 0), 2));
               p.drawLine(5, 5, 15, 15);
               p.drawLine(15, 5, 5, 15);
           }),
           "Clear", false);

    // The draw-style pop-up menu.
    TntPM_DrawStyle = new QMenu(this);
    // The menu actions are created as children of the form, not of the menu, and are only added to
    // it.
    TntPM_DrawStyle->setObjectName(QStringLiteral("TntPM_DrawStyle"));
    // Each action triggers ST_StyleClick with its own code. DrawStyleItems keeps every action by
    // code so the controller can reach them through widgets.drawStyleItems.
    for (int code = 0; code < 16; ++code) {
        auto* item = make<TTntMenuItem>(this, kStyleItems[code].name);
        item->setText(QString::fromUtf8(kStyleItems[code].caption));
        item->setIcon(toolIcon(code));
        TntPM_DrawStyle->addAction(item);
        DrawStyleItems[code] = item;
        connect(item, &QAction::triggered, this, [this, code] { ST_StyleClick(code); });
    }
    DrawRulerTB_DrawStyle->setMenu(TntPM_DrawStyle);
    // Clicking the draw-style button opens the menu straight away; the button has no clicked
    // handler of its own.
    DrawRulerTB_DrawStyle->setPopupMode(QToolButton::InstantPopup);

    // Each click is sent to the form's handler, which forwards it to the controller.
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
    // activated fires only when the user picks a row, and passes that row's index, 0 to 6.
    connect(DrawRulerTB_PenStyle, &QComboBox::activated, this,
            [this](int item) { DrawRulerTB_PenStyleChange(item); });
    // The mode button may not exist; it is wired only when it does.
    if (ChangeModeTB_Draw)
        connect(ChangeModeTB_Draw, &QToolButton::clicked, this,
                [this] { ChangeModeTB_DrawClick(); });

    // The engine starts with the pen of the first pen-style item and the tool of the records.
    MainCameraView->DrawStyle =
        static_cast<std::uint8_t>(measure.MainMeasure->engine().drawObject().Tool);
    // The button glyph is brought in line with the tool just read from the engine.
    DrawRulerTB_DrawStyle->setIcon(toolIcon(MainCameraView->DrawStyle));
    // The controller gets pointers to the controls it enables, checks and restyles. This is done
    // only after all of them exist, and the button states are then updated once to match the
    // engine.
    MeasureWidgets widgets;
    widgets.cameraView = MainCameraView;
    widgets.modeDraw = ChangeModeTB_Draw;
    widgets.lockFrame = DrawRulerTB_LockFrame;
    widgets.loadImage = DrawRulerTB_LoadImage;
    widgets.drawStyle = DrawRulerTB_DrawStyle;
    widgets.overlap = DrawRulerTB_Overlap;
    widgets.undo = DrawRulerTB_Undo;
    widgets.redo = DrawRulerTB_Redo;
    widgets.setColor = DrawRulerTB_SetColor;
    widgets.penStyle = DrawRulerTB_PenStyle;
    widgets.drawStyleItems = &DrawStyleItems;
    measure.SetWidgets(widgets);
    DrawRuler_UpdateButtons();
}

// ---- Handlers, served by the measuring ----

MeasureController& TMainForm::Measure() {
    // Dereferences measure_ without a check, so measure_ must be set whenever any handler here
    // runs.
    return *measure_;
}

// Each handler below forwards unchanged to the same-named method of the controller.
void TMainForm::ChangeModeTB_DrawClick() {
    Measure().ChangeModeTB_DrawClick();
}
void TMainForm::DrawRulerTB_LockFrameClick() {
    Measure().DrawRulerTB_LockFrameClick();
}
void TMainForm::DrawRulerTB_LoadImageClick() {
    Measure().DrawRulerTB_LoadImageClick();
}
void TMainForm::DrawRulerTB_SaveImageClick() {
    Measure().DrawRulerTB_SaveImageClick();
}
void TMainForm::DrawRulerTB_CopyImageClick() {
    Measure().DrawRulerTB_CopyImageClick();
}
void TMainForm::DrawRulerTB_SetScaleClick() {
    Measure().DrawRulerTB_SetScaleClick();
}
void TMainForm::DrawRulerTB_SetShowInfoClick() {
    Measure().DrawRulerTB_SetShowInfoClick();
}
void TMainForm::DrawRulerTB_OverlapClick() {
    Measure().DrawRulerTB_OverlapClick();
}
void TMainForm::DrawRulerTB_UndoClick() {
    Measure().DrawRulerTB_UndoClick();
}
void TMainForm::DrawRulerTB_RedoClick() {
    Measure().DrawRulerTB_RedoClick();
}
// item is the pen-style row index.
void TMainForm::DrawRulerTB_PenStyleChange(int item) {
    Measure().DrawRulerTB_PenStyleChange(item);
}
void TMainForm::DrawRulerTB_SetColorClick() {
    Measure().DrawRulerTB_SetColorClick();
}
void TMainForm::DrawRulerTB_ClearFrameClick() {
    Measure().DrawRulerTB_ClearFrameClick();
}
// tool is the draw-style code of the chosen menu action.
void TMainForm::ST_StyleClick(int tool) {
    Measure().ST_StyleClick(tool);
}
void TMainForm::DrawRuler_ApplyDrawStyle() {
    Measure().DrawRuler_ApplyDrawStyle();
}
void TMainForm::DrawRuler_UpdateButtons() {
    Measure().DrawRuler_UpdateButtons();
}
void TMainForm::DrawRuler_ApplyLanguageTexts() {
    Measure().DrawRuler_ApplyLanguageTexts();
}
void TMainForm::RulerPresets_LanguageChanged() {
    Measure().RulerPresets_LanguageChanged();
}
void TMainForm::RulerScaleDlg_InfoSet() {
    Measure().RulerScaleDlg_InfoSet();
}
void TMainForm::NewScaleNameDlg_InfoSet() {
    Measure().NewScaleNameDlg_InfoSet();
}
void TMainForm::ShowMeasureInfoDlg_InfoSet() {
    Measure().ShowMeasureInfoDlg_InfoSet();
}
void TMainForm::MeasureInfoDlg_InfoSet() {
    Measure().MeasureInfoDlg_InfoSet();
}
void TMainForm::CalibrateDlg_InfoSet() {
    Measure().CalibrateDlg_InfoSet();
}
