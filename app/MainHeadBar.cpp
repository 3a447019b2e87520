// The head's tool bar: its buttons, read-outs and pop-up menus, wired to the window's
// handlers, which forward to the head controller.
#include <QApplication>
#include <QMenu>

#include "app/MainForm.h"
#include "camera/VideoCameraDS.h"
#include "devices/QZ32Glyphs.h"

using ravo::heads::ui::setImage;

void TMainForm::BuildQZ32ToolBar() {
    // Head state is reset on every call, including the repeat calls that return on the next line.
    Head().ResetState();
    // Returns once the Remote button exists, which the first build ensures; building again would
    // stack duplicate widgets and connect every handler a second time, so each click would fire it
    // twice.
    if (QZ32_DevCtrl_Remote) return;
    using ravo::vcl::make;
    TToolBar* bar = QZ32_DevCtrl_ToolBar;
    bar->setAutoFillBackground(true);  // opaque over whatever lies below it
    // x is the running left edge: each helper places its widget at x and adds its width. Traced:
    // 2, then Remote 26, Snapshot 50, LensType 84, Focus 118, AF range 152, gap 154, position text
    // 192, gap 194, the four zoom buttons 290, divider at 291 and x 296, light on/off 320, light
    // down 344, light text 370, light up 394.
    int x = 2;
    auto button = [&](TTntToolButton*& field, const char* name, int width, int image) {
        // Reuses a widget that already exists and creates one only when the field is null; either
        // way it is moved onto the bar.
        if (!field) field = make<TTntToolButton>(bar, name);
        field->setParent(bar);
        field->setGeometry(x, 2, width, 25);
        field->setAutoRaise(true);
        field->setIconSize(QSize(20, 20));
        setImage(field, image);
        // In Qt, setParent leaves a widget hidden, so show() is needed even for a button that was
        // visible before.
        field->show();
        x += width;
    };
    auto text = [&](TTntStaticText*& field, const char* name, int width) {
        // Read-outs are always created anew and show "0" until the head writes values. They sit
        // two pixels lower and four shorter than the buttons, so they are centred on the button
        // row.
        field = make<TTntStaticText>(bar, name);
        field->setGeometry(x, 4, width, 21);
        field->setAlignment(Qt::AlignCenter);
        field->setFrameShape(QFrame::StyledPanel);
        field->setFrameShadow(QFrame::Sunken);
        field->setText(QStringLiteral("0"));
        x += width;
    };
    // Menus are parented to the window, not the bar; they are attached to their buttons further
    // down.
    auto menu = [&](QMenu*& field, const char* name) { field = make<QMenu>(this, name); };
    auto item = [&](QMenu* m, const char* name, const char* caption) {
        auto* a = make<TTntMenuItem>(m, name);
        a->setText(QString::fromUtf8(caption));
        // Every item is checkable, and each is returned so it can be stored in its array slot.
        a->setCheckable(true);
        m->addAction(a);
        return a;
    };

    // The lens button is created by the window layout; it belongs to this bar.
    button(QZ32_DevCtrl_Remote, "QZ32_DevCtrl_Remote", 24, 0);
    button(QZ32_DevCtrl_Snapshot, "QZ32_DevCtrl_Snapshot", 24, 2);
    button(QZ32_DevCtrl_LensType, "QZ32_DevCtrl_LensType", 34, 14);
    button(QZ32_DevCtrl_Focus_Calibrate, "QZ32_DevCtrl_Focus_Calibrate", 34, 3);
    button(QZ32_DevCtrl_AF_Range, "QZ32_DevCtrl_AF_Range", 34, 34);
    x += 2;
    text(QZ32_DevCtrl_PositionText, "QZ32_DevCtrl_PositionText", 38);
    x += 2;
    button(QZ32_DevCtrl_ZoomOut, "QZ32_DevCtrl_ZoomOut", 24, 6);
    button(QZ32_DevCtrl_ZoomIn, "QZ32_DevCtrl_ZoomIn", 24, 7);
    button(QZ32_DevCtrl_StepZoomOut, "QZ32_DevCtrl_StepZoomOut", 24, 8);
    button(QZ32_DevCtrl_StepZoomIn, "QZ32_DevCtrl_StepZoomIn", 24, 9);
    QZ32_DevCtrl_TabDiv = make<QFrame>(bar, "QZ32_DevCtrl_TabDiv");
    QZ32_DevCtrl_TabDiv->setFrameShape(QFrame::VLine);
    QZ32_DevCtrl_TabDiv->setFrameShadow(QFrame::Sunken);
    // The divider is 4 wide at x + 1, and x then advances 6, leaving one pixel on either side.
    QZ32_DevCtrl_TabDiv->setGeometry(x + 1, 3, 4, 23);
    x += 6;
    button(QZ32_DevCtrl_LightOnOff, "QZ32_DevCtrl_LightOnOff", 24, 10);
    button(QZ32_DevCtrl_LightDec, "QZ32_DevCtrl_LightDec", 24, 12);
    text(QZ32_DevCtrl_LightText, "QZ32_DevCtrl_LightText", 26);
    button(QZ32_DevCtrl_LightInc, "QZ32_DevCtrl_LightInc", 24, 13);

    menu(TntPM_QZ32_DevCtrl_LensType, "TntPM_QZ32_DevCtrl_LensType");
    // The index order of QZ32_LensItems, QZ32_FocusItems and QZ32_AreaItems is what the head
    // receives in SetWidgets, so reordering these lines changes what sits at each index the head
    // gets.
    QZ32_LensItems[0] =
        item(TntPM_QZ32_DevCtrl_LensType, "QZ32_DevCtrlPM_LensType_4X", "4X Object Lens");
    QZ32_LensItems[1] =
        item(TntPM_QZ32_DevCtrl_LensType, "QZ32_DevCtrlPM_LensType_10X", "10X Object Lens");
    menu(TntPM_QZ32_DevCtrl_Motor_AF, "TntPM_QZ32_DevCtrl_Motor_AF");
    QZ32_FocusItems[0] = item(TntPM_QZ32_DevCtrl_Motor_AF, "QZ32_DevCtrlPM_MF", "Manual Focus");
    QZ32_FocusItems[1] =
        item(TntPM_QZ32_DevCtrl_Motor_AF, "QZ32_DevCtrlPM_AFS", "Autofocus single");
    QZ32_FocusItems[2] =
        item(TntPM_QZ32_DevCtrl_Motor_AF, "QZ32_DevCtrlPM_AFC", "Autofocus Continue");
    QZ32_FocusItems[3] = item(TntPM_QZ32_DevCtrl_Motor_AF, "QZ32_DevCtrlPM_MotorRouteCalib",
                              "Motor Route Calibration");
    QZ32_FocusItems[4] = item(TntPM_QZ32_DevCtrl_Motor_AF, "QZ32_DevCtrlPM_MotorOriPosiCalib",
                              "Motor Original Position Calibration");
    menu(TntPM_QZ32_DevCtrl_AF_Range, "TntPM_QZ32_DevCtrl_AF_Range");
    // Fifteen numbered areas with 1-based names and captions: i = 0 gives QZ32_DevCtrlPM_Area1 and
    // "Area 1". Slots 15 and 16 then hold All Area and Local Area, so the array needs at least 17
    // entries.
    for (int i = 0; i < 15; ++i) {
        const QByteArray name = "QZ32_DevCtrlPM_Area" + QByteArray::number(i + 1);
        const QByteArray caption = "Area " + QByteArray::number(i + 1);
        // The caption becomes a QString inside item while the temporary byte array still lives.
        QZ32_AreaItems[std::size_t(i)] =
            item(TntPM_QZ32_DevCtrl_AF_Range, name.constData(), caption.constData());
    }
    QZ32_AreaItems[15] = item(TntPM_QZ32_DevCtrl_AF_Range, "QZ32_DevCtrlPM_AllArea", "All Area");
    QZ32_AreaItems[16] =
        item(TntPM_QZ32_DevCtrl_AF_Range, "QZ32_DevCtrlPM_LocalArea", "Local Area");

    QZ32_DevCtrl_LensType->setMenu(TntPM_QZ32_DevCtrl_LensType);
    QZ32_DevCtrl_Focus_Calibrate->setMenu(TntPM_QZ32_DevCtrl_Motor_AF);
    QZ32_DevCtrl_AF_Range->setMenu(TntPM_QZ32_DevCtrl_AF_Range);
    // MenuButtonPopup splits each of these buttons: the face emits clicked and reaches the click
    // handler connected below, and the arrow opens the attached menu.
    for (TTntToolButton* b :
         {QZ32_DevCtrl_LensType, QZ32_DevCtrl_Focus_Calibrate, QZ32_DevCtrl_AF_Range})
        b->setPopupMode(QToolButton::MenuButtonPopup);

    connect(QZ32_DevCtrl_Remote, &QToolButton::clicked, this,
            [this] { QZ32_DevCtrl_RemoteClick(); });
    connect(QZ32_DevCtrl_Snapshot, &QToolButton::clicked, this,
            [this] { QZ32_DevCtrl_SnapshotClick(); });
    connect(QZ32_DevCtrl_LensType, &QToolButton::clicked, this,
            [this] { QZ32_DevCtrl_LensTypeClick(); });
    connect(QZ32_DevCtrl_Focus_Calibrate, &QToolButton::clicked, this,
            [this] { QZ32_DevCtrl_Focus_CalibrateClick(); });
    connect(QZ32_DevCtrl_AF_Range, &QToolButton::clicked, this,
            [this] { QZ32_DevCtrl_AF_RangeClick(); });
    connect(QZ32_DevCtrl_LightOnOff, &QToolButton::clicked, this,
            [this] { QZ32_DevCtrl_LightOnOffClick(); });
    connect(QZ32_LensItems[0], &QAction::triggered, this,
            [this] { QZ32_DevCtrlPM_LensType_4XClick(); });
    connect(QZ32_LensItems[1], &QAction::triggered, this,
            [this] { QZ32_DevCtrlPM_LensType_10XClick(); });
    connect(QZ32_FocusItems[0], &QAction::triggered, this, [this] { QZ32_DevCtrlPM_MFClick(); });
    connect(QZ32_FocusItems[1], &QAction::triggered, this, [this] { QZ32_DevCtrlPM_AFSClick(); });
    connect(QZ32_FocusItems[2], &QAction::triggered, this, [this] { QZ32_DevCtrlPM_AFCClick(); });
    connect(QZ32_FocusItems[3], &QAction::triggered, this,
            [this] { QZ32_DevCtrlPM_MotorRouteCalibClick(); });
    connect(QZ32_FocusItems[4], &QAction::triggered, this,
            [this] { QZ32_DevCtrlPM_MotorOriPosiCalibClick(); });
    // i is captured by value, so each area item passes its own 0-based index: Area 1 calls
    // QZ32_DevCtrlPM_AreaClick(0), and Area 15 calls it with 14.
    for (int i = 0; i < 15; ++i)
        connect(QZ32_AreaItems[std::size_t(i)], &QAction::triggered, this,
                [this, i] { QZ32_DevCtrlPM_AreaClick(i); });
    connect(QZ32_AreaItems[15], &QAction::triggered, this,
            [this] { QZ32_DevCtrlPM_AllAreaClick(); });
    connect(QZ32_AreaItems[16], &QAction::triggered, this,
            [this] { QZ32_DevCtrlPM_LocalAreaClick(); });

    // Press and release: the buttons' own press and release signals (left button).
    auto hold = [this](TTntToolButton* b,
                       void (TMainForm::*down)(Qt::MouseButton, Qt::MouseButtons),
                       void (TMainForm::*up)()) {
        connect(b, &QAbstractButton::pressed, this,
                [this, down] { (this->*down)(Qt::LeftButton, QApplication::mouseButtons()); });
        connect(b, &QAbstractButton::released, this, [this, up] { (this->*up)(); });
    };
    hold(QZ32_DevCtrl_ZoomIn, &TMainForm::QZ32_DevCtrl_ZoomInMouseDown,
         &TMainForm::QZ32_DevCtrl_ZoomInMouseUp);
    hold(QZ32_DevCtrl_ZoomOut, &TMainForm::QZ32_DevCtrl_ZoomOutMouseDown,
         &TMainForm::QZ32_DevCtrl_ZoomOutMouseUp);
    hold(QZ32_DevCtrl_StepZoomIn, &TMainForm::QZ32_DevCtrl_StepZoomInMouseDown,
         &TMainForm::QZ32_DevCtrl_StepZoomInMouseUp);
    hold(QZ32_DevCtrl_StepZoomOut, &TMainForm::QZ32_DevCtrl_StepZoomOutMouseDown,
         &TMainForm::QZ32_DevCtrl_StepZoomOutMouseUp);
    hold(QZ32_DevCtrl_LightInc, &TMainForm::QZ32_DevCtrl_LightIncMouseDown,
         &TMainForm::QZ32_DevCtrl_LightIncMouseUp);
    hold(QZ32_DevCtrl_LightDec, &TMainForm::QZ32_DevCtrl_LightDecMouseDown,
         &TMainForm::QZ32_DevCtrl_LightDecMouseUp);

    // The head updates these widgets from now on.
    HeadWidgets w;
    // The head is given these pointers, so this hand-over must follow the creation of every widget
    // and menu item above, or it would receive fields not yet built.
    w.QZ32_DevCtrl_ToolBar = QZ32_DevCtrl_ToolBar;
    w.QZ32_DevCtrl_Remote = QZ32_DevCtrl_Remote;
    w.QZ32_DevCtrl_Snapshot = QZ32_DevCtrl_Snapshot;
    w.QZ32_DevCtrl_LensType = QZ32_DevCtrl_LensType;
    w.QZ32_DevCtrl_Focus_Calibrate = QZ32_DevCtrl_Focus_Calibrate;
    w.QZ32_DevCtrl_AF_Range = QZ32_DevCtrl_AF_Range;
    w.QZ32_DevCtrl_ZoomOut = QZ32_DevCtrl_ZoomOut;
    w.QZ32_DevCtrl_ZoomIn = QZ32_DevCtrl_ZoomIn;
    w.QZ32_DevCtrl_StepZoomOut = QZ32_DevCtrl_StepZoomOut;
    w.QZ32_DevCtrl_StepZoomIn = QZ32_DevCtrl_StepZoomIn;
    w.QZ32_DevCtrl_LightOnOff = QZ32_DevCtrl_LightOnOff;
    w.QZ32_DevCtrl_LightDec = QZ32_DevCtrl_LightDec;
    w.QZ32_DevCtrl_LightInc = QZ32_DevCtrl_LightInc;
    w.QZ32_DevCtrl_PositionText = QZ32_DevCtrl_PositionText;
    w.QZ32_DevCtrl_LightText = QZ32_DevCtrl_LightText;
    w.QZ32_DevCtrl_TabDiv = QZ32_DevCtrl_TabDiv;
    w.QZ32_LensItems = QZ32_LensItems;
    w.QZ32_FocusItems = QZ32_FocusItems;
    w.QZ32_AreaItems = QZ32_AreaItems;
    w.mmFovDistInfo = mmFovDistInfo;
    // Without a main camera view, the head receives a null lens bar.
    w.lensBar = MainCameraView ? MainCameraView->dsLensPositionBar : nullptr;
    w.window = this;
    Head().SetWidgets(w);
}

