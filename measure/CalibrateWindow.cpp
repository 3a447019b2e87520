/*
 * Runs the ruler-scale calibration dialog: the user enters a real length, draws a line of that
 * length over the live camera picture, and the line's pixel length becomes the picture's real
 * width and height in CurrentRulerScale. The constructor builds the widgets and wires
 * TCameraMeasure's callbacks; the first non-spontaneous show runs TntFormShow and FormActivate,
 * which connect a camera, enter calibration mode and push the state into the measure engine. Each
 * line change reaches calculateViewSize through UpdateDistance, and done() runs FormClose, which
 * undoes the activation. open_ keeps activation and closing to once per opening.
 */
#include "measure/CalibrateWindow.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QShowEvent>
#include <cmath>

#include "camera/VideoCameraDS.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "measure/CameraMeasure.h"
#include "measure/MeasureController.h"
#include "platform/vcl/FitTexts.h"
#include "platform/vcl/HeldKeys.h"

using ravo::vcl::make;

TCalibrateWindow* CalibrateWindow = nullptr;
// Index of the checked fixed-axis radio button (0 none, 1 horizontal, 2 vertical), copied into the
// engine scale's CalibrationAxis.
std::int32_t FixedAxisMode = 0;
// 1 while toggleFreeze has paused the video; FormClose resumes playback and clears it.
std::uint8_t CalibrationFrozen = 0;

// ---- Size arithmetic ---------------------------------------------------------------------

namespace ravo::calib {

namespace {
// Per-unit limits and formatting: boxLimit is the largest spin-box value kept, sizeLimit the
// stored picture size at which the minimum line length locks, and decimals and suffix shape
// lengthText.
struct UnitRow {
    int boxLimit;
    int sizeLimit;
    int decimals;
    const char* suffix;
};
const UnitRow kUnits[4] = {
    {16500, 16500, 2, " mm"},        // box in 1/100 mm
    {64960, 64960, 4, " in."},       // box in 1/10000 inch
    {16500000, 16500000, 0, " um"},  // um
    {649605, 649605, 0, " mil"},     // mil
};
// Any unit outside 0..3 uses row 0.
const UnitRow& row(int unit) {
    return kUnits[unit >= 0 && unit < 4 ? unit : 0];
}
}  // namespace

// The box holds integers: the default branch, millimetres and any unknown unit, reads hundredths,
// so 100 gives 1.00; inch reads ten-thousandths, so 100 gives 0.01; um and mil are taken as they
// stand.
float realLength(int unit, int boxValue) {
    switch (unit) {
        case RulerUnitInch:
            return float(boxValue) * 0.01f * 0.01f;
        case RulerUnitUm:
        case RulerUnitMil:
            return float(boxValue);
        default:
            return float(boxValue) * 0.01f;
    }
}

// Decimals and suffix come from the unit's row: 1.0 in row 0 gives "1.00 mm", in row 2 "1 um".
QString lengthText(int unit, float real) {
    return QString::asprintf("%0.*f", row(unit).decimals, double(real)) +
           QString::fromLatin1(row(unit).suffix);
}

int boxLimit(int unit) {
    return row(unit).boxLimit;
}

void calculateViewSize(RulerScaleControl& s, float real, float& linePixels,
                       std::int32_t& minLinePixels) {
    // linePixels is DrawObject.CalibrationLinePixels passed by reference, so a line shorter than
    // the locked minimum is lengthened in the shared record as well.
    if (float(minLinePixels) > linePixels) linePixels = float(minLinePixels);
    // In double precision, with the unit's integers rounded to the nearest step: a line of
    // 1.00 mm over 200 of 640 pixels makes the picture 3.20 mm wide, stored as 320.
    const double pixel = linePixels != 0.0f ? double(real) / double(linePixels) : double(real);
    const double width = pixel * double(ViewWidth);
    const double height = pixel * double(ViewHeight);
    // The same fallback to unit 0 as row(), so the stored fields and the limit check below use one
    // unit.
    const int unit = s.ScaleUnit >= 0 && s.ScaleUnit < 4 ? s.ScaleUnit : 0;
    // References into the scale record for this unit, filled with the picture size converted to
    // the unit's stored integer steps by the ravo::ruler helpers.
    std::int32_t& storedW = ravo::ruler::storedWidth(s, unit);
    std::int32_t& storedH = ravo::ruler::storedHeight(s, unit);
    const double perUnit = ravo::ruler::mmPerStep(unit) / ravo::ruler::storedStep(unit);
    storedW = ravo::ruler::stepsOf(width * perUnit, unit);
    storedH = ravo::ruler::stepsOf(height * perUnit, unit);
    // The unit's own float pair is updated alongside the unit-independent ViewWidth and
    // ViewHeight.
    switch (unit) {
        case RulerUnitInch:
            s.WidthInch = float(width);
            s.HeightInch = float(height);
            break;
        case RulerUnitUm:
            s.WidthUm = float(width);
            s.HeightUm = float(height);
            break;
        case RulerUnitMil:
            s.WidthMil = float(width);
            s.HeightMil = float(height);
            break;
        default:
            s.WidthMm = float(width);
            s.HeightMm = float(height);
            break;
    }
    s.ViewWidth = float(width);
    s.ViewHeight = float(height);
    // Once either stored size reaches the unit's limit, the current line length (floored) becomes
    // the minimum, so any shorter line later is raised to it at the top and the picture size stops
    // growing; a new real length resets the minimum to 0.
    if (storedW >= row(unit).sizeLimit || storedH >= row(unit).sizeLimit)
        minLinePixels = std::int32_t(std::floor(linePixels));
}

}  // namespace ravo::calib

