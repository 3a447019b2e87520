// PicturesToVideoRun: the Pictures to Video tool's state and its conversion, owned by the
// tools' controller. It holds the tool's record (the settings the dialog handed over, and
// the values of a run), the conversion's tick, and a running conversion: its pictures, its
// video, its progress and its end. The dialog checks what the user chose and hands the
// conversion over through the controller.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

#include "core/Image24.h"
#include "tools/AviWriterHandle.h"

class QThread;
class QTimer;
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

// Loads one picture of a conversion (JPEG when jpg, else BMP); an unreadable one is
// logged and gives false.
bool loadConversionPicture(const QString& path, bool jpg, ravo::Image24& out);

class PicturesToVideoRun : public QObject {
    Q_OBJECT
public:
    explicit PicturesToVideoRun(ToolsController& tools);
    // A video being finished is finished, an open one closed, before the program ends.
    ~PicturesToVideoRun() override;

    IMAGE2VIDEO_INFO Info;

    // ---- The conversion's tick: one step per timeout ----
    QTimer* TickTimer = nullptr;
    int TickPeriod = 100;
    // The tick stops ("I2V Thread Terminate" when it ran).
    void StopTicks();

    // ---- A conversion ----
    // Creates the video file under Info.FileName in folder, or under the next free name
    // when that name is taken (also when it was taken a moment after it was looked at).
    AviWriterHandle* CreateVideo(const QString& folder);
    // Starts converting files (in writing order, JPEG pictures when jpg) into writer,
    // opened by CreateVideo and set up for its compression: the status window shows this
    // run's progress from its start.
    void Start(const QStringList& files, bool jpg, AviWriterHandle* writer);
    // One tick of the conversion: one picture into the video, or the video's end.
    int Step();
    // The status window's Disable: the next tick closes the video with the frames so far.
    void Abort();
    // Closes a video not started (a compressor that refused the pictures); false when it
    // failed, and then the user is told why.
    bool CloseVideo();

    QStringList JobFiles;  // the pictures of the running conversion, in writing order
    QStringList Skipped;   // those that could not be read: no frame of the video
    std::int32_t Processed = 0;
    AviWriterHandle* Writer = nullptr;
    std::uint8_t LastFrame = 0;
    std::uint8_t Aborted = 0;
    // The video is being finished (its encoder drained, its index and headers written, the
    // file flushed) off the UI thread; the conversion ends when that is done.
    std::uint8_t Finishing = 0;
    QThread* FinishJob = nullptr;
    QString PercentText;

    // Tells which pictures could not be read; none read: that no video was made.
    void TellSkippedPictures(const QStringList& skipped, int framesWritten);

private:
    ToolsController& tools_;
    bool jobJpg_ = true;
    void onTick();
    void showStatus(const char* wordKey, int done, int count);
    bool closeOutcome(bool failedBefore, const QString& path, int result, const std::string& why);
    void finishConversion(bool closed);
};
