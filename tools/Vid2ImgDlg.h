// Window TVid2ImgDlg (object Vid2ImgDlg), created once at start and living until the program ends.
// Video to pictures: one picture every given number of frames, seconds or minutes of an
// AVI video, written as BMP or JPEG into a folder of the list tab of that type. The
// dialog shows and edits the tool's record and starts the conversion, which belongs to the
// tools' controller (VideoToPicturesRun) and runs after the dialog closed, one picture per
// tick of a timer on the UI thread.
#pragma once

#include <QDialog>
#include <QTimer>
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
    int V2I_ConvertStep();
    void V2I_ThreadTerminate();
    void V2I_Abort();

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

    // The tool's record and its conversion's tick, owned by the tools' controller with the
    // conversion: the dialog shows and edits them.
    VIDEO2IMAGE_INFO& Info;
    QTimer* const TickTimer;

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

protected:
    void showEvent(QShowEvent* e) override;

private:
    ToolsController& tools_;
    ravo::tools::ui::SaveFolderFields folder_;
    VideoToPicturesRun& run_;
    void setVideoControls(bool enabled);
    bool editing_ = false;
    int qualityAtShow_ = 1;  // the program's JPEG quality when the dialog was shown
    bool keepOpen_ = false;  // the last Execute told the user why it did not start
    QString toldName_;       // the folder name the last leaving of the field told about
};