// ---- Window ------------------------------------------------------------------------------

namespace {
// Text of a language record slot, or the English text when that slot is empty.
QString record(int slot, const char* english) {
    const QString t = CalibrateDialogData[std::size_t(slot)];
    return t.isEmpty() ? QString::fromUtf8(english) : t;
}
}  // namespace

TCalibrateWindow::TCalibrateWindow(QWidget* parent, MeasureController& controller)
    : QDialog(parent), controller_(controller) {
    setObjectName(QStringLiteral("CalibrateWindow"));
    ravo::vcl::actOncePerPress(this);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(640, 560);

    // 1-3: the camera view, the cover panel over it and the placeholder picture.
    CalibrationCameraView = new TVideoCameraDS(this);
    CalibrationCameraView->setObjectName(QStringLiteral("CalibrationCameraView"));
    CalibrationCameraView->SetHandle(this);
    CalibrationCameraView->setGeometry(0, 0, ravo::calib::ViewWidth, ravo::calib::ViewHeight);
    // The white cover has the camera view's geometry and is hidden only while a camera is
    // connected.
    CoverPanel = make<TPanel>(this, "CoverPanel");
    CoverPanel->setGeometry(CalibrationCameraView->geometry());
    CoverPanel->setAutoFillBackground(true);
    CoverPanel->setStyleSheet(QStringLiteral("background-color: white;"));
    Image = make<TImage>(CoverPanel, "Image");
    Image->setGeometry(0, 0, CoverPanel->width(), CoverPanel->height());
    Image->setAlignment(Qt::AlignCenter);
    Image->setText(QStringLiteral("RAVO Viewer"));
    // 4.
    MinLinePixels = 0;

    // The row of controls under the picture: the length box and its text are wide enough for
    // the longest length of every unit (16500000 um), the labels for their English words.
    TntPanel1 = make<TPanel>(this, "TntPanel1");
    TntPanel1->setGeometry(0, 480, 640, 80);
    TntPanel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    TntPanel1->setLineWidth(2);
    Lab_Lenght = make<TTntLabel>(TntPanel1, "Lab_Lenght");
    Lab_Lenght->setGeometry(8, 12, 96, 17);
    Lab_Lenght->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lab_Lenght->setText(QStringLiteral("Input measurement length"));
    CSpinEdit_RealLength = new QSpinBox(TntPanel1);
    CSpinEdit_RealLength->setObjectName(QStringLiteral("CSpinEdit_RealLength"));
    CSpinEdit_RealLength->setGeometry(108, 8, 92, 22);
    CSpinEdit_RealLength->setRange(0, 16500000);  // the unit's limit is applied on change
    CSpinEdit_RealLength->setValue(100);
    ST_Length = make<TTntStaticText>(TntPanel1, "ST_Length");
    ST_Length->setGeometry(204, 10, 90, 17);
    ST_Length->setAlignment(Qt::AlignCenter);
    ST_Length->setFrameStyle(QFrame::Box);
    ST_Length->setText(QStringLiteral("1.00mm"));
    Lab_MoveDistance = make<TTntLabel>(TntPanel1, "Lab_MoveDistance");
    Lab_MoveDistance->setGeometry(298, 12, 118, 17);
    Lab_MoveDistance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Lab_MoveDistance->setText(QStringLiteral("Move distance"));
    ST_Distance = make<TTntStaticText>(TntPanel1, "ST_Distance");
    ST_Distance->setGeometry(420, 10, 50, 17);
    ST_Distance->setAlignment(Qt::AlignCenter);
    ST_Distance->setFrameStyle(QFrame::Box);
    ST_Distance->setCursor(Qt::ForbiddenCursor);
    ST_Distance->setText(QStringLiteral("0"));
    CB_DisplayRuler = make<TTntCheckBox>(TntPanel1, "CB_DisplayRuler");
    CB_DisplayRuler->setGeometry(476, 10, 90, 17);
    CB_DisplayRuler->setText(QStringLiteral("Display ruler"));
    Btn_QuitDlg = make<TTntButton>(TntPanel1, "Btn_QuitDlg");
    Btn_QuitDlg->setGeometry(572, 6, 61, 25);
    Btn_QuitDlg->setText(QStringLiteral("Quit Calibrate"));
    RG_FixedAxis = make<TTntRadioGroup>(TntPanel1, "RG_FixedAxis");
    RG_FixedAxis->setGeometry(8, 36, 625, 40);
    RG_FixedAxis->setTitle(QStringLiteral("Fixed Horizontal or Vertical Axis"));
    auto* axes = new QHBoxLayout(RG_FixedAxis);
    axes->setContentsMargins(6, 0, 6, 0);
    const char* axisItems[3] = {"None", "Horizontal Fixed", "Vertical Fixed"};
    // Every radio button's click goes to RG_FixedAxisClick, which reads the checked item rather
    // than which one was clicked.
    for (int i = 0; i < 3; ++i) {
        RG_FixedAxisItems[i] = new TTntRadioButton(RG_FixedAxis);
        RG_FixedAxisItems[i]->setText(QString::fromLatin1(axisItems[i]));
        axes->addWidget(RG_FixedAxisItems[i]);
        connect(RG_FixedAxisItems[i], &QRadioButton::clicked, this,
                [this] { RG_FixedAxisClick(); });
    }
    RG_FixedAxisItems[0]->setChecked(true);

    // The measure object reports through these callbacks: a changed line length updates the
    // distance and view size, its freeze request toggles the pause, and its magnification caption
    // is passed to the controller.
    CalibrationMeasure = new TCameraMeasure(CalibrationCameraView, this);
    CalibrationMeasure->onCalibrationDistance = [this](float) { UpdateDistance(); };
    CalibrationMeasure->onCalibrationFreeze = [this] { toggleFreeze(); };
    CalibrationMeasure->onStoreMagnificationCaption = [this](const std::string& caption) {
        controller_.StoreMagnificationCaption(caption);
    };
    CalibrationCameraView->DrawModeOn = true;

    connect(CSpinEdit_RealLength, &QSpinBox::valueChanged, this,
            [this] { CSpinEdit_RealLengthChange(); });
    connect(CB_DisplayRuler, &QCheckBox::clicked, this, [this] { CB_DisplayRulerClick(); });
    connect(Btn_QuitDlg, &QPushButton::clicked, this, [this] { Btn_QuitDlgClick(); });

    TntFormCreate();
}

