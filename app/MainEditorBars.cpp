// The still editor's tool bars, menus, text box and filter bar in the main window,
// and their wiring to the editor.
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <functional>

#include "app/MainForm.h"
#include "common/PaintedIcon.h"
#include "stills/EditorMouseRouting.h"
#include "stills/EditorPaint.h"
#include "stills/StillEditor.h"
#include "stills/core/FilterImage.h"

using ravo::vcl::make;
namespace st = ravo::stills;
using namespace ravo::stills::editor;
using ravo::common::paintedIcon;

namespace {

// The short names are unscoped, so they convert to int for StyleItem.tool, for drawStyleIcon and
// for indexing EditDrawStyleItems.
enum : std::uint8_t {
    ToolSketch = StillEditor::ToolSketch,
    ToolLine = StillEditor::ToolLine,
    ToolSquare = StillEditor::ToolSquare,
    ToolRectangle = StillEditor::ToolRectangle,
    ToolCircle = StillEditor::ToolCircle,
    ToolEllipse = StillEditor::ToolEllipse,
    ToolPolygon = StillEditor::ToolPolygon,
    ToolNone = StillEditor::ToolNone,
};

// Draws the text bold at 12 pixels, centred in the 20-pixel square, in the given colour, which
// defaults to near-black.
QIcon letterGlyph(const QString& text, const QColor& colour = QColor(30, 30, 30)) {
    return paintedIcon([&](QPainter& p) {
        QFont f = p.font();
        f.setPixelSize(12);
        f.setBold(true);
        p.setFont(f);
        p.setPen(colour);
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, text);
    });
}

// The filter glyphs are drawn with a thinner pen than the other tool bars'.
QIcon filterGlyph(const std::function<void(QPainter&)>& draw) {
    return ravo::common::paintedIcon(draw, 1.2);
}

// A small landscape: the picture every filter glyph shows in its own way.
void landscape(QPainter& p, const QColor& sky, const QColor& hill, const QColor& sun) {
    // The sky is a 16-by-14 rectangle, the hill a polygon resting on its bottom edge at y 17, and
    // the sun a 4-pixel circle. Only the brushes are set here, so the caller's pen outlines every
    // shape; the edge glyph's white pen depends on this.
    p.setBrush(sky);
    p.drawRect(QRectF(2, 3, 16, 14));
    p.setBrush(hill);
    p.drawPolygon(QPolygonF({{2, 17}, {8, 9}, {12, 13}, {14, 11}, {18, 17}}));
    p.setBrush(sun);
    p.drawEllipse(QRectF(12, 5, 4, 4));
}

}  // namespace

// ---- Tool bars -------------------------------------------------------------------

