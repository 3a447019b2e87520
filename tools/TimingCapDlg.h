// Window TTimingCapDlg (object TimingCapDlg), created once at start and living until the program
// ends. The timing-capture dialog: start delay, interval, number of files and record time with
// their units, file type, folder-name mode and saving path. The dialog edits its own copy of
// the schedule's settings and hands it to the tools' controller on Execute; the controller
// owns the schedule's records and its clock, counted by tools/core/TimingSchedule and
// stepped once a second.
#pragma once

#include <QDialog>

#include "platform/vcl/Components.h"
#include "tools/ToolFolders.h"
#include "tools/ToolWidgets.h"
#include "tools/core/TimingSchedule.h"

class ToolsController;

class TTimingCapDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTimingCapDlg(ToolsController& tools, QWidget* parent = nullptr);

    void TC_TotalTimeSet();
    void TC_SavePathSet();

    void TC_NumberEditChange(TTntLabeledEdit* edit);  // the four number edits
    void TC_UnitChange(int which);                    // 0 start, 1 interval, 2 record
    void TC_FileType_RGClick();
    void TC_JPG_Quility_RGClick();
    void TC_SaveScale_CBClick();
    void TC_Compression_BtnClick();
    void TC_FolderGenerateMode_RGClick();
    void TC_FolderName_LEChange();
    // Leaving the folder-name edit (or pressing Return in it): a refused name is
    // explained, an existing folder announced.
    void TC_FolderName_LEExit();
    void TC_SavePath_BtnClick();
    // false when the dialog must stay open after telling why: no folder name, a typed name
    // that is refused, or a folder that cannot be made.
    bool TC_Execute_BtnClick();

    TTntLabeledEdit *TC_StartTime_LE = nullptr, *TC_IntervalTime_LE = nullptr,
                    *TC_FilesNumber_LE = nullptr, *TC_RecordTime_LE = nullptr,
                    *TC_TotalTime_LE = nullptr, *TC_FolderName_LE = nullptr,
                    *TC_SavePath_LE = nullptr;
    TTntComboBox *TC_StartTimeUnit_CB = nullptr, *TC_IntervalTimeUnit_CB = nullptr,
                 *TC_RecordTimeUnit_CB = nullptr;
    ravo::tools::ui::RadioItems TC_FileType_RG, TC_JPG_Quility_RG, TC_FolderGenerateMode_RG;
    TTntCheckBox* TC_SaveScale_CB = nullptr;
    TTntButton *TC_Compression_Btn = nullptr, *TC_SavePath_Btn = nullptr, *TC_Execute_Btn = nullptr,
               *TC_Cancel_Btn = nullptr;

    // The schedule's settings as shown and edited here; the schedule runs on them once
    // Execute handed them to the controller.
    ravo::tools::TIMEING_CAPTURE_INFO Settings;

    // Cancel, Esc or the close button: the JPEG quality is taken back to what it was when
    // the dialog was shown, and the controls show the schedule's settings again.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    ToolsController& tools_;
    ravo::tools::ui::SaveFolderFields folder_;
    QString fallbackOf(TTntLabeledEdit* edit) const;
    void storeValues();
    bool editing_ = false;
    ravo::tools::TIMEING_CAPTURE_INFO settingsAtShow_;  // the settings when shown
    int qualityAtShow_ = 1;  // the program's JPEG quality when the dialog was shown
    QString toldName_;       // the name the last leaving of the field told about
};