void TCalibrateWindow::TntFormCreate() {
    controller_.CalibrateDlg_InfoSet();
}

// Spontaneous shows, which come from the window system, are ignored, and open_ stays set until
// done(), so a repeated show within one opening does nothing.
void TCalibrateWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous() || open_) return;
    open_ = true;
    TntFormShow();
    // One connection attempt per opening: a failed one is not retried each time the window
    // becomes active again (for example when its error box closes).
    FormActivate();
}

// The unit may have changed since the last opening, so the length text and the shared real length
// are recomputed from the box.
void TCalibrateWindow::TntFormShow() {
    const int unit = CurrentRulerScale.ScaleUnit;
    const float real = ravo::calib::realLength(unit, CSpinEdit_RealLength->value());
    ST_Length->setText(ravo::calib::lengthText(unit, real));
    ravo::measure::sharedRecords().DrawObject.CalibrationRealLength = real;
}

// The camera is connected first; calibration mode is then entered, clearing the line's pixel
// length only when the mode was off, so a line from a calibration already in progress is kept. The
// ruler flag goes into both DrawObject and its backup, and the axis is reset to None each opening.
void TCalibrateWindow::FormActivate() {
    MeasureRecords& r = ravo::measure::sharedRecords();
    Connection();
    if (!CurrentRulerScale.CalibrationMode) {
        CurrentRulerScale.CalibrationMode = true;
        r.DrawObject.CalibrationLinePixels = 0.0f;
    }
    r.DrawOverlapMode = false;
    r.DrawObject.CalibrationRealLength =
        ravo::calib::realLength(CurrentRulerScale.ScaleUnit, CSpinEdit_RealLength->value());
    r.DrawObject.DrawDisabled = false;
    r.DrawObject.Tool = 1;
    CalibrationMeasure->engine().ApplyDrawStyle(1);
    r.DrawObject.RulerHidden = !CB_DisplayRuler->isChecked();
    r.DrawObjectBackup.RulerHidden = !CB_DisplayRuler->isChecked();
    syncEngineScale();
    controller_.CalibrateDlg_InfoSet();
    setWindowTitle(windowTitle() + QStringLiteral(" [") + CurrentRulerScale.ScaleName +
                   QStringLiteral("]"));
    CalibrationCameraView->setCursor(Qt::CrossCursor);
    setFixedAxisItem(0);
    CalibrationCameraView->SetFlipMode(VideoCtrlFlipMode);
}

