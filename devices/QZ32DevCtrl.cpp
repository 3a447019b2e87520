// The QZ32 head's tool bar and actions: the confirmed register transactions over
// the bridge channel, the remote-mode handshake, lens types, focus modes, motor
// calibrations, zoom, step zoom, light and snapshot.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "app/MainForm.h"
#include "app/core/Globalvar.h"
#include "app/core/LangRecords.h"
#include "camera/Player.h"
#include "core/Log.h"
#include "devices/Bridge_com.h"
#include "devices/QZ32Glyphs.h"
#include "devices/RemoteControlDlg.h"
#include "devices/core/QZ32Head.h"
#include "measure/SetRulerDlg.h"
#include "platform/bridge/BridgeLibrary.h"

using namespace ravo::heads;

namespace {

// Every TMainForm head function in this file reads and writes this one program-wide control state
// through S().
TQZ32_DevCtrlState& S() {
    return QZ32_DevCtrlState;
}

// ---- Glyphs of the tool bar's image list ----
// 0 remote off, 1 remote on, 2 snapshot, 3 manual focus, 4 single autofocus, 5 continuous
// autofocus, 6 zoom out, 7 zoom in, 8 step zoom out, 9 step zoom in, 10 light on,
// 11 light off, 12 darker, 13 brighter, 14 + lens type, 16 route calibration, 17 origin
// calibration, 19 + area index (0..14 areas, 15 all, 16 local).
QIcon glyph(int index) {
    // Draws a 20 by 20 icon on a transparent pixmap for an image index. Index 18, and any index
    // outside 0..35, yields a blank icon.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40), accent(30, 120, 200);
    p.setPen(QPen(ink, 1.4));
    auto label = [&](const QString& text, const QColor& back, int size = 7) {
        p.setBrush(back);
        p.setPen(QPen(ink, 1));
        p.drawRoundedRect(QRectF(1, 3, 18, 14), 3, 3);
        QFont f = p.font();
        f.setPixelSize(size);
        f.setBold(true);
        p.setFont(f);
        // Text is white on dark backgrounds. Example: the area blue (60,110,170) has lightness
        // (170+60)/2 = 115, below 128, so its number is drawn in white.
        p.setPen(back.lightness() < 128 ? Qt::white : ink);
        p.drawText(QRectF(1, 3, 18, 14), Qt::AlignCenter, text);
    };
    // The minus bar is always drawn. Plus adds the vertical bar, and step adds two short lines at
    // the top right.
    auto magnifier = [&](bool plus, bool step) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 1.6));
        p.drawEllipse(QRectF(2, 2, 11, 11));
        p.drawLine(QPointF(11.5, 11.5), QPointF(17.5, 17.5));
        p.setPen(QPen(accent, 1.6));
        p.drawLine(QPointF(5, 7.5), QPointF(10, 7.5));
        if (plus) p.drawLine(QPointF(7.5, 5), QPointF(7.5, 10));
        if (step) {
            p.setPen(QPen(ink, 1.2));
            p.drawLine(QPointF(14, 3), QPointF(18, 3));
            p.drawLine(QPointF(14, 6), QPointF(18, 6));
        }
    };
    switch (index) {
        case 0:
        case 1: {
            // Green for remote on (index 1), grey for off (index 0).
            const QColor c = index == 1 ? QColor(40, 170, 80) : QColor(150, 150, 150);
            p.setBrush(c);
            p.drawRoundedRect(QRectF(5, 2, 10, 16), 2, 2);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(8, 5, 4, 4));
            p.drawRect(QRectF(8, 11, 4, 2));
            break;
        }
        case 2:
            p.setBrush(QColor(200, 200, 200));
            p.drawRoundedRect(QRectF(2, 5, 16, 11), 2, 2);
            p.drawRect(QRectF(7, 3, 6, 2));
            p.setBrush(accent);
            p.drawEllipse(QRectF(7, 7, 6, 6));
            break;
        case 3:
            label(QStringLiteral("MF"), QColor(230, 230, 230));
            break;
        case 4:
            label(QStringLiteral("AF"), QColor(255, 220, 120));
            break;
        case 5:
            label(QStringLiteral("AFC"), QColor(255, 180, 90), 6);
            break;
        case 6:
            magnifier(false, false);
            break;
        case 7:
            magnifier(true, false);
            break;
        case 8:
            magnifier(false, true);
            break;
        case 9:
            magnifier(true, true);
            break;
        case 10:
        case 11: {
            const bool on = index == 10;
            p.setBrush(on ? QColor(255, 220, 60) : QColor(170, 170, 170));
            p.drawEllipse(QRectF(5, 2, 10, 10));
            p.setBrush(QColor(120, 120, 120));
            p.drawRect(QRectF(7.5, 12, 5, 5));
            // The rays are drawn only for the light-on glyph (index 10).
            if (on) {
                p.setPen(QPen(QColor(230, 160, 0), 1.2));
                p.drawLine(QPointF(1, 7), QPointF(3, 7));
                p.drawLine(QPointF(17, 7), QPointF(19, 7));
                p.drawLine(QPointF(10, 0), QPointF(10, 1.5));
            }
            break;
        }
        case 12:
        case 13: {
            p.setBrush(QColor(255, 220, 60));
            p.drawEllipse(QRectF(2, 5, 9, 9));
            p.setPen(QPen(ink, 2));
            p.drawLine(QPointF(12, 10), QPointF(18, 10));
            if (index == 13) p.drawLine(QPointF(15, 7), QPointF(15, 13));
            break;
        }
        case 14:
            label(QStringLiteral("4X"), QColor(200, 230, 255));
            break;
        case 15:
            label(QStringLiteral("10X"), QColor(170, 210, 255), 6);
            break;
        case 16:
            label(QStringLiteral("CAL"), QColor(230, 120, 120), 6);
            break;
        case 17:
            label(QStringLiteral("ORG"), QColor(230, 150, 100), 6);
            break;
        default:
            // Indices 19..33 show the numbers 1..15 (index minus 18); 34 shows ALL and 35 shows
            // LOC.
            if (index >= 19 && index <= 33)
                label(QString::number(index - 18), QColor(60, 110, 170));
            else if (index == 34)
                label(QStringLiteral("ALL"), QColor(60, 110, 170), 6);
            else if (index == 35)
                label(QStringLiteral("LOC"), QColor(60, 110, 170), 6);
            break;
    }
    p.end();
    return QIcon(pm);
}