// ---- Forwards to the head controller ----

void TMainForm::QZ32_DevCtrl_ResetInterface() {
    // Each handler below only forwards to the head controller; most of them are called from the
    // toolbar signals connected above.
    Head().QZ32_DevCtrl_ResetInterface();
}

void TMainForm::QZ32_DevCtrl_RemoteClick() {
    Head().QZ32_DevCtrl_RemoteClick();
}

void TMainForm::QZ32_DevCtrl_SnapshotClick() {
    Head().QZ32_DevCtrl_SnapshotClick();
}

void TMainForm::QZ32_DevCtrlPM_LensType_4XClick() {
    Head().QZ32_DevCtrlPM_LensType_4XClick();
}

void TMainForm::QZ32_DevCtrlPM_LensType_10XClick() {
    Head().QZ32_DevCtrlPM_LensType_10XClick();
}

void TMainForm::QZ32_DevCtrl_LensTypeClick() {
    Head().QZ32_DevCtrl_LensTypeClick();
}

void TMainForm::QZ32_DevCtrlPM_MFClick() {
    Head().QZ32_DevCtrlPM_MFClick();
}

void TMainForm::QZ32_DevCtrlPM_AFSClick() {
    Head().QZ32_DevCtrlPM_AFSClick();
}

void TMainForm::QZ32_DevCtrlPM_AFCClick() {
    Head().QZ32_DevCtrlPM_AFCClick();
}