// Reads the engine's whole scale, changes the two calibration fields and writes it back, so the
// other fields stay as they were.
void TCalibrateWindow::syncEngineScale() {
    auto& engine = CalibrationMeasure->engine();
    ravo::measure::MeasureScale s = engine.scale();
    s.CalibrationMode = CurrentRulerScale.CalibrationMode;
    s.CalibrationAxis = FixedAxisMode;
    engine.setScale(s);
    CalibrationMeasure->RefreshRuler();  // the ruler of the current scale
}

void TCalibrateWindow::Connection() {
    controller_.seams().camera.initialGuid();
    TVideoCameraDS* v = CalibrationCameraView;
    controller_.seams().camera.searchDevicesFor(*v);
    // Only when no camera is connected but a device is present; otherwise only the hint is hidden.
    if (!Globals.CameraConnected && Globals.DevicePresent) {
        // The device the main view uses when it is still listed, else the last one listed.
        const QString wanted = controller_.seams().camera.cameraDevicePath();
        int slot = -1;
        // Unlisted slots hold -1. With slots 0, 2 and 3 listed and the wanted path at 2, slot ends
        // as 2; with no match it ends at 3; with none listed it stays -1.
        for (int k = 0; k < TVideoCameraDS::MaxDevices; ++k) {
            if (v->DeviceIndexTable[k] == -1) continue;
            slot = k;
            if (!wanted.isEmpty() && v->DevicePathList[k].compare(wanted, Qt::CaseInsensitive) == 0)
                break;
        }
        v->SetDeviceIndex(slot);
        // On bad_alloc the failure is logged, the device disconnected and the connection tried
        // once more outside the try, so a second bad_alloc leaves this method.
        try {
            controller_.seams().camera.connectView(*v);
        } catch (const std::bad_alloc&) {
            controller_.seams().window.appendLog(
                QStringLiteral("EOutOfMemory at TCalibrateWindow::Connection"));
            v->DeviceDisConnect();
            controller_.seams().camera.connectView(*v);
        }
        if (!Globals.CameraConnected)
            TMessageBoxDlg::ShowMessageDlg(MessgeBoxData[MsgBox::ConnectFailed],
                                           MessgeBoxData[MsgBox::ErrorTitle], MsgBoxOK,
                                           MsgIconError, this);
        // The cover hides the picture while no camera is connected; measurement mode starts only
        // on success.
        CoverPanel->setVisible(!Globals.CameraConnected);
        if (Globals.CameraConnected) CalibrationMeasure->EntryMeasurementMode();
    }
    CalibrationMeasure->showHint(false);
}