void TMainForm::BuildImageEditToolBars() {
    // ImgBar_Undo is created in this function, so once it exists a repeat call returns. Because of
    // this, the text box and filter bar builds at the end are also reached from here only once.
    if (ImgBar_Undo) return;
    // Takes x by value, so each call places the button at the value passed. A non-null handler is
    // a StillEditor member called on Editor() for each click. A null handler leaves the button
    // unwired here: it either gets a drop-down menu or is wired by the text box build.
    auto button = [this](TToolBar* bar, TTntToolButton*& field, const char* name, int x,
                         const QIcon& icon, bool check, void (StillEditor::*handler)()) {
        field = make<TTntToolButton>(bar, name);
        field->setGeometry(x, 2, 25, 25);
        field->setAutoRaise(true);
        field->setIconSize(QSize(20, 20));
        field->setIcon(icon);
        field->setCheckable(check);
        if (handler)
            connect(field, &QToolButton::clicked, this, [this, handler] { (Editor().*handler)(); });
        return field;
    };
    // A 270-degree arc of a 12-pixel circle. The left arrow starts at 0 degrees and turns one way,
    // the right arrow starts at 180 degrees and turns the other, and a filled triangle marks the
    // head.
    auto arrow = [](bool left) {
        return paintedIcon([left](QPainter& p) {
            QPainterPath path;
            path.arcMoveTo(QRectF(4, 4, 12, 12), left ? 0 : 180);
            path.arcTo(QRectF(4, 4, 12, 12), left ? 0 : 180, left ? 270 : -270);
            p.drawPath(path);
            p.setBrush(QColor(30, 30, 30));
            p.drawPolygon(left ? QPolygonF({{8, 13}, {11, 17}, {11, 9}})
                               : QPolygonF({{12, 13}, {9, 17}, {9, 9}}));
        });
    };
    // The redo glyph is the undo glyph mirrored about x 10, so every x maps to 20 minus x: 5
    // becomes 15, 12 becomes 8, and the head tip 2 becomes 18.
    auto undoArrow = [](bool undo) {
        return paintedIcon([undo](QPainter& p) {
            p.setPen(QPen(QColor(20, 90, 170), 2));
            QPainterPath path(QPointF(undo ? 5 : 15, 8));
            path.cubicTo(undo ? 12 : 8, 2, undo ? 20 : 0, 10, undo ? 13 : 7, 16);
            p.drawPath(path);
            p.setBrush(QColor(20, 90, 170));
            p.drawPolygon(undo ? QPolygonF({{2, 8}, {8, 4}, {8, 12}})
                               : QPolygonF({{18, 8}, {12, 4}, {12, 12}}));
        });
    };
    // The sign is centred inside the lens circle.
    auto magnifier = [](const QString& sign) {
        return paintedIcon([sign](QPainter& p) {
            p.drawEllipse(QRectF(2, 2, 11, 11));
            p.drawLine(12, 12, 18, 18);
            QFont f = p.font();
            f.setPixelSize(10);
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(2, 2, 11, 11), Qt::AlignCenter, sign);
        });
    };

    TToolBar* b1 = ToolBar_ImageEdit1;
    int x = 0;
    button(b1, ImgBar_NormalMode, "ImgBar_NormalMode", x, drawStyleIcon(ToolNone), false,
           &StillEditor::ImgBar_NormalModeClick);
    // Buttons are 25 wide and each x += 26 leaves a 1-pixel gap, giving left edges of 0, 26, 52
    // and so on.
    button(b1, ImgBar_Move, "ImgBar_Move", x += 26, paintedIcon([](QPainter& p) {
               p.drawLine(10, 2, 10, 18);
               p.drawLine(2, 10, 18, 10);
               p.drawPolyline(QPolygonF({{7, 5}, {10, 2}, {13, 5}}));
               p.drawPolyline(QPolygonF({{7, 15}, {10, 18}, {13, 15}}));
               p.drawPolyline(QPolygonF({{5, 7}, {2, 10}, {5, 13}}));
               p.drawPolyline(QPolygonF({{15, 7}, {18, 10}, {15, 13}}));
           }),
           true, &StillEditor::ImgBar_MoveClick);
    button(b1, ImgBar_NewFile, "ImgBar_NewFile", x += 26, paintedIcon([](QPainter& p) {
               p.setBrush(Qt::white);
               p.drawPolygon(QPolygonF({{4, 2}, {12, 2}, {16, 6}, {16, 18}, {4, 18}}));
           }),
           false, &StillEditor::ImgBar_NewFileClick);
    button(b1, ImgBar_Save, "ImgBar_Save", x += 26, paintedIcon([](QPainter& p) {
               p.setBrush(QColor(60, 90, 160));
               p.drawRect(QRectF(3, 3, 14, 14));
               p.setBrush(Qt::white);
               p.drawRect(QRectF(6, 3, 8, 5));
           }),
           false, &StillEditor::ImgBar_SaveClick);
    button(b1, ImgBar_RotateLeft, "ImgBar_RotateLeft", x += 26, arrow(true), false,
           &StillEditor::ImgBar_RotateLeftClick);
    button(b1, ImgBar_RotateRight, "ImgBar_RotateRight", x += 26, arrow(false), false,
           &StillEditor::ImgBar_RotateRightClick);
    button(b1, ImgBar_ZoomFit, "ImgBar_ZoomFit", x += 26, paintedIcon([](QPainter& p) {
               p.drawRect(QRectF(2, 4, 16, 12));
               p.drawRect(QRectF(6, 7, 8, 6));
           }),
           false, &StillEditor::ImgBar_ZoomFitClick);
    button(b1, ImgBar_ZoomIn, "ImgBar_ZoomIn", x += 26, magnifier(QStringLiteral("+")), false,
           &StillEditor::ImgBar_ZoomInClick);
    button(b1, ImgBar_ZoomOut, "ImgBar_ZoomOut", x += 26, magnifier(QStringLiteral("-")), false,
           &StillEditor::ImgBar_ZoomOutClick);
    button(b1, ImgBar_Undo, "ImgBar_Undo", x += 26, undoArrow(true), false,
           &StillEditor::ImgBar_UndoClick);
    button(b1, ImgBar_Redo, "ImgBar_Redo", x += 26, undoArrow(false), false,
           &StillEditor::ImgBar_RedoClick);
    button(b1, ImgBar_LineStyle, "ImgBar_LineStyle", x += 26, paintedIcon([](QPainter& p) {
               for (int i = 0; i < 4; ++i) {
                   // Four lines with widths 1 to 4, the second one dashed, at y 3, 8, 13 and 18,
                   // because the y step works out to 5.
                   p.setPen(QPen(QColor(30, 30, 30), 1 + i, i == 1 ? Qt::DashLine : Qt::SolidLine));
                   p.drawLine(2, 3 + 4 * i + i, 18, 3 + 4 * i + i);
               }
           }),
           false, nullptr);
    button(b1, ImgBar_Color, "ImgBar_Color", x += 26, paintedIcon([this](QPainter& p) {
               // The fill is the editor's DrawColor as it stands when the glyph is painted.
               p.setBrush(qColour(Editor().DrawColor));
               p.drawRect(QRectF(3, 3, 14, 14));
           }),
           false, &StillEditor::ImgBar_ColorClick);
    button(b1, ImgBar_DeleteToolBar, "ImgBar_DeleteToolBar", x += 26, paintedIcon([](QPainter& p) {
               p.setPen(QPen(QColor(180, 30, 30), 2.5));
               p.drawLine(4, 4, 16, 16);
               p.drawLine(16, 4, 4, 16);
           }),
           false, &StillEditor::ImgBar_DeleteToolBarClick);
    button(b1, ImgBar_ExitToolBar, "ImgBar_ExitToolBar", x += 26, paintedIcon([](QPainter& p) {
               p.drawRect(QRectF(3, 2, 9, 16));
               p.drawLine(8, 10, 18, 10);
               p.drawPolyline(QPolygonF({{14, 6}, {18, 10}, {14, 14}}));
           }),
           false, &StillEditor::ImgBar_ExitToolBarClick);

    TToolBar* b2 = ToolBar_ImageEdit2;
    x = 0;
    button(b2, ImgBar_OriginalFit, "ImgBar_OriginalFit", x, letterGlyph(QStringLiteral("1:1")),
           false, &StillEditor::ImgBar_OriginalFitClick);
    button(b2, ImgBar_Text, "ImgBar_Text", x += 26, letterGlyph(QStringLiteral("A")), true,
           nullptr);
    button(b2, ImgBar_TextColor, "ImgBar_TextColor", x += 26,
           letterGlyph(QStringLiteral("A"), QColor(200, 30, 30)), false, nullptr);
    button(b2, ImgBar_TextBgColor, "ImgBar_TextBgColor", x += 26, paintedIcon([](QPainter& p) {
               p.setBrush(QColor(250, 230, 90));
               p.drawRect(QRectF(2, 3, 16, 14));
               p.drawText(QRectF(2, 3, 16, 14), Qt::AlignCenter, QStringLiteral("A"));
           }),
           false, nullptr);
    button(b2, ImgBar_TextBgTransparent, "ImgBar_TextBgTransparent", x += 26,
           paintedIcon([](QPainter& p) {
               p.setPen(QPen(QColor(30, 30, 30), 1, Qt::DotLine));
               p.drawRect(QRectF(2, 3, 16, 14));
               p.setPen(QColor(30, 30, 30));
               p.drawText(QRectF(2, 3, 16, 14), Qt::AlignCenter, QStringLiteral("A"));
           }),
           true, nullptr);
    // The text-size box starts disabled, showing its first size, "8".
    ImgBar_ComboBox_TextSize = make<TTntComboBox>(b2, "ImgBar_ComboBox_TextSize");
    ImgBar_ComboBox_TextSize->setGeometry(x += 26, 3, 44, 23);
    for (const char* size :
         {"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36"})
        ImgBar_ComboBox_TextSize->addItem(QString::fromLatin1(size));
    ImgBar_ComboBox_TextSize->setCurrentIndex(0);
    ImgBar_ComboBox_TextSize->setEnabled(false);
    // The box is 44 wide instead of taking a 26-pixel slot. Adding 18 makes the next x += 26 land
    // exactly 44 pixels past the box's left edge: for a box at X, x becomes X+18, then X+44.
    x += 44 - 26;
    button(b2, ImgBar_BrushStyle, "ImgBar_BrushStyle", x += 26, paintedIcon([](QPainter& p) {
               p.setBrush(QBrush(QColor(30, 30, 30), Qt::DiagCrossPattern));
               p.drawRect(QRectF(3, 3, 14, 14));
           }),
           false, nullptr);
    button(b2, ImgBar_DrawStyle, "ImgBar_DrawStyle", x += 26, drawStyleIcon(ToolNone), false,
           &StillEditor::EraseSelectionOutline);
    button(b2, ImgBar_SelectRang, "ImgBar_SelectRang", x += 26, paintedIcon([](QPainter& p) {
               p.setPen(QPen(QColor(30, 30, 30), 1, Qt::DashLine));
               p.drawRect(QRectF(3, 4, 14, 12));
           }),
           true, &StillEditor::ImgBar_SelectRangClick);
    button(b2, ImgBar_Cut, "ImgBar_Cut", x += 26, paintedIcon([](QPainter& p) {
               p.drawEllipse(QRectF(3, 12, 5, 5));
               p.drawEllipse(QRectF(12, 12, 5, 5));
               p.drawLine(7, 12, 14, 2);
               p.drawLine(13, 12, 6, 2);
           }),
           false, &StillEditor::ImgBar_CutClick);
    button(b2, ImgBar_Copy, "ImgBar_Copy", x += 26, paintedIcon([](QPainter& p) {
               p.setBrush(Qt::white);
               p.drawRect(QRectF(3, 3, 10, 11));
               p.drawRect(QRectF(7, 7, 10, 11));
           }),
           false, &StillEditor::ImgBar_CopyClick);
    button(b2, ImgBar_Paste, "ImgBar_Paste", x += 26, paintedIcon([](QPainter& p) {
               p.setBrush(QColor(200, 160, 90));
               p.drawRect(QRectF(3, 4, 12, 14));
               p.setBrush(Qt::white);
               p.drawRect(QRectF(8, 8, 9, 10));
           }),
           false, &StillEditor::ImgBar_PasteClick);
    button(b2, ImgBar_SelectSave, "ImgBar_SelectSave", x += 26, paintedIcon([](QPainter& p) {
               p.setPen(QPen(QColor(30, 30, 30), 1, Qt::DashLine));
               p.drawRect(QRectF(2, 2, 16, 16));
               p.setPen(QColor(30, 30, 30));
               p.setBrush(QColor(60, 90, 160));
               p.drawRect(QRectF(6, 6, 9, 9));
           }),
           false, &StillEditor::ImgBar_SelectSaveClick);

    // Drop-down menus of the line, brush and draw styles.
    auto dropDown = [this](TTntToolButton* owner, QMenu*& menu, const char* name) {
        menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name));
        owner->setMenu(menu);
        owner->setPopupMode(QToolButton::InstantPopup);
    };
    // Creates a named action owned by the form, adds it to the menu and connects its trigger to
    // onClick. The action is returned so callers can keep it or give it an icon.
    auto item = [this](QMenu* menu, const char* name, const char* caption,
                       std::function<void()> onClick) {
        TTntMenuItem* a = make<TTntMenuItem>(this, name);
        a->setText(QString::fromUtf8(caption));
        menu->addAction(a);
        connect(a, &QAction::triggered, this, std::move(onClick));
        return a;
    };
    dropDown(ImgBar_LineStyle, TntPM_EditLineStyle, "TntPM_EditLineStyle");
    struct LineItem {
        const char* name;
        const char* caption;
        int style, width;
    };
    // Each entry passes its style code and pixel width to ELS_Click. The 2-, 4-, 6- and 8-pixel
    // entries all use style 0 with a larger width.
    for (const LineItem& l : {LineItem{"ELS_Solid", "Solid", 0, 1},
                              {"ELS_Dash", "Dash", 1, 1},
                              {"ELS_Dot", "Dot", 2, 1},
                              {"ELS_DashDot", "Dash Dot", 3, 1},
                              {"ELS_DashDotDot", "Dash Dot Dot", 4, 1},
                              {"ELS_Solid2", "2 Pixels", 0, 2},
                              {"ELS_Solid4", "4 Pixels", 0, 4},
                              {"ELS_Solid6", "6 Pixels", 0, 6},
                              {"ELS_Solid8", "8 Pixels", 0, 8}})
        item(TntPM_EditLineStyle, l.name, l.caption,
             [this, l] { Editor().ELS_Click(l.style, l.width); });
    dropDown(ImgBar_BrushStyle, TntPM_EditBurshStyle, "TntPM_EditBurshStyle");
    // The row index is the brush code passed to EBS_Click, so the order of the rows fixes each
    // code.
    const char* brushes[][2] = {{"EBS_Solid", "Solid"},
                                {"EBS_Clear", "Clear"},
                                {"EBS_Horizontal", "Horizontal"},
                                {"EBS_Vertical", "Vertical"},
                                {"EBS_FrontDiag", "Forward Diagonal"},
                                {"EBS_BackDiag", "Backward Diagonal"},
                                {"EBS_Cross", "Cross"},
                                {"EBS_CrossDiag", "Diagonal Cross"}};
    for (int i = 0; i < 8; ++i)
        item(TntPM_EditBurshStyle, brushes[i][0], brushes[i][1],
             [this, i] { Editor().EBS_Click(i); });
    dropDown(ImgBar_DrawStyle, TntPM_EditDrawStyle, "TntPM_EditDrawStyle");
    // This overrides the instant popup that dropDown set for this one button.
    ImgBar_DrawStyle->setPopupMode(QToolButton::MenuButtonPopup);
    // Runs each time the menu is about to open, so the editor can update the items first.
    connect(TntPM_EditDrawStyle, &QMenu::aboutToShow, this,
            [this] { Editor().TntPM_EditDrawStylePopup(); });
    struct StyleItem {
        const char* name;
        const char* caption;
        int tool;
    };
    for (const StyleItem& s : {StyleItem{"EDS_None", "None", ToolNone},
                               {"EDS_Sketch", "Sketch", ToolSketch},
                               {"EDS_Line", "Line", ToolLine},
                               {"EDS_Circle", "Circle", ToolCircle},
                               {"EDS_Ellipse", "Ellipse", ToolEllipse},
                               {"EDS_Square", "Square", ToolSquare},
                               {"EDS_Rectangle", "Rectangle", ToolRectangle},
                               {"EDS_Polygon", "Polygon", ToolPolygon}}) {
        TTntMenuItem* a =
            item(TntPM_EditDrawStyle, s.name, s.caption, [this, s] { Editor().EDS_Click(s.tool); });
        a->setIcon(drawStyleIcon(s.tool));
        // Stored by tool code, not by menu position, so ToolNone's slot is its own code even
        // though it is listed first.
        EditDrawStyleItems[s.tool] = a;
    }

    // The still's pop-up.
    TntPM_ViewerImage = new QMenu(this);
    TntPM_ViewerImage->setObjectName(QStringLiteral("TntPM_ViewerImage"));
    // The pop-up's actions are kept in fields so the editor side can reach each one.
    VI_Cut = item(TntPM_ViewerImage, "VI_Cut", "Cut", [this] { Editor().VI_CutClick(); });
    VI_Copy = item(TntPM_ViewerImage, "VI_Copy", "Copy", [this] { Editor().VI_CopyClick(); });
    VI_Paste = item(TntPM_ViewerImage, "VI_Paste", "Paste", [this] { Editor().VI_PasteClick(); });

    // With tracking on, moves made with no button pressed still reach the mouse routing.
    ViewImage_RW->setMouseTracking(true);
    routeStillMouse(this, Editor(), ViewImage_RW);
    connect(EditorImage_Btn, &QPushButton::clicked, this,
            [this] { Editor().EditorImage_BtnClick(); });

    // The text box build wires ImgBar_Text and the other text buttons, so it must run after they
    // are created above.
    BuildImageTextBox();

    BuildImageProcessToolBar();
}