void TMainForm::QZ32_DevCtrlPM_MotorRouteCalibClick() {
    Head().QZ32_DevCtrlPM_MotorRouteCalibClick();
}

void TMainForm::QZ32_DevCtrlPM_MotorOriPosiCalibClick() {
    Head().QZ32_DevCtrlPM_MotorOriPosiCalibClick();
}

void TMainForm::QZ32_DevCtrl_Focus_CalibrateClick() {
    Head().QZ32_DevCtrl_Focus_CalibrateClick();
}

// index is 0-based as set up by the area loop, 0 to 14 for Area 1 to Area 15; All Area and Local
// Area have their own handlers.
void TMainForm::QZ32_DevCtrlPM_AreaClick(int index) {
    Head().QZ32_DevCtrlPM_AreaClick(index);
}

void TMainForm::QZ32_DevCtrlPM_AllAreaClick() {
    Head().QZ32_DevCtrlPM_AllAreaClick();
}

void TMainForm::QZ32_DevCtrlPM_LocalAreaClick() {
    Head().QZ32_DevCtrlPM_LocalAreaClick();
}

void TMainForm::QZ32_DevCtrl_AF_RangeClick() {
    Head().QZ32_DevCtrl_AF_RangeClick();
}

// b is Qt::LeftButton and h is the set of buttons held at press time, both supplied by the hold
// connection.
void TMainForm::QZ32_DevCtrl_ZoomInMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    Head().QZ32_DevCtrl_ZoomInMouseDown(b, h);
}

