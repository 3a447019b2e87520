// The ruler-scale dialog's monitor-width controls: the width of the record shown, in cm or
// inch, the detected and the typed width, the choice between them, and the hint given on
// opening while no monitor width is known (the screen magnification needs one).
#include <QSpinBox>
#include <cmath>

#include "common/MessageBox.h"
#include "common/core/LangRecords.h"
#include "measure/SetRulerDlg.h"
#include "measure/core/MeasureTypes.h"
#include "platform/vcl/Components.h"

using ravo::measure::truncToInt;

void TSetRulerDlg::showMonitorWidth() {
    const RulerScaleControl& s = CurrentRulerScale;
    const bool was = updating_;
    updating_ = true;
    Unit_CB->setCurrentIndex(s.MonitorUnit == 1 ? 1 : 0);
    // The width is stored in cm as typed in hundredths: rounded back to the box's hundredths,
    // the box shows what was typed (a float's 34.5699 would otherwise come back as 3456).
    const double boxValue =
        s.MonitorUnit == 1 ? s.ManualMonitorWidth * 100.0 / 2.54 : s.ManualMonitorWidth * 100.0;
    setSpin(mdh_CSE, truncToInt(std::floor(boxValue + 0.5)));
    updating_ = was;
    UpdateMonitorDimension();
}

void TSetRulerDlg::UpdateMonitorDimension() {
    RulerScaleControl& s = CurrentRulerScale;
    const bool afterUnitChange = s.MonitorUnitState == 1;
    const double autoWidth = s.EdidWidthCm * 100.0;
    const bool inch = Unit_CB->currentIndex() == 1;
    const double manual = afterUnitChange ? s.ManualMonitorWidth * 100.0
                          : inch          ? mdh_CSE->value() * 2.54
                                          : mdh_CSE->value();
    double boxValue;
    if (!inch) {
        s.ShownAutoWidth = static_cast<float>(autoWidth / 100.0);
        s.ShownManualWidth = static_cast<float>(manual / 100.0);
        amdh_Label->setText(QString::asprintf("%0.2f", s.ShownAutoWidth) + QStringLiteral(" cm"));
        mmdh_Label->setText(QString::asprintf("%0.2f", s.ShownManualWidth) + QStringLiteral(" cm"));
        s.ManualMonitorWidth = s.ShownManualWidth;
        boxValue = std::floor(static_cast<double>(s.ShownManualWidth) * 100.0);
    } else {
        s.ShownAutoWidth = static_cast<float>(autoWidth * 0.01 * 0.39370079);
        s.ShownManualWidth = static_cast<float>(manual * 0.01 * 0.39370079);
        amdh_Label->setText(QString::asprintf("%0.2f", s.ShownAutoWidth) + QStringLiteral(" in."));
        mmdh_Label->setText(QString::asprintf("%0.2f", s.ShownManualWidth) +
                            QStringLiteral(" in."));
        s.ManualMonitorWidth = static_cast<float>(s.ShownManualWidth * 2.54);
        boxValue = std::ceil(static_cast<double>(s.ShownManualWidth) * 100.0 - 1e-4);
    }
    if (afterUnitChange) {
        // The box shows the width in the new unit; writing it must not recompute.
        s.MonitorUnitState = 2;
        setSpin(mdh_CSE, truncToInt(boxValue));
        s.MonitorUnitState = 0;
    }
}

void TSetRulerDlg::AutoDetect_RBClick() {
    chooseMonitorSizeMode(false);
}

void TSetRulerDlg::ManualAdjust_RBClick() {
    chooseMonitorSizeMode(true);
}

// The monitor size detected or typed in: only a manual size has its box enabled.
void TSetRulerDlg::chooseMonitorSizeMode(bool manual) {
    (manual ? ManualAdjust_RB : AutoDetect_RB)->setChecked(true);
    (manual ? AutoDetect_RB : ManualAdjust_RB)->setChecked(false);
    CurrentRulerScale.MonitorSizeMode = manual ? 1 : 0;
    mdh_CSE->setEnabled(manual);
    followChanged();
}

void TSetRulerDlg::Unit_CBChange() {
    CurrentRulerScale.MonitorUnitState = 1;
    UpdateMonitorDimension();
    followChanged();
}

void TSetRulerDlg::mdh_CSEChange() {
    if (CurrentRulerScale.MonitorUnitState == 2) return;
    UpdateMonitorDimension();
    followChanged();
}

void TSetRulerDlg::TntFormActivate() {
    const RulerScaleControl& s = CurrentRulerScale;
    if (s.SavedMonitorWidth == 0.0f && s.EdidWidthCm == 0.0f)
        TMessageBoxDlg::ShowMessageDlg(MessgeBoxData[MsgBox::KeyInHorizontalValue],
                                       MessgeBoxData[MsgBox::AttentionTitle], MsgBoxOK,
                                       MsgIconAttention);
}