using ravo::heads::ui::setImage;

void setHint(QWidget* w, const QString& text) {
    if (w) w->setToolTip(text);
}

// Checks item n and unchecks the other. An n outside 0..1 unchecks both.
void checkOnly(const std::array<TTntMenuItem*, 2>& items, int n) {
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]) items[i]->setChecked(int(i) == n);
}

QString itemCaption(TTntMenuItem* item) {
    // Removes the & mnemonic markers from a menu caption, so "&Manual Focus" becomes "Manual
    // Focus". A null item gives an empty string.
    return item ? item->text().remove(QLatin1Char('&')) : QString();
}

}  // namespace

void ravo::heads::ui::setImage(QToolButton* b, int index) {
    // The index is kept in the "ImageIndex" property as well as drawn, so the button's current
    // glyph can be read back from it. A null button is ignored.
    if (!b) return;
    b->setProperty("ImageIndex", index);
    b->setIcon(glyph(index));
}

// ---- Confirmed transactions ----

bool TMainForm::QZ32_DevCtrl_I2C_ReadCheck(int reg, int& value) {
    if (!DeviceChannel) return false;
    // TransferBusy is set for the whole read so a poll tick that arrives meanwhile skips its turn.
    // Each attempt reads twice and accepts the value only when both reads agree. Example: 5 and 7,
    // then 6 and 6, gives 6. Three failed pairs return false and leave value untouched.
    S().TransferBusy = 1;
    bool ok = false;
    for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
        const int a = DeviceChannel->I2C_Read(std::uint16_t(reg));
        const int b = DeviceChannel->I2C_Read(std::uint16_t(reg));
        if (a == b) {
            value = a;
            ok = true;
        }
    }
    S().TransferBusy = 0;
    return ok;
}

bool TMainForm::QZ32_DevCtrl_I2C_WriteDataCheck(int reg, int value) {
    if (!DeviceChannel) return false;
    S().TransferBusy = 1;
    // The value is cut to a byte and checked against value & 0xFF, so 0x105 is written as 5 and
    // confirmed against 5. There is no retry.
    DeviceChannel->I2C_Write(std::uint16_t(reg), std::uint8_t(value));
    const bool ok = DeviceChannel->I2C_Read(std::uint16_t(reg)) == (value & 0xFF);
    S().TransferBusy = 0;
    return ok;
}

bool TMainForm::QZ32_DevCtrl_I2C_WriteCmdCheck(int reg, int command, bool force) {
    if (!DeviceChannel) return false;
    // Commands and poll ticks never interleave. Both run on this thread, so an unforced
    // command that finds a tick running is being called from inside it and could never
    // see it end: it is refused instead of waiting forever.
    if (S().PollTickRunning && !force) {
        ravo::log::append("wait WriteCmdCheck");
        return false;
    }
    // The command is confirmed by the echo register returning the command byte, not by reading
    // back the command register.
    S().TransferBusy = 1;
    DeviceChannel->I2C_Write(std::uint16_t(reg), std::uint8_t(command));
    const bool ok = DeviceChannel->I2C_Read(QZ32Reg_Echo) == (command & 0xFF);
    S().TransferBusy = 0;
    return ok;
}

