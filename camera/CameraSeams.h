// The calls the camera makes into the window and the other subsystems, one interface per
// collaborator they serve. The window (which wires everything) answers them all; the camera
// controller holds one reference to each, gathered in CameraCollaborators.
#pragma once

#include <QPoint>
#include <QString>

#include "core/BlockAverage.h"
#include "core/Image24.h"
#include "core/JpegFile.h"

class QImage;
class QWidget;
class TTntBitBtn;

// The main window: dialogs' owner, glyphs, tool bar places, the window's own settings.
struct CameraWindowSeams {
    virtual ~CameraWindowSeams() = default;
    virtual QWidget* dialogParent() = 0;  // owner of the file and colour dialogs
    virtual void closeWindow() = 0;
    virtual void trimProcessMemory() = 0;
    virtual void setButtonGlyph(TTntBitBtn* button, const char* file) = 0;
    // The connection's busy flag, which the list timer also clears when it sticks.
    virtual bool connectBusy() = 0;
    virtual void setConnectBusy(bool busy) = 0;
    virtual QPoint modeBarPlace() = 0;
    virtual QPoint devCtrlBarPlace() = 0;
    // Window size "By Resolution" follows a capture size that changed.
    virtual void followCaptureSizeIfChosen() = 0;
    // Outside the Normal display size the image viewer window shows a capture.
    virtual void showCaptureOutsideNormalSize() = 0;
    virtual void saveSettings() = 0;  // the settings file (the counters)
};

// The still: its one question before a capture takes its place, and its saves.
struct CameraStillSeams {
    virtual ~CameraStillSeams() = default;
    virtual bool saveStill() = 0;  // the still as shown
    // Before a capture the user starts takes the still's place: the still's one question
    // (an edited still offered for saving); false: the still stays, nothing is captured.
    virtual bool mayReplaceStillByCapture() = 0;
    // The still holds edits a capture taking its place would lose.
    virtual bool stillEditedForCapture() = 0;
    // A grabbed picture (or the pixmap's picture shown) written as a file of its own,
    // the still left as it is; with the scale burnt in when the schedule says so.
    virtual bool saveCaptureAside(ravo::Image24 picture, const QImage& shown,
                                  const ravo::EncodedJpeg* jpeg,
                                  const ravo::ReducedPicture* thumbnailBase) = 0;
    // A grabbed picture with its JPEG and its copy reduced for the list's thumbnail, taken
    // over (it becomes the filters' source).
    virtual bool saveStill(ravo::Image24 picture, const ravo::EncodedJpeg* jpeg,
                           const ravo::ReducedPicture* thumbnailBase) = 0;
    // The still as shown, grabbed with its JPEG and its thumbnail's reduced copy.
    virtual bool saveShownStill(const ravo::EncodedJpeg* jpeg,
                                const ravo::ReducedPicture* thumbnailBase) = 0;
    // The still shows a capture that no file holds: not saved.
    virtual void stillInNoFile() = 0;
};

// The still lists: their tabs, their files' numbers and date marks.
struct CameraListSeams {
    virtual ~CameraListSeams() = default;
    // The control pipe's Delete All: the pop-up item of a list tab, as the user presses it.
    virtual void deleteAllOfListTab(int tab) { (void)tab; }
    virtual QString photoNumber(int kind) = 0;
    virtual void markVideoSaved(const QString& path) = 0;  // the AVI list's date mark
    virtual void showList(int tab) = 0;                    // the tab chosen and rebuilt
    virtual void refreshList(int tab) = 0;  // rebuilt when it is the tab shown, else nothing
};

// The still editor: a new still starts its undo ring and filters afresh.
struct CameraEditorSeams {
    virtual ~CameraEditorSeams() = default;
    virtual void restartUndoRing() = 0;
    virtual void resetFilterButtons() = 0;
};

// The tools: a timed capture's run.
struct CameraToolsSeams {
    virtual ~CameraToolsSeams() = default;
    virtual bool tellTimedCaptureFailure() = 0;
};

// The measurement: its layers over the camera view, the draw mode and the scale.
struct CameraMeasureSeams {
    virtual ~CameraMeasureSeams() = default;
    // The camera's picture with the ruler and the figures burnt in, taking the still's place.
    virtual bool saveStillWithScale() = 0;
    // The same written as a file of its own, the still left as it is.
    virtual bool saveStillWithScaleAside() = 0;
    virtual void measureCameraConnected() = 0;
    virtual void measureCameraDisconnected() = 0;
    virtual void reloadScalesAfterIdentify() = 0;  // unless a calibration reconnects
    virtual void drawModeReapply() = 0;            // the draw mode stays down after a connect
    virtual void endOverlap() = 0;                 // overlap mode ends with the connection
    // A locked or loaded frame is released (else the live picture resumes) before a
    // format change.
    virtual void releaseFrameForFormatChange() = 0;
    // The draw mode is left for the mode nextIndex.
    virtual void leaveDrawMode(int nextIndex) = 0;
    virtual void disableFigureDrawing() = 0;
};

// The calibration window: while it is at work the camera connected is its own view's.
struct CameraCalibrationSeams {
    virtual ~CameraCalibrationSeams() = default;
    virtual bool calibrating() = 0;
    virtual QString calibrationDevicePath() = 0;
    virtual void closeCalibrationIfStillCalibrating() = 0;
};

// The motorised head on the camera's bridge.
struct CameraHeadSeams {
    virtual ~CameraHeadSeams() = default;
    virtual void stopHeadPoll() = 0;
    virtual void headRemoteClick() = 0;
    virtual void headResetInterface() = 0;
    virtual void headIdentifyQZ31() = 0;
    virtual void headAfterConnect() = 0;
    virtual void headHandBack() = 0;
    virtual void setHeadKind(bool qz32, bool qz33) = 0;
};

// Who answers each group of the camera's calls. The references must outlive the camera
// controller that holds them.
struct CameraCollaborators {
    CameraWindowSeams& window;
    CameraStillSeams& still;
    CameraListSeams& lists;
    CameraEditorSeams& editor;
    CameraToolsSeams& tools;
    CameraMeasureSeams& measure;
    CameraCalibrationSeams& calibration;
    CameraHeadSeams& head;
};
