// The calls the measuring makes into the other parts of the program, one interface for each
// part it works with: the window, the camera, the head, the still, the still editor and the
// picture lists. The window's side answers each with an adapter of its own; a test
// answers them with a fake.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QWidget;
class TVideoCameraDS;

// The main window: the parent and font of the measuring's dialogs, the hidden log list,
// the menu and the display size, the draw-ruler bar.
struct MeasureWindowSeams {
    virtual ~MeasureWindowSeams() = default;
    virtual QWidget* dialogParent() = 0;
    virtual QFont windowFont() = 0;
    virtual std::uint8_t fontCharset() = 0;
    virtual void appendLog(const QString& line) = 0;
    virtual void clearLog() = 0;
    virtual void trimProcessMemory() = 0;
    virtual void showMagnificationCaption(const QString& caption) = 0;
    virtual void toggleDisplaySize() = 0;
    // The draw-ruler bar alone among the mode bars (on), or hidden (off).
    virtual void showDrawRulerBar(bool on) = 0;
};

// The camera: its mode bar, its overlays, the capture of a shown picture, and the
// calibration window's use of the camera.
struct MeasureCameraSeams {
    virtual ~MeasureCameraSeams() = default;
    // Tidies the mode being left for the mode chosen next (see ChangeModeTB_ChangeReset).
    virtual void changeModeReset(int nextIndex) = 0;
    virtual int changeModeIndex() = 0;
    virtual void setChangeModeIndex(int index) = 0;
    virtual void ClearCrossCompareOverlay() = 0;
    // The picture shown in the still view takes the still's place as a capture does.
    virtual void captureImageCom() = 0;
    // The calibration window's view searched and connected by the camera's controller,
    // which notes what it found; the window's close ends its connection.
    virtual bool searchDevicesFor(TVideoCameraDS& view) = 0;
    virtual bool connectView(TVideoCameraDS& view) = 0;
    virtual void calibrationViewClosed() = 0;
    virtual void initialGuid() = 0;
    virtual QString cameraDevicePath() = 0;
    virtual void connectClick() = 0;
};

// The head: its lens position bar keeps clear of the ruler's texts, or is placed again.
struct MeasureHeadSeams {
    virtual ~MeasureHeadSeams() = default;
    virtual void lensBarAvoid(const std::vector<QRect>& texts) = 0;
    virtual void placeLensPositionBar() = 0;
};

// The still: replacing it, saving a picture as it or beside it, opening a picture file as it.
struct MeasureStillSeams {
    virtual ~MeasureStillSeams() = default;
    // Before another picture replaces the still: an open text box is burnt in, a modified
    // still is offered for saving. False when the user chose to save and nothing was
    // written: the still must stay.
    virtual bool mayReplaceStill() = 0;
    virtual bool saveStill(const QImage& picture) = 0;
    // The picture written as a file of its own: the still keeps its file and its changes.
    virtual bool saveStillAside(const QImage& picture) = 0;
    // The picture in the still view, fitted to the panel as a capture is.
    virtual void showInStillView(const QImage& picture) = 0;
    virtual bool openJpgFile(const QString& path) = 0;
    virtual bool openBmpFile(const QString& path) = 0;
    virtual void showTempImageInViewer() = 0;
};

// The still editor.
struct MeasureStillEditorSeam {
    virtual ~MeasureStillEditorSeam() = default;
    // The still shows a new picture (written already): the undo ring, the tools and the
    // filters start from it, no filter result waits on it.
    virtual void stillReplaced() = 0;
};

// The picture lists.
struct MeasureListsSeams {
    virtual ~MeasureListsSeams() = default;
    virtual void showListTab(int tab) = 0;
    virtual QString currentListPath() = 0;
    // Pictures beside tables were deleted from the measurement window: a still showing one
    // of them is cleared, and the picture lists follow.
    virtual void picturesDeleted(const QStringList& paths) = 0;
};

// Every seam the measuring is given, one for each part it works with.
struct MeasureSeams {
    MeasureWindowSeams& window;
    MeasureCameraSeams& camera;
    MeasureHeadSeams& head;
    MeasureStillSeams& still;
    MeasureStillEditorSeam& editor;
    MeasureListsSeams& lists;
};

// The seams of one object that serves every part (the window's adapter, a test's fake).
template <class AllSeams>
MeasureSeams measureSeamsOf(AllSeams& all) {
    return {all, all, all, all, all, all};
}