bool TMainForm::QZ32_DevCtrl_ReadMotorPosition() {
    if (!DeviceChannel) return false;
    // The position is read twice as high and low bytes. The first reading is kept when the two
    // differ by less than 64. Example: 0x0180 (384) and 0x01A0 (416) differ by 32, so 384 is
    // stored. A difference of 64 or more returns false and leaves MotorPosition unchanged.
    const int h1 = DeviceChannel->I2C_Read(QZ32Reg_PositionHigh);
    const int l1 = DeviceChannel->I2C_Read(QZ32Reg_PositionLow);
    const int h2 = DeviceChannel->I2C_Read(QZ32Reg_PositionHigh);
    const int l2 = DeviceChannel->I2C_Read(QZ32Reg_PositionLow);
    const int first = (h1 << 8) | l1;
    const int second = (h2 << 8) | l2;
    if (std::abs(first - second) >= 64) return false;
    S().MotorPosition = first;
    return true;
}

int TMainForm::QZ32_DevCtrl_ReadSensorID() {
    if (!DeviceChannel) return 0;
    // The bus switch is off while the sensor is read and on again afterwards. Example: high byte
    // 0x56 and low byte 0x40 give 0x5640. The id is cached in SensorChipId for the table load.
    DeviceChannel->SetBusSwitch(false);
    DeviceChannel->I2C_SelectDevice(BridgeDevice_Sensor);
    const int high = DeviceChannel->I2C_Read(0x300A);
    const int low = DeviceChannel->I2C_Read(0x300B);
    const int id = (high << 8) | low;
    DeviceChannel->SetBusSwitch(true);
    DeviceChannel->SensorChipId = id;
    return id;
}

// ---- Tool bar ----

void TMainForm::BuildQZ32ToolBar() {
    // The head state, the QZ31 record and the table state are reset on every call. The widgets are
    // built only on the first call: once the remote button exists, the function returns here.
    resetQZ32State();
    DeviceControlTB_Ctrl = TDeviceControlTB_Ctrl{};
    QZ32_PatternState = 0;
    if (QZ32_DevCtrl_Remote) return;
    using ravo::vcl::make;
    TToolBar* bar = QZ32_DevCtrl_ToolBar;
    bar->setAutoFillBackground(true);  // opaque over whatever lies below it
    // x is the running left edge, moved on by each button's or text's width. Example: remote at 2,
    // snapshot at 26, lens type at 50.
    int x = 2;
    auto button = [&](TTntToolButton*& field, const char* name, int width, int image) {
        // A button the window layout already made is reused and reparented; any other button is
        // created.
        if (!field) field = make<TTntToolButton>(bar, name);
        field->setParent(bar);
        field->setGeometry(x, 2, width, 25);
        field->setAutoRaise(true);
        field->setIconSize(QSize(20, 20));
        setImage(field, image);
        field->show();
        x += width;
    };
    auto text = [&](TTntStaticText*& field, const char* name, int width) {
        field = make<TTntStaticText>(bar, name);
        field->setGeometry(x, 4, width, 21);
        field->setAlignment(Qt::AlignCenter);
        field->setFrameShape(QFrame::StyledPanel);
        field->setFrameShadow(QFrame::Sunken);
        field->setText(QStringLiteral("0"));
        x += width;
    };
    auto menu = [&](QMenu*& field, const char* name) { field = make<QMenu>(this, name); };
    auto item = [&](QMenu* m, const char* name, const char* caption) {
        auto* a = make<TTntMenuItem>(m, name);
        a->setText(QString::fromUtf8(caption));
        a->setCheckable(true);
        m->addAction(a);
        return a;
    };

    // The lens button is created by the window layout; it belongs to this bar.
    button(QZ32_DevCtrl_Remote, "QZ32_DevCtrl_Remote", 24, 0);
    button(QZ32_DevCtrl_Snapshot, "QZ32_DevCtrl_Snapshot", 24, 2);
    button(QZ32_DevCtrl_LensType, "QZ32_DevCtrl_LensType", 34, 14);
    button(QZ32_DevCtrl_Focus_Calibrate, "QZ32_DevCtrl_Focus_Calibrate", 34, 3);
    // The area button starts with glyph 34 (All Area).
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
    QZ32_DevCtrl_TabDiv->setGeometry(x + 1, 3, 4, 23);
    x += 6;
    button(QZ32_DevCtrl_LightOnOff, "QZ32_DevCtrl_LightOnOff", 24, 10);
    button(QZ32_DevCtrl_LightDec, "QZ32_DevCtrl_LightDec", 24, 12);
    text(QZ32_DevCtrl_LightText, "QZ32_DevCtrl_LightText", 26);
    button(QZ32_DevCtrl_LightInc, "QZ32_DevCtrl_LightInc", 24, 13);

    menu(TntPM_QZ32_DevCtrl_LensType, "TntPM_QZ32_DevCtrl_LensType");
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
    for (int i = 0; i < 15; ++i) {
        const QByteArray name = "QZ32_DevCtrlPM_Area" + QByteArray::number(i + 1);
        const QByteArray caption = "Area " + QByteArray::number(i + 1);
        QZ32_AreaItems[std::size_t(i)] =
            item(TntPM_QZ32_DevCtrl_AF_Range, name.constData(), caption.constData());
    }
    QZ32_AreaItems[15] = item(TntPM_QZ32_DevCtrl_AF_Range, "QZ32_DevCtrlPM_AllArea", "All Area");
    QZ32_AreaItems[16] =
        item(TntPM_QZ32_DevCtrl_AF_Range, "QZ32_DevCtrlPM_LocalArea", "Local Area");

    QZ32_DevCtrl_LensType->setMenu(TntPM_QZ32_DevCtrl_LensType);
    QZ32_DevCtrl_Focus_Calibrate->setMenu(TntPM_QZ32_DevCtrl_Motor_AF);
    QZ32_DevCtrl_AF_Range->setMenu(TntPM_QZ32_DevCtrl_AF_Range);
    // In this mode a click on the button's main part repeats the current choice through the
    // clicked handler, and the arrow opens the menu.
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
    // i is captured by value, so each of the fifteen area items passes its own index 0..14.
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

    // The 160 ms poll timer is created stopped. Switching remote mode on starts it and switching
    // off stops it.
    QZ32_Timer_DevCtrlTB = new QTimer(this);
    QZ32_Timer_DevCtrlTB->setObjectName(QStringLiteral("QZ32_Timer_DevCtrlTB"));
    QZ32_Timer_DevCtrlTB->setInterval(160);
    connect(QZ32_Timer_DevCtrlTB, &QTimer::timeout, this, [this] { QZ32_Timer_DevCtrlTBTimer(); });
}