// ---- Handles ------------------------------------------------------------------------

void TMainForm::CreateDragSpot(int index, Qt::CursorShape cursor) {
    TPanel* spot = make<TPanel>(Panel1, "DragSpot");
    // Clears the object name given by make, so the spot is identified by its "tag" property, which
    // holds index.
    spot->setObjectName(QString());
    // A 4-pixel black square with the given resize cursor, hidden until it is placed. It is stored
    // in DragSpots at index.
    spot->setGeometry(0, 0, 4, 4);
    spot->setFrameShape(QFrame::NoFrame);
    spot->setAutoFillBackground(true);
    QPalette pal = spot->palette();
    pal.setColor(QPalette::Window, Qt::black);
    spot->setPalette(pal);
    spot->setCursor(cursor);
    spot->setProperty("tag", index);
    spot->hide();
    DragSpots[index] = spot;
}

void TMainForm::newDragSpot() {
    // The eight cursors form matching pairs: indexes 0 and 7 use the forward diagonal, 2 and 5 the
    // backward diagonal, 1 and 6 horizontal, and 3 and 4 vertical.
    const Qt::CursorShape cursors[8] = {
        Qt::SizeFDiagCursor, Qt::SizeHorCursor,   Qt::SizeBDiagCursor, Qt::SizeVerCursor,
        Qt::SizeVerCursor,   Qt::SizeBDiagCursor, Qt::SizeHorCursor,   Qt::SizeFDiagCursor};
    for (int i = 0; i < 8; ++i) CreateDragSpot(i, cursors[i]);
}

