// Window TImg2VidDlg (object Img2VidDlg), created once at start and living until the program ends.
// Pictures to video: BMP or JPEG pictures of one folder joined into an AVI at 1 to 30
// frames per second, uncompressed or through one of the recording compressors the user
// chooses. The conversion runs after the dialog closed, one frame per tick of a timer on
// the UI thread.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QTimer>
#include <cstdint>
#include <string>

#include "platform/vcl/Components.h"
#include "tools/AviWriterHandle.h"
#include "tools/ToolWidgets.h"

class ToolsController;

struct IMAGE2VIDEO_INFO {
    std::uint8_t Running = 0;
    std::uint8_t Repeat = 0;
    std::int32_t Direction = 0;  // 0 FRW, 1 REV
    std::int32_t FramePeriod = 0;
    QString FileName;
    std::string SourceFolder, SaveFolder;  // UTF-8
    std::uint8_t NewFilesReady = 0;
    std::int32_t FramesWritten = 0;
    std::int32_t CurrentIndex = 0;
};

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
    int I2V_TimerStep();
    void I2V_ThreadTerminate();
    void I2V_Abort();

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

    IMAGE2VIDEO_INFO Info;
    // The pictures of the running conversion, in the order of the selected list at
    // Execute: the job reads only these, so the dialog's lists may change under it.
    QStringList JobFiles;
    // Pictures of the running conversion that could not be read: no frame of the video.
    QStringList Skipped;
    std::int32_t Processed = 0;  // pictures of JobFiles handled so far (written or skipped)
    AviWriterHandle* I2VWriter = nullptr;
    std::uint8_t PreviewState = 2;  // 0 playing, 1 paused, 2 stopped
    std::uint8_t ConvertMode = 0;   // 0 the ticks drive the preview, 1 the conversion
    std::uint8_t TimingMode = 1;    // 0 compensated (preview), 1 fixed (conversion)
    double LastStepDuration = 0;    // ms, for the compensated preview timing
    std::uint8_t LastFrame = 0;
    std::uint8_t Aborted = 0;
    // The video is being finished (its encoder drained, its index and headers written, the
    // file flushed) off the UI thread; the conversion ends when that is done.
    std::uint8_t Finishing = 0;
    QThread* FinishJob = nullptr;
    QString PercentText;
    int TickPeriod = 100;
    QTimer* TickTimer = nullptr;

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

protected:
    void showEvent(QShowEvent* e) override;

private:
    ToolsController& tools_;
    void showStatus(const char* wordKey, int done, int count);
    void moveItems(QListWidget* from, QListWidget* to, bool all);
    // Finishes the video; false when it failed (the user was told why).
    bool closeVideo();
    // What a finished video came to: false when it failed, and then the user is told why.
    bool closeOutcome(bool failedBefore, const QString& path, int result, const std::string& why);
    // The end of a conversion, once its video is finished: status, values, messages.
    void finishConversion(bool closed);
    // The compression of the video: the user's choice among the recording compressors
    // (false when the choice was cancelled).
    bool chooseCompression(AviCompressOptions& options);
    // Creates the video file under Info.FileName in folder, or under the next free name
    // when that name is taken (also when it was taken a moment after it was looked at).
    AviWriterHandle* createVideo(const QString& folder);
    void tellSkippedPictures();
    void armTick();
    void showPicture(const QString& path);
    bool editing_ = false;
    bool keepOpen_ = false;  // the last Execute told the user why it did not start
};

extern TImg2VidDlg* Img2VidDlg;
