// Program-wide state values shared by the subsystems.
//
// The subsystems coordinate through these values: a mode switch changes them,
// and the main window's idle update derives the enabled, visible and pressed
// state of its controls from them. This record is the one reference for their
// names, types and start values; resetGlobals() gives the start values.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

// Owners of the program-wide values: each value is written by one controller (or by
// the window) and read by all.
class TMainForm;
class CameraController;
class StillsController;
class StillEditor;
class MeasureController;
class ToolsController;
class HeadController;
struct GlobalsReset;  // resetGlobals()

// A value that only Owner writes; everyone reads it as a const T.
template <class Owner, class T>
class Owned {
public:
    Owned() = default;
    explicit Owned(T v) : value_(std::move(v)) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }

private:
    friend Owner;
    friend struct GlobalsReset;
    Owned& operator=(T v) {
        value_ = std::move(v);
        return *this;
    }
    Owned& operator+=(const T& v) {
        value_ += v;
        return *this;
    }
    Owned& operator-=(const T& v) {
        value_ -= v;
        return *this;
    }
    T& mut() { return value_; }
    T value_{};
};

struct ProgramState {
    // ---- camera: connection, preview, recording, player, overlay ----
    Owned<CameraController, bool> CameraConnected{false};
    Owned<CameraController, bool> DevicePresent{false};
    Owned<CameraController, bool> VideoRecording{false};
    Owned<CameraController, bool> VideoPlaying{false};
    Owned<CameraController, bool> WideVideo{false};
    Owned<CameraController, bool> CrossCompareOverlay{false};
    Owned<CameraController, bool> CompareReferenceReady{false};
    // Raised by the streaming thread when the camera's still button was pressed.
    std::atomic<bool> StillTriggerPending{false};

    // ---- stills: the still's file, JPEG quality, list tabs ----
    Owned<StillsController, bool> AutoSaveEnabled{false};
    Owned<StillsController, std::int32_t> JpegQuality{90};
    Owned<StillsController, std::int32_t> JpegQualityIndex{1};
    Owned<StillsController, std::int32_t> ActiveListTab{1};

    // ---- still editor: edit and filter modes, the undo ring ----
    Owned<StillEditor, bool> ImageEditMode{false};
    Owned<StillEditor, bool> ImageProcessMode{false};
    Owned<StillEditor, std::int32_t> UndoStepCount{0};

    // ---- measurement: figure history, magnification ----
    Owned<MeasureController, bool> UndoAvailable{false};
    Owned<MeasureController, bool> RedoAvailable{false};
    Owned<MeasureController, std::string> MagnificationCaption;

    // ---- tools: running state and new-files flags of the capture tools; the list
    // tabs do not change tabs while a tool runs and rebuild the active tab when a
    // conversion has written files ----
    Owned<ToolsController, bool> TimingCapStillRunning{false};
    Owned<ToolsController, bool> TimingCapVideoRunning{false};
    Owned<ToolsController, bool> TimingCapWorkRunning{false};
    Owned<ToolsController, bool> Vid2ImgRunning{false};
    Owned<ToolsController, bool> Img2VidRunning{false};
    Owned<ToolsController, bool> Vid2ImgNewFiles{false};
    Owned<ToolsController, bool> Img2VidNewFiles{false};

    // ---- head: the camera head found at connect and its remote mode ----
    Owned<HeadController, bool> QZ32Enabled{false};
    Owned<HeadController, bool> QZ33Enabled{false};
    Owned<HeadController, bool> QZ32RemoteMode{false};

    // ---- the window: closing, hot-key latch, language change ----
    Owned<TMainForm, bool> AppClosing{false};
    Owned<TMainForm, bool> HotKeyLatch{false};
    Owned<TMainForm, std::uint8_t> LanguageChanged{0};
};

extern ProgramState Globals;

// Gives every value its start value (program start, and between tests).
void resetGlobals();

// Capture file types: the list-tab index and the file-type choice of the tools.
enum CaptureFileType : int { CaptureBmp = 0, CaptureJpg = 1, CaptureAvi = 2 };

// Fixed texts of the capture tools, indexed by CaptureFileType.
extern const std::array<const char*, 3> CaptureFileTypeName;    // "BMP", "JPG", "AVI"
extern const std::array<const char*, 3> TimingCapFolderPrefix;  // "TCbmp", "TCjpg", "TCavi"
extern const std::array<const char*, 2> Vid2ImgFolderPrefix;    // "V2Ibmp", "V2Ijpg"
extern const char* const Img2VidFolderPrefix;                   // "I2Vvid"