void TMainForm::QZ32_DevCtrl_ResetInterface() {
    // Both the local and the program-wide remote flag are cleared without any exchange with the
    // head.
    S().QZ32RemoteMode = 0;
    Globals.QZ32RemoteMode = false;
    QZ32_DevCtrl_UI_Status(0);
}

void TMainForm::QZ32_DevCtrl_UI_Status(int on) {
    // Does nothing before the tool bar is built. on == 1 enables the controls and any other value
    // disables them. The remote button itself stays enabled.
    if (!QZ32_DevCtrl_Remote) return;
    QWidget* controls[] = {
        QZ32_DevCtrl_Snapshot,   QZ32_DevCtrl_LensType,     QZ32_DevCtrl_Focus_Calibrate,
        QZ32_DevCtrl_AF_Range,   QZ32_DevCtrl_PositionText, QZ32_DevCtrl_ZoomOut,
        QZ32_DevCtrl_ZoomIn,     QZ32_DevCtrl_StepZoomOut,  QZ32_DevCtrl_StepZoomIn,
        QZ32_DevCtrl_LightOnOff, QZ32_DevCtrl_LightDec,     QZ32_DevCtrl_LightText,
        QZ32_DevCtrl_LightInc};
    for (QWidget* w : controls)
        if (w) w->setEnabled(on == 1);
    if (on == 1) {
        setImage(QZ32_DevCtrl_Remote, 1);
        // Switching on always starts in manual focus with the MF glyph.
        S().FocusMode = QZ32Focus_Manual;
        setImage(QZ32_DevCtrl_Focus_Calibrate, 3);
        if (mmFovDistInfo) mmFovDistInfo->setVisible(true);
    } else {
        setImage(QZ32_DevCtrl_Remote, 0);
        if (mmFovDistInfo) mmFovDistInfo->setVisible(false);
    }
    QZ32_DevCtrlTB_InfoSet();
    QZ32_DevCtrl_ToolBar->update();
}

void TMainForm::QZ32_DevCtrlTB_InfoSet() {
    setHint(QZ32_DevCtrl_Remote, QZ32_DeviceControlTBText[0]);
    setHint(QZ32_DevCtrl_LightOnOff, QZ32_DeviceControlTBText[5]);
}

void TMainForm::QZ32_DevCtrlTB_AF_Range_InfoSet() {
    // Only lens types 0 and 1 rewrite the fifteen area captions. All Area and Local Area keep
    // their text.
    const int lens = S().LensType;
    if (lens != 0 && lens != 1) return;
    for (int i = 0; i < 15; ++i)
        if (TTntMenuItem* item = QZ32_AreaItems[std::size_t(i)])
            item->setText(
                areaItemCaption(lens, i, QZ32_DeviceControlTBText[3], QZ32_DeviceControlTBText[2]));
}

int TMainForm::QZ32_CurrentFovIndex() const {
    return S().FovIndex;
}

// ---- Remote mode ----

