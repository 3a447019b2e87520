// Window TShowMeasureInfoDlg (object ShowMeasureInfoDlg), created once at start and living
// until the program ends: the label settings of the measuring engine.
//
// It edits a working copy (MeasureInfoEdit) of the label settings: the quantity each figure
// group shows, the decimals, the label colour and whether the unit is shown. OK writes the
// copy into the engine's MeasureInfoData and its backup, so the labels of figures finished
// afterwards follow it; Cancel puts the controls back.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <array>

#include "measure/core/MeasureRecords.h"
#include "platform/vcl/Components.h"

class MeasureController;
class QButtonGroup;

// Spin edit with arrows only.
class TCSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit TCSpinEdit(QWidget* parent = nullptr) : QSpinBox(parent) {
        lineEdit()->setReadOnly(true);
    }
};

class TShowMeasureInfoDlg : public QDialog {
    Q_OBJECT
public:
    TShowMeasureInfoDlg(QWidget* parent, MeasureController& controller);

    // The working copy (only the fields the dialog edits are used).
    MeasureInfoData MeasureInfoEdit{};

    void FormCreate();
    void FormShow();
    // The texts of the language in use, the dialog fitted to them.
    void ApplyLanguageTexts();
    void LineInfo_GBClick();
    void PolygonInfo_GBClick();
    void CircleInfo_GBClick();
    void EllipseInfo_GBClick();
    void ArcInfo_GBClick();
    void ArchInfo_GBClick();
    void DisplayUnit_CBClick();
    void Percision_CSpinEditChange();
    void ChoiceColor_BtnClick();
    void OKBtnClick();
    void CancelBtnClick();

    // The item index of one of the six groups (0 line, 1 polygon, 2 circle, 3 ellipse,
    // 4 arc, 5 arch); setting it is a click on that item.
    int itemIndex(int group) const;
    void setItemIndex(int group, int index);
    // Refills a group's items with the given captions, keeping the chosen index.
    void setItems(int group, const QStringList& captions);

    std::array<TTntRadioGroup*, 6> groups{};
    TTntGroupBox* OptionSeting_GB = nullptr;
    TTntStaticText* Precision_ST = nullptr;
    TCSpinEdit* Percision_CSpinEdit = nullptr;
    TTntStaticText* PrecisionStr_ST = nullptr;
    TTntButton* ChoiceColor_Btn = nullptr;
    TTntEdit* Color_Edit = nullptr;
    TTntCheckBox* DisplayUnit_CB = nullptr;
    TTntButton* OKBtn = nullptr;
    TTntButton* CancelBtn = nullptr;
    // The colour the colour dialog starts at (0x00BBGGRR), as the last choice left it.
    std::int32_t colourDialogStart = 0;

    // Labelled and filled before it is shown, so it is laid out for the texts it shows.
    void setVisible(bool visible) override;

private:
    MeasureController& controller_;
    void groupClicked(int group);
    void setControlsFrom(const MeasureInfoData& info);
    void showColour(std::int32_t colour);
    std::array<QButtonGroup*, 6> buttons_{};
};

extern TShowMeasureInfoDlg* ShowMeasureInfoDlg;
