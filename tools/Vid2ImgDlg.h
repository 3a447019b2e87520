// Window TVid2ImgDlg (object Vid2ImgDlg), created once at start and living until the program ends.
// Video to pictures: one picture every given number of frames, seconds or minutes of an
// AVI video, written as BMP or JPEG into a folder of the list tab of that type. The
// dialog edits its own copy of the tool's settings and hands them to the tools'
// controller, which owns the tool's record and the conversion (VideoToPicturesRun): the
// conversion runs after the dialog closed, one picture per tick of the controller's timer
// on the UI thread.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/Components.h"
#include "tools/ToolFolders.h"
#include "tools/ToolWidgets.h"
#include "tools/VideoToPicturesRun.h"

class ToolsController;

class TVid2ImgDlg : public QDialog {
    Q_OBJECT
public:
    explicit TVid2ImgDlg(ToolsController& tools, QWidget* parent = nullptr);
    ~TVid2ImgDlg() override;

    void V2I_ResetState();
    bool V2I_ReadVideoInfo(const QString& path, VIDEO2IMAGE_INFO& info);
    void V2I_IntervalSet();
    void V2I_SavePathSet();

    // Chooses the video (the open dialog's result; tests call it directly).
    void V2I_OpenVideo(const QString& path);
    void V2I_Open_BtnClick();
    void V2I_IntervalTime_LEChange();
    void V2I_FileType_RGClick();
    void V2I_JPG_Quility_RGClick();
    void V2I_FolderGenerateMode_RGClick();
    void V2I_FolderName_LEChange();
    // Leaving the folder-name edit: a refused name is explained, an existing folder
    // announced.
    void V2I_FolderName_LEExit();
    void V2I_SavePath_BtnClick();
    // false when nothing was started: the dialog then closes as cancelled, or stays open
    // after telling why (a refused folder name, a video that gives no pictures).
    bool V2I_Execute_BtnClick();

    // The settings shown and edited here: the video, the interval, the type and the
    // folder. Execute hands them to the controller to run; closing the dialog otherwise
    // keeps them as the tool's record while no conversion runs.
    VIDEO2IMAGE_INFO Settings;

    TTntButton* V2I_Open_Btn = nullptr;
    TTntLabeledEdit *V2I_OpenPath_LE = nullptr, *V2I_FileName_LE = nullptr,
                    *V2I_TotalFrame_LE = nullptr, *V2I_TotalTime_LE = nullptr,
                    *V2I_IntervalTime_LE = nullptr, *V2I_TotalFiles_LE = nullptr,
                    *V2I_FolderName_LE = nullptr, *V2I_SavePath_LE = nullptr;
    TTntComboBox* V2I_IntervalTimeUnit_CB = nullptr;
    ravo::tools::ui::RadioItems V2I_FileType_RG, V2I_JPG_Quility_RG, V2I_FolderGenerateMode_RG;
    TTntButton *V2I_SavePath_Btn = nullptr, *V2I_Execute_Btn = nullptr, *V2I_Cancel_Btn = nullptr;

    // Cancel, Esc or the close button: the JPEG quality chosen here is taken back.
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    ToolsController& tools_;
    ravo::tools::ui::SaveFolderFields folder_;
    void setVideoControls(bool enabled);
    bool running() const;  // a conversion of the tool runs
    bool editing_ = false;
    int qualityAtShow_ = 1;  // the program's JPEG quality when the dialog was shown
    bool keepOpen_ = false;  // the last Execute told the user why it did not start
    QString toldName_;       // the folder name the last leaving of the field told about
};