// ---- Construction -----------------------------------------------------------------

void TMainForm::BuildImageTextBox() {
    // RichEdit_TextOut is created just below, so repeat calls return and the drag spots are made
    // only once.
    if (RichEdit_TextOut) return;
    RichEdit_TextOut = make<TMemo>(Panel1, "RichEdit_TextOut");
    TMemo* box = RichEdit_TextOut;
    // With no wrap, no scroll bars, no frame and a zero document margin, the box shows only its
    // text, laid out from its top-left corner.
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFrameShape(QFrame::NoFrame);
    // Tab is typed into the text instead of moving focus, and the context menu is turned off.
    box->setTabChangesFocus(false);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->document()->setDocumentMargin(0);
    QFont f(QStringLiteral("MS Sans Serif"));
    // The font's pixel size and the box colours come from the editor's current text settings.
    f.setPixelSize(Editor().TextFontPixels);
    box->setFont(f);
    setBoxColours(box, Editor().TextColor, Editor().TextBgColor);
    box->viewport()->setCursor(Qt::IBeamCursor);
    box->viewport()->setMouseTracking(true);
    routeTextBoxMouse(this, Editor(), box);
    box->hide();
    connect(box, &QPlainTextEdit::textChanged, this, [this] { Editor().RichEdit_TextOutChange(); });
    newDragSpot();

    connect(ImgBar_Text, &QToolButton::clicked, this, [this] { Editor().ImgBar_TextClick(); });
    connect(ImgBar_TextColor, &QToolButton::clicked, this,
            [this] { Editor().ImgBar_TextColorClick(); });
    connect(ImgBar_TextBgColor, &QToolButton::clicked, this,
            [this] { Editor().ImgBar_TextBgColorClick(); });
    connect(ImgBar_TextBgTransparent, &QToolButton::clicked, this,
            [this] { Editor().ImgBar_TextBgTransparentClick(); });
    // currentIndexChanged also fires when the index is changed from code, not only when the user
    // picks a size.
    connect(ImgBar_ComboBox_TextSize, &QComboBox::currentIndexChanged, this,
            [this] { Editor().ImgBar_ComboBox_TextSizeChange(); });
}