void TMainForm::QZ32_DevCtrl_RemoteClick() {
    // The remote button toggles remote mode. Both directions close and reopen the bridge library
    // before talking to the head.
    if (!DeviceChannel) return;
    int status = 0;
    if (S().QZ32RemoteMode == 0) {
        // 1. Switching on.
        BRLIB_Close();
        // When the library fails to reopen, or the status cannot be read, switching on stops with
        // nothing changed.
        if (!BRLIB_Open()) return;
        DeviceChannel->I2C_SelectDevice(BridgeDevice_Head);
        if (!QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status)) return;
        // Bit 3 of the status register is the head's remote flag. If it is already set the
        // handshake is skipped; otherwise the toggle is sent and up to three confirmed reads must
        // show the bit set.
        if (!(status & 8)) {
            QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_RemoteToggle, S().ForceCmd);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            bool remote = false;
            for (int i = 0; i < 3 && !remote; ++i)
                remote = QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status) && (status & 8);
            // A head that does not confirm leaves the program out of remote mode, with the timer
            // not started.
            if (!remote) return;
        }
        // 15 lies outside the read-out's range 0..14. SetLensType therefore leaves the read-out
        // alone until the motor watch maps a position to an area, and any area 0..14 found then
        // counts as a change.
        S().FovIndex = 15;
        // The route is checked on the first calibration tick, and the level and switch read-outs
        // are redrawn once.
        S().RouteCheckPending = 1;
        S().LevelRefresh = 1;
        S().LightRefresh = 1;
        int v = 0;
        if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_MaxLevel, v)) S().MaxLevel = std::uint16_t(v);
        if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_LensType, v)) {
            S().LensType = std::uint16_t(v);
            // A lens type above 2 is stored but leaves the widgets' visibility as it was.
            if (v == 0 || v == 1 || v == 2) {
                // Lens types 0 and 1 have motor control and a light; 2 is a fixed lens.
                const bool motor = v != 2;
                for (QWidget* w : {static_cast<QWidget*>(QZ32_DevCtrl_LensType),
                                   static_cast<QWidget*>(QZ32_DevCtrl_AF_Range),
                                   static_cast<QWidget*>(QZ32_DevCtrl_LightOnOff),
                                   static_cast<QWidget*>(QZ32_DevCtrl_LightDec),
                                   static_cast<QWidget*>(QZ32_DevCtrl_LightText),
                                   static_cast<QWidget*>(QZ32_DevCtrl_LightInc),
                                   static_cast<QWidget*>(QZ32_DevCtrl_TabDiv)})
                    w->setVisible(motor);
                // A fixed lens hides MF, AFS and AFC; the two calibration items stay.
                for (int i = 0; i < 3; ++i) QZ32_FocusItems[std::size_t(i)]->setVisible(motor);
                // The fifteenth area item is shown only for lens type 0.
                QZ32_AreaItems[14]->setVisible(v == 0);
            }
            if (v == 2) {
                // A lens without motor control: the fixed-lens ruler scale.
                if (auto& select = lensPresetLink().selectScaleRecord) {
                    // Scale record 4 is the fixed-lens scale, applied through the link or the
                    // scale list. The ruler then takes it.
                    select(4);
                } else if (SetRulerDlg && SetRulerDlg->ScaleFile_CB) {
                    SetRulerDlg->ScaleFile_CB->setCurrentIndex(4);
                    SetRulerDlg->ScaleFile_CBChange();
                }
                DrawRuler_RefreshScale();
            }
        }
        if (RemoteControl_Dlg) RemoteControl_Dlg->RCD_ReadHeadSettings();
        QZ32_DevCtrlTB_AF_Range_InfoSet();
        // The area the head currently holds is stored and checked in the menu.
        if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_AFArea, v)) {
            S().AFArea = std::uint16_t(v);
            QZ32_DevCtrl_CheckAFAreaItem(v);
        }
        // The flags are set only after the head has confirmed remote mode. Every watch is armed so
        // the first ticks read motor, level, switch and calibration state.
        S().QZ32RemoteMode = 1;
        Globals.QZ32RemoteMode = true;
        QZ32_DevCtrl_UI_Status(1);
        S().MotorWatch = 1;
        S().LevelIdle = 0;
        S().LevelWatch = 1;
        S().LightIdle = 0;
        S().LightWatch = 1;
        S().CalibWatch = 1;
        S().MotorIdle = 0;
        if (QZ32_Timer_DevCtrlTB) QZ32_Timer_DevCtrlTB->start();
        setHint(QZ32_DevCtrl_Remote, QZ32_DeviceControlTBText[1]);
        QZ32_DevCtrl_ToolBar->update();
        QZ32_DevCtrl_CheckFocusItem(0);
        return;
    }
    // 2. Switching off.
    BRLIB_Close();
    // If the library fails to reopen, the program leaves remote mode locally without a handshake.
    // If it reopens but the head does not confirm leaving, nothing changes.
    if (BRLIB_Open()) {
        DeviceChannel->I2C_SelectDevice(BridgeDevice_Head);
        if (!QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status)) return;
        if (status & 8) {
            QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_RemoteToggle, S().ForceCmd);
            bool released = false;
            for (int i = 0; i < 3 && !released; ++i)
                released = QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status) && !(status & 8);
            if (!released) return;
        }
    }
    S().QZ32RemoteMode = 0;
    Globals.QZ32RemoteMode = false;
    QZ32_DevCtrl_UI_Status(0);
    if (QZ32_Timer_DevCtrlTB) QZ32_Timer_DevCtrlTB->stop();
    setHint(QZ32_DevCtrl_Remote, QZ32_DeviceControlTBText[0]);
}

