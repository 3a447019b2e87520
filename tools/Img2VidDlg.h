// Window TImg2VidDlg (object Img2VidDlg), created once at start and living until the program ends.
// Pictures to video: BMP or JPEG pictures of one folder joined into an AVI at 1 to 30
// frames per second, uncompressed or through one of the recording compressors the user
// chooses. The dialog chooses the pictures, plays them as a preview on its own tick and
// hands its copy of the tool's settings and the conversion to the tools' controller, which
// owns the tool's record and the conversion (PicturesToVideoRun): the conversion runs after
// the dialog closed, one frame per tick of the controller's timer on the UI thread.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QTimer>
#include <cstdint>
#include <string>

#include "platform/vcl/Components.h"
#include "tools/PicturesToVideoRun.h"
#include "tools/ToolWidgets.h"

class ToolsController;

class TImg2VidDlg : public QDialog {
    Q_OBJECT
public:
    explicit TImg2VidDlg(ToolsController& tools, QWidget* parent = nullptr);
    ~TImg2VidDlg() override;

    void I2V_ResetState();
    void I2V_SelectFirst();
    void I2V_PreviewStop();
    void I2V_ShowPreviewFrame();
    void I2V_Preview_BtnClick();
    void I2V_Pause_BtnClick();
    void I2V_Stop_BtnClick() { I2V_PreviewStop(); }
    void I2V_Repeat_BtnClick();
    void I2V_Direction_RGClick();
    void SelFileList_LBClick();
    void OrgFileList_LBClick();
    void I2V_FindFiles(const std::string& folder, int type);
    void I2V_FrameRateSet();
    void I2V_CountUpdate();
    void I2V_ButtonStateSet();
    void I2V_ListRefresh();
    bool I2V_LoadFrameBitmap(const QString& path, ravo::Image24& out);
    void I2V_FileNameSet();
    // One step of the preview: the next picture, or its end.
    int I2V_TimerStep();
    // The preview's tick stops ("I2V Thread Terminate" when it ran).
    void I2V_ThreadTerminate();

    void I2V_SelectAll_BitBtnClick();
    void I2V_UnselectAll_BitBtnClick();
    void I2V_Select_BitBtnClick();
    void I2V_Unselect_BitBtnClick();
    void I2V_OpenFolder_BitBtnClick();
    void I2V_SaveFolder_BitBtnClick();
    void I2V_FileType_RGClick();
    void I2V_FileGenerateMode_RGClick();
    void I2V_FileName_LEChange();
    // false when nothing was started: the dialog then closes as cancelled, or stays open
    // after telling why (no picture selected).
    bool I2V_Execute_BtnClick();
    // Sets the picture folder (the folder picker's result; tests call it directly).
    void I2V_SetSourceFolder(const QString& folder);

    // The settings shown and edited here: the pictures' folder, the frame rate, the
    // direction, the video's name and folder. Execute hands them to the controller to
    // run; closing the dialog otherwise keeps them as the tool's record while no
    // conversion runs.
    IMAGE2VIDEO_INFO Settings;
    // The preview's tick (one picture per timeout), the dialog's own.
    QTimer* const PreviewTimer;
    std::uint8_t PreviewState = 2;  // 0 playing, 1 paused, 2 stopped

    TTntBitBtn *I2V_OpenFolder_BitBtn = nullptr, *I2V_Reflash_BitBtn = nullptr,
               *I2V_Select_BitBtn = nullptr, *I2V_SelectAll_BitBtn = nullptr,
               *I2V_Unselect_BitBtn = nullptr, *I2V_UnselectAll_BitBtn = nullptr,
               *I2V_SaveFolder_BitBtn = nullptr;
    TTntLabeledEdit *I2V_OpenPath_LE = nullptr, *I2V_TotalFiles_LE = nullptr,
                    *I2V_SelectNum_LE = nullptr, *I2V_UnselectNum_LE = nullptr,
                    *I2V_FrameRate_LE = nullptr, *I2V_FileName_LE = nullptr,
                    *I2V_SavePath_LE = nullptr;
    QListWidget *OrgFileList_LB = nullptr, *SelFileList_LB = nullptr;
    ravo::tools::ui::RadioItems I2V_FileType_RG, I2V_Direction_RG, I2V_Compression_RG,
        I2V_FileGenerateMode_RG;
    TTntTrackBar* I2V_FrameRate_TB = nullptr;
    TPanel* I2V_Preview_Panel = nullptr;
    TImage* I2V_Preview_Image = nullptr;
    TTntSpeedButton *I2V_Preview_Btn = nullptr, *I2V_Pause_Btn = nullptr, *I2V_Stop_Btn = nullptr,
                    *I2V_Repeat_Btn = nullptr;
    TTntButton *I2V_Execute_Btn = nullptr, *I2V_Cancel_Btn = nullptr;

    // Cancel, Esc or the close button: a playing preview stops.
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    ToolsController& tools_;
    bool running() const;  // a conversion of the tool runs
    // The preview's next tick: the frame period less the last step's own duration.
    void armPreview();
    double lastPreviewStep_ = 0;  // ms
    void moveItems(QListWidget* from, QListWidget* to, bool all);
    // The compression of the video: the user's choice among the recording compressors
    // (false when the choice was cancelled).
    bool chooseCompression(AviCompressOptions& options);
    void showPicture(const QString& path);
    bool editing_ = false;
    bool keepOpen_ = false;  // the last Execute told the user why it did not start
};