// ---- Tool bar --------------------------------------------------------------------

void TMainForm::BuildImageProcessToolBar() {
    // ImaPro_GrayLevel_Btn is created in this function, so a repeat call returns.
    if (ImaPro_GrayLevel_Btn) return;
    TToolBar* bar = ToolBar_ImageProcess;
    int x = 0;
    // Unlike the edit bars' builder, this one advances x itself, by 26 for each button.
    auto button = [&](TTntToolButton*& field, const char* name, const QIcon& icon, bool check) {
        field = make<TTntToolButton>(bar, name);
        field->setGeometry(x, 2, 25, 25);
        x += 26;
        field->setAutoRaise(true);
        field->setIconSize(QSize(20, 20));
        field->setIcon(icon);
        field->setCheckable(check);
    };
    button(ImaPro_Original_Btn, "ImaPro_Original_Btn", filterGlyph([](QPainter& p) {
               landscape(p, QColor(120, 180, 240), QColor(60, 150, 60), QColor(250, 210, 40));
           }),
           false);
    button(ImaPro_GrayLevel_Btn, "ImaPro_GrayLevel_Btn", filterGlyph([](QPainter& p) {
               landscape(p, QColor(190, 190, 190), QColor(110, 110, 110), QColor(235, 235, 235));
           }),
           true);
    button(ImaPro_EdgeDetection_Btn, "ImaPro_EdgeDetection_Btn", filterGlyph([](QPainter& p) {
               p.setPen(QPen(Qt::white, 1.2));
               landscape(p, Qt::black, Qt::black, Qt::black);
           }),
           true);
    button(ImaPro_HightPassFilter_Btn, "ImaPro_HightPassFilter_Btn", filterGlyph([](QPainter& p) {
               p.setPen(QPen(QColor(230, 230, 230), 1.2));
               landscape(p, QColor(40, 40, 40), QColor(90, 90, 90), QColor(250, 250, 250));
           }),
           true);
    button(ImaPro_Binary_Btn, "ImaPro_Binary_Btn",
           filterGlyph([](QPainter& p) { landscape(p, Qt::white, Qt::black, Qt::black); }), true);
    button(ImaPro_Complement_Btn, "ImaPro_Complement_Btn", filterGlyph([](QPainter& p) {
               landscape(p, QColor(135, 75, 15), QColor(195, 105, 195), QColor(5, 45, 215));
           }),
           true);
    button(ImaPro_Exit_Btn, "ImaPro_Exit_Btn", filterGlyph([](QPainter& p) {
               p.drawRect(QRectF(3, 2, 9, 16));
               p.drawLine(8, 10, 18, 10);
               p.drawPolyline(QPolygonF({{14, 6}, {18, 10}, {14, 14}}));
           }),
           false);
    ImaPro_ScrollBar = make<TTntScrollBar>(bar, "ImaPro_ScrollBar");
    // The scroll bar starts 4 pixels after the exit button, takes values 0 to 255, and starts
    // disabled.
    ImaPro_ScrollBar->setGeometry(x + 4, 6, 212, 17);
    ImaPro_ScrollBar->setMinimum(0);
    ImaPro_ScrollBar->setMaximum(255);
    ImaPro_ScrollBar->setEnabled(false);
    // x was not advanced for the scroll bar, so this button takes the slot at the scroll bar's
    // left side. It is hidden, has no icon and is not connected here.
    button(ImaPro_LowPassFilter_Btn, "ImaPro_LowPassFilter_Btn", QIcon(), true);
    ImaPro_LowPassFilter_Btn->hide();

    connect(ImaPro_Original_Btn, &QToolButton::clicked, this,
            [this] { Editor().ImaPro_Original_BtnClick(); });
    connect(ImaPro_Exit_Btn, &QToolButton::clicked, this,
            [this] { Editor().ImaPro_Exit_BtnClick(); });
    // Each pair links a filter button to its filter code; a click passes both to
    // ImaPro_FilterBtnClick. The original and exit buttons are wired separately above.
    const std::pair<TTntToolButton*, int> filters[] = {
        {ImaPro_GrayLevel_Btn, st::GrayLevelFilter},
        {ImaPro_Complement_Btn, st::ComplementFilter},
        {ImaPro_EdgeDetection_Btn, st::EdgeDetectionFilter},
        {ImaPro_Binary_Btn, st::BinaryFilter},
        {ImaPro_HightPassFilter_Btn, st::HightPassFilter},
    };
    for (const auto& entry : filters) {
        TTntToolButton* b = entry.first;
        const int filter = entry.second;
        connect(b, &QToolButton::clicked, this,
                [this, b, filter] { Editor().ImaPro_FilterBtnClick(b, filter); });
    }
    // valueChanged fires on every change of value, including changes made from code.
    connect(ImaPro_ScrollBar, &QScrollBar::valueChanged, this,
            [this] { Editor().ImaPro_ScrollBarChange(); });
    connect(ImageProcess_Btn, &QPushButton::clicked, this,
            [this] { Editor().ImageProcess_BtnClick(); });
}