void TMainForm::QZ32_DevCtrl_HandBack() {
    // Runs only in remote mode and only when the head reports bit 3 set. The local flags and the
    // timer are left unchanged.
    if (!DeviceChannel || S().QZ32RemoteMode != 1) return;
    DeviceChannel->I2C_SelectDevice(BridgeDevice_Head);
    int status = 0;
    if (!QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status) || !(status & 8)) return;
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_RemoteToggle, S().ForceCmd);
    // Wait for bit 3 to clear. After the sixth failed read the toggle goes out once more
    // and the wait ends; a head that answers but stays in remote mode ends the wait after
    // a bounded number of reads.
    int failed = 0;
    for (int reads = 0; reads < 64; ++reads) {
        if (QZ32_DevCtrl_I2C_ReadCheck(QZ32Reg_Status, status)) {
            if (!(status & 8)) return;
        } else if (++failed >= 6) {
            QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_RemoteToggle, S().ForceCmd);
            return;
        }
    }
}

// ---- Snapshot and lens type ----

void TMainForm::QZ32_DevCtrl_SnapshotClick() {
    // Refused during a calibration. While the motor watch is running, a pre-snapshot command goes
    // first.
    if (S().CalibWatch) return;
    if (S().MotorWatch)
        QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_PreSnapshot, S().ForceCmd);
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_Snapshot, S().ForceCmd);
}

void TMainForm::QZ32_DevCtrlPM_LensType_4XClick() {
    QZ32_DevCtrl_SetLensType(0, itemCaption(QZ32_LensItems[0]));
}

void TMainForm::QZ32_DevCtrlPM_LensType_10XClick() {
    QZ32_DevCtrl_SetLensType(1, itemCaption(QZ32_LensItems[1]));
}

void TMainForm::QZ32_DevCtrl_LensTypeClick() {
    // Sends the current lens type again. Types other than 0 and 1 do nothing.
    if (S().LensType == 0)
        QZ32_DevCtrlPM_LensType_4XClick();
    else if (S().LensType == 1)
        QZ32_DevCtrlPM_LensType_10XClick();
}

void TMainForm::QZ32_DevCtrl_SetLensType(int type, const QString& caption) {
    // The head must confirm the new type before anything else changes.
    if (!QZ32_DevCtrl_I2C_WriteDataCheck(QZ32Reg_LensType, type)) return;
    S().LensType = std::uint16_t(type);
    setHint(QZ32_DevCtrl_LensType, caption);
    QZ32_DevCtrlTB_AF_Range_InfoSet();
    // Re-selects the stored area. For an area 0..14 that the head already holds, this moves the
    // lens to that area's position under the new type's steps.
    QZ32_DevCtrl_AF_RangeClick();
    QZ32_DevCtrl_CheckLensItem(type);
    // The field of view of the lens position belongs to the objective: the read-out,
    // the lens preset and the ruler follow the new one at once, not at the next area.
    if (S().FovIndex <= 14) QZ32_DevCtrl_FovDistUpdate(0, S().FovIndex);
}

void TMainForm::QZ32_DevCtrl_CheckLensItem(int type) {
    // Glyph 14 plus type: 4X shows 14 and 10X shows 15.
    checkOnly(QZ32_LensItems, type);
    setImage(QZ32_DevCtrl_LensType, 14 + type);
}

// ---- Focus modes and calibrations ----

void TMainForm::QZ32_DevCtrl_CheckFocusItem(int n) {
    // n runs 0..4 over MF, AFS, AFC, route and origin calibration. Any other value unchecks all
    // five.
    for (std::size_t i = 0; i < QZ32_FocusItems.size(); ++i)
        if (QZ32_FocusItems[i]) QZ32_FocusItems[i]->setChecked(int(i) == n);
}

void TMainForm::QZ32_DevCtrlPM_MFClick() {
    // Besides sending the command, this arms the motor watch. BackToMF redraws the glyph only if
    // the mode was not already manual.
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_ManualFocus, S().ForceCmd);
    S().MotorIdle = 0;
    S().MotorWatch = 1;
    QZ32_DevCtrl_BackToMF();
    QZ32_DevCtrl_CheckFocusItem(0);
}

