// Window TVid2ImgDlg (object Vid2ImgDlg), created once at start and living until the program ends.
// Video to pictures: one picture every given number of frames, seconds or minutes of an
// AVI video, written as BMP or JPEG into a folder of the list tab of that type. The
// conversion runs after the dialog closed, one picture per tick of a timer on the UI
// thread (TickPeriod ms between steps).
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

namespace ravo {
class Image24;
namespace media {
class MediaDetector;
}
}  // namespace ravo
class ToolsController;

struct VIDEO2IMAGE_INFO {
    std::uint8_t Running = 0;
    double StreamLength = 0;
    double FrameRate = 0;
    std::int32_t TotalFrames = 0;
    std::uint16_t LengthSeconds = 0, LengthMinutes = 0, LengthHours = 0;
    std::int32_t FolderMode = 0;
    std::int32_t FileType = 0;  // 0 BMP, 1 JPG
    std::int32_t TotalFiles = 0;
    double IntervalSeconds = 0;
    std::int32_t IntervalUnit = 0;  // 0 frames, 1 seconds, 2 minutes
    QString VideoPath, VideoName, VideoFileName;
    std::string SourceFolder, SaveFolder;  // UTF-8
    std::uint8_t FirstStep = 0;
    std::uint8_t NewFilesReady = 0;
    std::uint16_t FailCount = 0;
};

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

    VIDEO2IMAGE_INFO Info;
    std::unique_ptr<ravo::media::MediaDetector> MediaDetector;
    int FrameWidth = 0, FrameHeight = 0;
    std::int32_t CurrentFile = 0;
    double CurrentTime = 0;
    QString PercentText;
    std::uint8_t StepState = 0;
    std::uint8_t Aborted = 0;
    // JPG pictures are made from the clip's own JPEG frames, re-encoded at the quality
    // without a decode (cleared for the rest of a conversion when a frame cannot be).
    bool ReencodeFrames = false;
    std::uint8_t Failed = 0;  // the conversion ended on an error, not by the user's stop
    // The pictures written are being flushed to the disk off the UI thread; the conversion
    // ends when that is done.
    std::uint8_t Finishing = 0;
    QThread* FinishJob = nullptr;
    int TickPeriod = 100;
    QTimer* TickTimer = nullptr;  // the conversion's tick (one step per timeout)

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
    void setVideoControls(bool enabled);
    // The end of the release step, once the pictures are on the disk.
    void finishRelease();
    void showStatus(const char* wordKey);
    // Writes one picture under its own name, or under the next free name when a file of
    // that name is there already: a conversion never replaces a picture. jpeg: the JPG
    // picture's bytes when they are made already (frame is then not used).
    bool writePicture(const std::string& folder, const std::string& name,
                      const ravo::Image24& frame, const std::vector<std::uint8_t>* jpeg,
                      std::string& written, std::string& why);
    bool editing_ = false;
    int qualityAtShow_ = 1;  // the program's JPEG quality when the dialog was shown
    bool keepOpen_ = false;  // the last Execute told the user why it did not start
    QString toldName_;       // the folder name the last leaving of the field told about
};

extern TVid2ImgDlg* Vid2ImgDlg;