void TMainForm::QZ32_DevCtrl_ZoomOutMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    Head().QZ32_DevCtrl_ZoomOutMouseDown(b, h);
}

void TMainForm::QZ32_DevCtrl_StepZoomInMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    Head().QZ32_DevCtrl_StepZoomInMouseDown(b, h);
}

void TMainForm::QZ32_DevCtrl_StepZoomOutMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    Head().QZ32_DevCtrl_StepZoomOutMouseDown(b, h);
}

// Paired with ZoomInMouseDown through the hold connection: released fires after pressed.
void TMainForm::QZ32_DevCtrl_ZoomInMouseUp() {
    Head().QZ32_DevCtrl_ZoomInMouseUp();
}

void TMainForm::QZ32_DevCtrl_ZoomOutMouseUp() {
    Head().QZ32_DevCtrl_ZoomOutMouseUp();
}

void TMainForm::QZ32_DevCtrl_StepZoomInMouseUp() {
    Head().QZ32_DevCtrl_StepZoomInMouseUp();
}

void TMainForm::QZ32_DevCtrl_StepZoomOutMouseUp() {
    Head().QZ32_DevCtrl_StepZoomOutMouseUp();
}

void TMainForm::QZ32_DevCtrl_LightOnOffClick() {
    Head().QZ32_DevCtrl_LightOnOffClick();
}