namespace {
// The fields are the command, the button glyph, the focus mode and the index of the focus item.
struct AutofocusAction {
    int command, image, mode, item;
};
}  // namespace

static void runAutofocus(TMainForm& f, const AutofocusAction& a) {
    // Both the motor and autofocus watches are armed. AFIdle is reset so the autofocus watch needs
    // three fresh idle ticks before it ends.
    f.QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, a.command, S().ForceCmd);
    S().MotorIdle = 0;
    S().MotorWatch = 1;
    S().AFIdle = 0;
    S().AFWatch = 1;
    setImage(f.QZ32_DevCtrl_Focus_Calibrate, a.image);
    setHint(f.QZ32_DevCtrl_Focus_Calibrate, itemCaption(f.QZ32_FocusItems[std::size_t(a.item)]));
    S().FocusMode = std::uint16_t(a.mode);
    f.QZ32_DevCtrl_CheckFocusItem(a.item);
}

static void runCalibration(TMainForm& f, const AutofocusAction& a) {
    // CalibWatch blocks snapshot, zoom presses and releases, and a second calibration until it is
    // cleared.
    if (S().CalibWatch) return;
    f.QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, a.command, S().ForceCmd);
    S().CalibWatch = 1;
    S().MotorIdle = 0;
    S().MotorWatch = 1;
    setImage(f.QZ32_DevCtrl_Focus_Calibrate, a.image);
    setHint(f.QZ32_DevCtrl_Focus_Calibrate, itemCaption(f.QZ32_FocusItems[std::size_t(a.item)]));
    S().FocusMode = std::uint16_t(a.mode);
    // With AFIdle already 3, a running autofocus watch ends at its next idle tick.
    S().AFIdle = 3;
    f.QZ32_DevCtrl_CheckFocusItem(a.item);
}

void TMainForm::QZ32_DevCtrlPM_AFSClick() {
    runAutofocus(*this, {QZ32Cmd_AFSingle, 4, QZ32Focus_AFSingle, 1});
}

void TMainForm::QZ32_DevCtrlPM_AFCClick() {
    runAutofocus(*this, {QZ32Cmd_AFContinuous, 5, QZ32Focus_AFContinuous, 2});
}

void TMainForm::QZ32_DevCtrlPM_MotorRouteCalibClick() {
    runCalibration(*this, {QZ32Cmd_RouteCalibration, 16, QZ32Focus_RouteCalibration, 3});
}

void TMainForm::QZ32_DevCtrlPM_MotorOriPosiCalibClick() {
    runCalibration(*this, {QZ32Cmd_OriginCalibration, 17, QZ32Focus_OriginCalibration, 4});
}

// The button runs the chosen focus mode again, a calibration included.
void TMainForm::QZ32_DevCtrl_Focus_CalibrateClick() {
    // Calibrations repeat through their own handlers; every other mode goes through
    // RepeatFocusMode.
    switch (S().FocusMode) {
        case QZ32Focus_RouteCalibration:
            QZ32_DevCtrlPM_MotorRouteCalibClick();
            break;
        case QZ32Focus_OriginCalibration:
            QZ32_DevCtrlPM_MotorOriPosiCalibClick();
            break;
        default:
            QZ32_DevCtrl_RepeatFocusMode();
            break;
    }
}

void TMainForm::QZ32_DevCtrl_BackToMF() {
    // Changes only the glyph, hint, menu check and stored mode; no command goes to the head.
    // AFIdle 3 and a cleared AFWatch end the autofocus watch.
    if (S().FocusMode == QZ32Focus_Manual) return;
    setImage(QZ32_DevCtrl_Focus_Calibrate, 3);
    setHint(QZ32_DevCtrl_Focus_Calibrate, itemCaption(QZ32_FocusItems[0]));
    S().FocusMode = QZ32Focus_Manual;
    S().AFIdle = 3;
    S().AFWatch = 0;
    QZ32_DevCtrl_CheckFocusItem(0);
}

void TMainForm::QZ32_DevCtrl_RepeatFocusMode() {
    // The calibration modes fall to the default branch and are not repeated here.
    switch (S().FocusMode) {
        case QZ32Focus_Manual:
            QZ32_DevCtrlPM_MFClick();
            break;
        case QZ32Focus_AFSingle:
            QZ32_DevCtrlPM_AFSClick();
            break;
        case QZ32Focus_AFContinuous:
            QZ32_DevCtrlPM_AFCClick();
            break;
        default:
            break;
    }
}

// ---- Autofocus area items ----

void TMainForm::QZ32_DevCtrlPM_AreaClick(int index) {
    // Indices outside 0..14 are ignored.
    if (index < 0 || index > 14) return;
    QZ32_DevCtrl_SelectAFArea(index, itemCaption(QZ32_AreaItems[std::size_t(index)]));
}

