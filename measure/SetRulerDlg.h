// Window TSetRulerDlg (object SetRulerDlg), created once at start and living until the program
// ends: the ruler-scale dialog. It keeps the scale records (the hidden memo ScaleData_Memo,
// a mirror of the scale file), lets the user choose, create, rename, delete and save records,
// edit the view size in any unit, the ruler layout and colour, the monitor width and the
// magnification display; and rewrites the lens preset for the camera head.
//
// Every edit reaches CurrentRulerScale only through Save or OK (ScaleRecordCommand 3), except
// that loading, New and Cancel write it directly.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/Image24.h"
#include "measure/core/RulerScaleFile.h"

class MeasureController;
class QButtonGroup;
class QSpinBox;
class TTntButton;
class TTntCheckBox;
class TTntComboBox;
class TTntEdit;
class TTntGroupBox;
class TTntLabel;
class TTntRadioButton;
class TTntRadioGroup;
class TTntStaticText;
class TImage;

// A radio group's items: radio buttons stacked in the group box.
struct RadioGroupItems {
    TTntRadioGroup* box = nullptr;
    QButtonGroup* group = nullptr;
    void setItems(const QStringList& items);  // keeps the selected index
    int itemIndex() const;
    void setItemIndex(int index);
};

class TSetRulerDlg : public QDialog {
    Q_OBJECT
public:
    TSetRulerDlg(QWidget* parent, MeasureController& controller);

    // ---- operations ----
    void FormCreate();
    void LoadScaleFile();
    void ScaleRecordCommand(int mode);
    void ConvertScaleUnits(int unit, int kind);
    void ShowScaleSizeLabel(int unit, int axis, float value);
    bool IsScaleChanged();
    void UpdateMonitorDimension();
    void BuildPresetScales(bool rename);
    void SetLensPresetScale(bool keepSelection, int lensType, int width, int height,
                            float distance);
    // Relabels from the language-text records (RulerScaleDialogData, DialogButtonData).
    void ApplyLanguage();

    // ---- handlers ----
    void ScaleFile_CBChange();
    void NewBtnClick();
    void SaveBtnClick();
    void DeleteBtnClick();
    void RenameBtnClick();
    void OKBtnClick();
    void CancelBtnClick();
    void DefaultValue_CBClick();
    void RulerColorBtnClick();
    void SemiAutomaticBtnClick();
    void ScaleUnit_CBChange();
    void hCSpinEditChange();
    void vCSpinEditChange();
    void RulerRatio_RGClick();
    void ControlChanged();  // positions, origins, magnification box and mode
    void AutoDetect_RBClick();
    void ManualAdjust_RBClick();
    void Unit_CBChange();
    void mdh_CSEChange();
    void FormShow();
    void TntFormActivate();

    // ---- state ----
    ravo::ruler::ScaleData ScaleData_Memo;
    QString ScaleFilePath, DefScaleMarkerPath;
    ravo::Colour ScaleColor_Dlg = 255;  // the colour dialog's colour
    bool CalibrationReconnect = false;
    // The preset words of the current language.
    static ravo::ruler::PresetWords presetWords();
    // Writes the memo over the scale file; false (logged, and told to the user when `tell`,
    // with `then` after the reason) when it could not be written.
    bool SaveScaleFile(bool tell = true, const QString& then = QString());

    // ---- components ----
    TTntGroupBox* WindowRulerFile_GB = nullptr;
    TTntComboBox* ScaleFile_CB = nullptr;
    TTntButton *NewBtn = nullptr, *SaveBtn = nullptr, *DeleteBtn = nullptr, *RenameBtn = nullptr;
    TTntCheckBox* DefaultValue_CB = nullptr;
    TTntComboBox* ScaleUnit_CB = nullptr;
    TTntStaticText *Horizontal_ST = nullptr, *Vertical_ST = nullptr;
    QSpinBox *hCSpinEdit = nullptr, *vCSpinEdit = nullptr;
    TTntLabel *hSize_Label = nullptr, *vSize_Label = nullptr;
    TImage* link = nullptr;
    RadioGroupItems RulerRatio_RG, HorizontalPos_RG, VerticalPos_RG, HorizontalOrigin_RG,
        VerticalOrigin_RG, MagnificationDisplayMode_RG;
    TTntButton* RulerColorBtn = nullptr;
    TTntEdit* Edit_ShowColor = nullptr;
    TTntButton* SemiAutomaticBtn = nullptr;
    TTntCheckBox* DisplayMag_CB = nullptr;
    TTntGroupBox* SettingMonitorDimension_GB = nullptr;
    TTntRadioButton *AutoDetect_RB = nullptr, *ManualAdjust_RB = nullptr;
    TTntComboBox* Unit_CB = nullptr;
    QSpinBox* mdh_CSE = nullptr;
    TTntLabel *amdh_Label = nullptr, *mmdh_Label = nullptr;
    TTntButton *OKBtn = nullptr, *CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    // Esc and the window's close button cancel like the Cancel button: nothing the dialog
    // changed stays changed.
    void reject() override;

private:
    MeasureController& controller_;
    void refillList(int select);
    void followChanged();  // the Save button follows IsScaleChanged
    void chooseMonitorSizeMode(bool manual);
    void setSpin(QSpinBox* box, int value);
    void showColour();
    void clearWorkingTexts();
    void loadRecord();  // mode 2
    void takeDialog();  // mode 3
    // The controls show CurrentRulerScale (its record selected, size, rulers, colour, monitor).
    void showScale();
    // The monitor-width box, its unit and both width texts show CurrentRulerScale's own width.
    void showMonitorWidth();
    // Delete and Rename act on the user's own records only.
    void followSelection();
    // Reads the scale file into the memo. A file that exists but cannot be read whole or is
    // shorter than the six presets is damaged: it is kept as a copy beside it, the presets are
    // rebuilt with every record of the user's own that can still be read, and the user is told.
    // False when the file is missing (the memo then holds the presets, unsaved) or damaged (what
    // was rebuilt is saved before the user is told).
    bool readFileIntoMemo(bool* damaged);
    // The message telling that the scale file cannot be read, with the system's reason.
    QString unreadableText() const;
    // Said after a failed save when OK uses the scale all the same.
    static QString notStoredText();
    // The memo, the list and the current scale as they were before an operation whose file write
    // failed: only what the file holds stays listed.
    struct Saved {
        QStringList lines;
        RulerScaleControl scale;
        int index = -1;
    };
    Saved saved() const;
    void restore(const Saved& before);

    bool defaultPresetsShown_ = false;  // Ruler Default shows the presets
    bool defaultClearedByTest_ = false;
    bool ratioEcho_ = false;  // a size box written by the fixed ratio
    bool updating_ = false;   // controls written by the program, not the user
    bool activated_ = false;
    bool loading_ = false;  // a record is being loaded into the controls
    bool lensSaveFailureTold_ = false;
    // Why the scale file could not be read (closed to this user): while set, the built-in
    // scales are used and nothing is saved over the file.
    QString unreadable_;
    RulerScaleControl shownScale_;  // the scale in force when the dialog was shown
};

extern TSetRulerDlg* SetRulerDlg;
