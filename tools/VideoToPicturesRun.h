// VideoToPicturesRun: the Video to Pictures tool's state and its conversion, owned by the
// tools' controller. It holds the tool's record (what the dialog shows and edits, and the
// values of a run) and a running conversion: its tick, the video being read, the pictures
// written, its progress and its end. The dialog checks what the user chose and starts the
// conversion with Start.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QThread;
class QTimer;
class ToolsController;
namespace ravo {
class Image24;
namespace media {
class MediaDetector;
}
}  // namespace ravo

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

class VideoToPicturesRun : public QObject {
    Q_OBJECT
public:
    explicit VideoToPicturesRun(ToolsController& tools);
    // Pictures being flushed are flushed before the program ends.
    ~VideoToPicturesRun() override;

    VIDEO2IMAGE_INFO Info;

    // Starts the conversion the record describes (its video, interval, type and folder,
    // checked by the dialog): steps run one after the other in ticks of TickTimer, each
    // tick for a bounded time, the window's events between two ticks.
    void Start();
    // One tick of the conversion (initialise, write one picture, or release); 1 when the
    // step ran, 0 when it failed.
    int Step();
    // The status window's Disable: the next tick releases, the pictures written stay.
    void Abort();
    // The tick stops ("V2I Thread Terminate" when it ran).
    void StopTicks();
    // Back to the start of a conversion (no video open, state 0), when none runs.
    void Reset();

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
    // Pictures of this run not written because their frame cannot be read (a clip cut
    // short in it): their names stay free, and the user is told them at the end.
    QStringList SkippedPictures;
    // The pictures written are being flushed to the disk off the UI thread; the conversion
    // ends when that is done.
    std::uint8_t Finishing = 0;
    QThread* FinishJob = nullptr;
    int TickPeriod = 100;
    QTimer* TickTimer = nullptr;  // the conversion's tick (steps for a bounded time)

private:
    ToolsController& tools_;
    // The end of the release step, once the pictures are on the disk.
    void finishRelease();
    // The step past the picture just written (or skipped): the next time, the progress.
    int nextPicture();
    void showStatus(const char* wordKey);
    // Writes one picture under its own name, or under the next free name when a file of
    // that name is there already: a conversion never replaces a picture. jpeg: the JPG
    // picture's bytes when they are made already (frame is then not used).
    bool writePicture(const std::string& folder, const std::string& name,
                      const ravo::Image24& frame, const std::vector<std::uint8_t>* jpeg,
                      std::string& written, std::string& why);
};