void TMainForm::QZ32_DevCtrlPM_AllAreaClick() {
    QZ32_DevCtrl_SelectAFArea(15, itemCaption(QZ32_AreaItems[15]));
}

void TMainForm::QZ32_DevCtrlPM_LocalAreaClick() {
    QZ32_DevCtrl_SelectAFArea(16, itemCaption(QZ32_AreaItems[16]));
}

void TMainForm::QZ32_DevCtrl_AF_RangeClick() {
    // Re-selects the stored area. A value above 16 does nothing.
    const int area = S().AFArea;
    if (area <= 14)
        QZ32_DevCtrlPM_AreaClick(area);
    else if (area == 15)
        QZ32_DevCtrlPM_AllAreaClick();
    else if (area == 16)
        QZ32_DevCtrlPM_LocalAreaClick();
}

// ---- Zoom, step zoom and light ----

namespace {
bool zoomPress(TMainForm& f, Qt::MouseButton button, Qt::MouseButtons held, int command) {
    // pressAccepted decides from the pressed button and the held buttons. A declined press, or any
    // press during a calibration, sends nothing and returns false.
    if (!pressAccepted(int(button), int(held), int(Qt::LeftButton), int(Qt::RightButton)))
        return false;
    if (S().CalibWatch) return false;
    f.QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, command, S().ForceCmd);
    S().MotorIdle = 0;
    // The motor watch is armed so the lens bar and position text follow the zoom.
    S().MotorWatch = 1;
    f.QZ32_DevCtrl_BackToMF();
    return true;
}

void zoomRelease(TMainForm& f, int command) {
    if (S().CalibWatch) return;
    // The stop command is the start command plus QZ32Cmd_StopOffset. MotorIdle is reset so the
    // watch keeps reading until the motor has settled.
    f.QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, command + QZ32Cmd_StopOffset, S().ForceCmd);
    S().MotorIdle = 0;
    f.QZ32_DevCtrl_BackToMF();
}

void lightPress(TMainForm& f, Qt::MouseButton button, Qt::MouseButtons held, int command) {
    // Both the level and the switch watches are armed so the read-out and buttons follow the
    // change.
    if (!pressAccepted(int(button), int(held), int(Qt::LeftButton), int(Qt::RightButton))) return;
    f.QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, command, S().ForceCmd);
    S().LevelIdle = 0;
    S().LevelWatch = 1;
    S().LightIdle = 0;
    S().LightWatch = 1;
}
}  // namespace

void TMainForm::QZ32_DevCtrl_ZoomInMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    zoomPress(*this, b, h, QZ32Cmd_ZoomIn);
}
void TMainForm::QZ32_DevCtrl_ZoomOutMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    zoomPress(*this, b, h, QZ32Cmd_ZoomOut);
}
void TMainForm::QZ32_DevCtrl_StepZoomInMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    zoomPress(*this, b, h, QZ32Cmd_StepZoomIn);
}
void TMainForm::QZ32_DevCtrl_StepZoomOutMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    zoomPress(*this, b, h, QZ32Cmd_StepZoomOut);
}
void TMainForm::QZ32_DevCtrl_ZoomInMouseUp() {
    zoomRelease(*this, QZ32Cmd_ZoomIn);
}
void TMainForm::QZ32_DevCtrl_ZoomOutMouseUp() {
    zoomRelease(*this, QZ32Cmd_ZoomOut);
}
void TMainForm::QZ32_DevCtrl_StepZoomInMouseUp() {
    zoomRelease(*this, QZ32Cmd_StepZoomIn);
}
void TMainForm::QZ32_DevCtrl_StepZoomOutMouseUp() {
    zoomRelease(*this, QZ32Cmd_StepZoomOut);
}

void TMainForm::QZ32_DevCtrl_LightOnOffClick() {
    // Arms the switch watch. Its redraw also reads the level again.
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_LightToggle, S().ForceCmd);
    S().LightIdle = 0;
    S().LightWatch = 1;
}

void TMainForm::QZ32_DevCtrl_LightIncMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    lightPress(*this, b, h, QZ32Cmd_LightUp);
}
void TMainForm::QZ32_DevCtrl_LightDecMouseDown(Qt::MouseButton b, Qt::MouseButtons h) {
    lightPress(*this, b, h, QZ32Cmd_LightDown);
}
void TMainForm::QZ32_DevCtrl_LightIncMouseUp() {
    // Sends the stop for brighter. The watches armed by the press keep running until the level
    // stops changing.
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_LightUp + QZ32Cmd_StopOffset,
                                   S().ForceCmd);
}
void TMainForm::QZ32_DevCtrl_LightDecMouseUp() {
    // Sends the stop for darker, the light-down command plus QZ32Cmd_StopOffset, the same way.
    QZ32_DevCtrl_I2C_WriteCmdCheck(QZ32Reg_Command, QZ32Cmd_LightDown + QZ32Cmd_StopOffset,
                                   S().ForceCmd);
}
