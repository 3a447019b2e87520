/*
 * Defines the one ProgramState instance and a reset that sets each of its values back to the start
 * value its ProgramState member declares. It also defines the fixed capture-tool texts, which are
 * indexed by CaptureFileType.
 */
#include "common/core/Globalvar.h"

ProgramState Globals;

// Gives every value its start value, whatever its owner.
struct GlobalsReset {
    static void run() {
        // The lambda runs inside GlobalsReset, which every Owned names as a friend, so it can
        // reach the private assignment that all other non-owner code is denied.
        auto reset = [](auto& field, auto value) { field = value; };
        reset(Globals.CameraConnected, false);
        reset(Globals.DevicePresent, false);
        reset(Globals.VideoRecording, false);
        reset(Globals.VideoPlaying, false);
        reset(Globals.WideVideo, false);
        reset(Globals.CrossCompareOverlay, false);
        reset(Globals.CompareReferenceReady, false);
        // StillTriggerPending is a plain atomic with no owner guarding it, so it is stored
        // directly rather than through the reset lambda.
        Globals.StillTriggerPending = false;
        reset(Globals.AutoSaveEnabled, false);
        reset(Globals.JpegQuality, 90);
        reset(Globals.JpegQualityIndex, 1);
        reset(Globals.ActiveListTab, 1);
        reset(Globals.ImageEditMode, false);
        reset(Globals.ImageProcessMode, false);
        reset(Globals.UndoStepCount, 0);
        reset(Globals.UndoAvailable, false);
        reset(Globals.RedoAvailable, false);
        reset(Globals.MagnificationCaption, std::string());
        reset(Globals.TimingCapStillRunning, false);
        reset(Globals.TimingCapVideoRunning, false);
        reset(Globals.TimingCapWorkRunning, false);
        reset(Globals.Vid2ImgRunning, false);
        reset(Globals.Img2VidRunning, false);
        reset(Globals.Vid2ImgNewFiles, false);
        reset(Globals.Img2VidNewFiles, false);
        reset(Globals.QZ32Enabled, false);
        reset(Globals.QZ33Enabled, false);
        reset(Globals.QZ32RemoteMode, false);
        reset(Globals.AppClosing, false);
        reset(Globals.HotKeyLatch, false);
        reset(Globals.LanguageChanged, std::uint8_t{0});
    }
};

void resetGlobals() {
    GlobalsReset::run();
}

// Each array is indexed by CaptureFileType; Vid2ImgFolderPrefix has entries only for CaptureBmp
// and CaptureJpg.
const std::array<const char*, 3> CaptureFileTypeName = {"BMP", "JPG", "AVI"};
const std::array<const char*, 3> TimingCapFolderPrefix = {"TCbmp", "TCjpg", "TCavi"};
const std::array<const char*, 2> Vid2ImgFolderPrefix = {"V2Ibmp", "V2Ijpg"};
const char* const Img2VidFolderPrefix = "I2Vvid";