// reject() ends in done(), which runs FormClose.
void TCalibrateWindow::CloseWindow() {
    reject();
}

void TCalibrateWindow::Btn_QuitDlgClick() {
    CloseWindow();
}

// Called from the measure callback; the text shows the line's pixel length after calculateViewSize
// may have raised it to MinLinePixels.
void TCalibrateWindow::UpdateDistance() {
    CalculateViewSize();
    ST_Distance->setText(QString::asprintf(
        "%0.2f", double(ravo::measure::sharedRecords().DrawObject.CalibrationLinePixels)));
}

void TCalibrateWindow::CalculateViewSize() {
    DrawObjectData& d = ravo::measure::sharedRecords().DrawObject;
    ravo::calib::calculateViewSize(CurrentRulerScale, d.CalibrationRealLength,
                                   d.CalibrationLinePixels, MinLinePixels);
}

// Values at or above the unit's limit become the limit and negatives become 0: with the millimetre
// row, 20000 becomes 16500 and reads 165.00 mm. The blocker stops the corrected value from calling
// this method again. MinLinePixels is reset so the new length starts unlocked, and the line is
// redrawn for it.
void TCalibrateWindow::CSpinEdit_RealLengthChange() {
    const int unit = CurrentRulerScale.ScaleUnit;
    const int limit = ravo::calib::boxLimit(unit);
    int value = CSpinEdit_RealLength->value();
    if (value >= limit || value < 0) {
        value = value < 0 ? 0 : limit;
        const QSignalBlocker block(CSpinEdit_RealLength);
        CSpinEdit_RealLength->setValue(value);
    }
    const float real = ravo::calib::realLength(unit, value);
    ST_Length->setText(ravo::calib::lengthText(unit, real));
    ravo::measure::sharedRecords().DrawObject.CalibrationRealLength = real;
    MinLinePixels = 0;
    CalibrationMeasure->engine().ReDrawLineAtCalibrate();
}

void TCalibrateWindow::CB_DisplayRulerClick() {
    MeasureRecords& r = ravo::measure::sharedRecords();
    r.DrawObject.RulerHidden = !CB_DisplayRuler->isChecked();
    r.DrawObjectBackup.RulerHidden = !CB_DisplayRuler->isChecked();
    // Over a frozen frame the ruler drawn with the line lies in the drawing layer: that
    // layer is blanked. The ruler layer (shown over the frozen frame too) is drawn again, or
    // left empty while the ruler is hidden.
    if (CalibrationFrozen) CalibrationMeasure->engine().StartDrawScale(4);
    CalibrationMeasure->RefreshRuler();
}