void TMainForm::QZ32_DevCtrl_LightIncMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    Head().QZ32_DevCtrl_LightIncMouseDown(b, h);
}

void TMainForm::QZ32_DevCtrl_LightDecMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    Head().QZ32_DevCtrl_LightDecMouseDown(b, h);
}

void TMainForm::QZ32_DevCtrl_LightIncMouseUp() {
    Head().QZ32_DevCtrl_LightIncMouseUp();
}

void TMainForm::QZ32_DevCtrl_LightDecMouseUp() {
    Head().QZ32_DevCtrl_LightDecMouseUp();
}

// This timer tick is not connected in this file; it is forwarded unchanged.
void TMainForm::QZ32_Timer_DevCtrlTBTimer() {
    Head().QZ32_Timer_DevCtrlTBTimer();
}

void TMainForm::QZ32_DevCtrlTB_InfoSet() {
    Head().QZ32_DevCtrlTB_InfoSet();
}

void TMainForm::QZ32_DevCtrlTB_AF_Range_InfoSet() {
    Head().QZ32_DevCtrlTB_AF_Range_InfoSet();
}

void TMainForm::QZ32_DevCtrl_FovDistUpdate(int mode, int fovIndex) {
    Head().QZ32_DevCtrl_FovDistUpdate(mode, fovIndex);
}

int TMainForm::QZ32_CurrentFovIndex() const {
    // Unlike the forwarders above, this goes through head_ directly rather than Head(), so head_
    // must already be set when it is called.
    return head_->QZ32_CurrentFovIndex();
}

bool TMainForm::ShowDeviceInformation() {
    // The window's current title is handed to the head along with the request.
    return Head().ShowDeviceInformation(windowTitle());
}