// The first checked item; 0 when none is checked.
int TCalibrateWindow::fixedAxisItem() const {
    for (int i = 0; i < 3; ++i)
        if (RG_FixedAxisItems[i]->isChecked()) return i;
    return 0;
}

// Out-of-range items are ignored. setChecked does not emit clicked, so the click handler is called
// directly to update FixedAxisMode and the engine.
void TCalibrateWindow::setFixedAxisItem(int item) {
    if (item < 0 || item > 2) return;
    RG_FixedAxisItems[item]->setChecked(true);
    RG_FixedAxisClick();
}

void TCalibrateWindow::RG_FixedAxisClick() {
    FixedAxisMode = fixedAxisItem();
    auto& engine = CalibrationMeasure->engine();
    ravo::measure::MeasureScale s = engine.scale();
    s.CalibrationAxis = FixedAxisMode;
    engine.setScale(s);
}

// If pausing fails the window stays unfrozen; playing again always clears the flag.
void TCalibrateWindow::toggleFreeze() {
    if (CalibrationFrozen) {
        CalibrationMeasure->FilterGraph_Play();
        CalibrationFrozen = 0;
    } else if (CalibrationMeasure->FilterGraph_Pause(false, QString())) {
        CalibrationFrozen = 1;
    }
}

// accept, reject and the Quit button all end here through QDialog; open_ makes FormClose run once
// per opening.
void TCalibrateWindow::done(int result) {
    if (open_) FormClose();
    QDialog::done(result);
}

// Undoes FormActivate: the cover goes back over the picture, calibration mode is left and the
// line's pixel length cleared, paused video resumes before the camera side is told the view
// closed, measurement mode and the engine's calibration flag are turned off, the device is
// disconnected and the axis reset to None.
void TCalibrateWindow::FormClose() {
    open_ = false;
    CoverPanel->show();
    CoverPanel->raise();
    if (CurrentRulerScale.CalibrationMode) {
        CurrentRulerScale.CalibrationMode = false;
        ravo::measure::sharedRecords().DrawObject.CalibrationLinePixels = 0.0f;
    }
    if (CalibrationFrozen) CalibrationMeasure->FilterGraph_Play();
    controller_.seams().camera.calibrationViewClosed();
    CalibrationFrozen = 0;
    CalibrationMeasure->ExitMeasurementMode();
    ravo::measure::MeasureScale s = CalibrationMeasure->engine().scale();
    s.CalibrationMode = false;
    CalibrationMeasure->engine().setScale(s);
    CalibrationCameraView->unsetCursor();
    CalibrationCameraView->DeviceDisConnect();
    setFixedAxisItem(0);
    controller_.seams().window.trimProcessMemory();
}

// ---- Texts from the language records ----

void TCalibrateWindow::ApplyLanguageTexts() {
    // Slots 0..8 of CalibrateDialogData: title, the two labels, the check box, the button, the
    // group title and the three axis items.
    TCalibrateWindow* w = this;
    w->setWindowTitle(record(0, "Calibration"));
    w->Lab_Lenght->setText(record(1, "Input measurement length"));
    w->Lab_MoveDistance->setText(record(2, "Move distance"));
    w->CB_DisplayRuler->setText(record(3, "Display ruler"));
    w->Btn_QuitDlg->setText(record(4, "Quit Calibrate"));
    w->RG_FixedAxis->setTitle(record(5, "Fixed Horizontal or Vertical Axis"));
    const char* items[3] = {"None", "Horizontal Fixed", "Vertical Fixed"};
    for (int i = 0; i < 3; ++i) w->RG_FixedAxisItems[i]->setText(record(6 + i, items[i]));
}

// The texts are fitted first so keepPictureWidth measures their final widths.
void TCalibrateWindow::FitLanguageTexts() {
    ravo::vcl::fitTexts(this);
    ravo::calib::ui::keepPictureWidth(*this);
}
