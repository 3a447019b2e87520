// Measuring seams for tests that run the measuring without the main window: every call
// is counted or kept, and the answers are set by the test.
#pragma once

#include <QFont>
#include <QImage>
#include <QStringList>

#include "measure/MeasureSeams.h"

// A test double that stands in for all six measuring seam interfaces at once. Each call either
// records what it was given in a public field (log lines, counters, the caption, the mode index,
// saved stills, deleted paths) or answers from a field the test sets beforehand (parent,
// modeIndex, stillModified, saveAnswer, listPath). Camera search and connection, and opening JPEG
// or BMP files, always report failure, and the remaining calls do nothing. A test sets the answer
// fields, hands all() to the code under test, and then reads the recording fields.
struct FakeMeasureSeams : MeasureWindowSeams,
                          MeasureCameraSeams,
                          MeasureHeadSeams,
                          MeasureStillSeams,
                          MeasureStillEditorSeam,
                          MeasureListsSeams {
    QWidget* parent = nullptr;
    QStringList log;
    // Each counter goes up by one on its matching call and starts at zero, so a test can assert
    // exact call counts.
    int lensBarPlaced = 0, connectClicks = 0, undoRingRestarts = 0, overlayCleared = 0;
    QString magnificationCaption;
    // Starts at 2. changeModeIndex returns whatever setChangeModeIndex last stored, and
    // changeModeReset leaves it untouched.
    int modeIndex = 2;
    bool drawBarShown = false;
    // Together these decide mayReplaceStill. An unmodified still may always be replaced, and a
    // modified one only when saveAnswer is true. Both save calls also return saveAnswer.
    bool stillModified = false, saveAnswer = true;
    QStringList deletedPictures;
    std::vector<QImage> savedStills;
    QString listPath;

    // Every seam answered by this one fake, as the controller takes them.
    MeasureSeams all() { return measureSeamsOf(*this); }

    // ---- the window ----
    QWidget* dialogParent() override { return parent; }
    QFont windowFont() override { return QFont(); }
    std::uint8_t fontCharset() override { return 0; }
    void appendLog(const QString& line) override { log << line; }
    void clearLog() override { log.clear(); }
    void trimProcessMemory() override {}
    void showMagnificationCaption(const QString& caption) override {
        magnificationCaption = caption;
    }
    void toggleDisplaySize() override {}
    void showDrawRulerBar(bool on) override { drawBarShown = on; }
    // ---- the camera ----
    void changeModeReset(int) override {}
    int changeModeIndex() override { return modeIndex; }
    void setChangeModeIndex(int index) override { modeIndex = index; }
    void ClearCrossCompareOverlay() override { ++overlayCleared; }
    void captureImageCom() override {}
    bool searchDevicesFor(TVideoCameraDS&) override { return false; }
    bool connectView(TVideoCameraDS&) override { return false; }
    void calibrationViewClosed() override {}
    void initialGuid() override {}
    QString cameraDevicePath() override { return {}; }
    void connectClick() override { ++connectClicks; }
    // ---- the head ----
    void lensBarAvoid(const std::vector<QRect>&) override {}
    void placeLensPositionBar() override { ++lensBarPlaced; }
    // ---- the still ----
    bool mayReplaceStill() override { return !stillModified || saveAnswer; }
    // The picture is kept even when saveAnswer is false, so savedStills counts every attempt, not
    // only the successful ones.
    bool saveStill(const QImage& picture) override {
        savedStills.push_back(picture);
        return saveAnswer;
    }
    bool saveStillAside(const QImage& picture) override {
        savedStills.push_back(picture);
        return saveAnswer;
    }
    void showInStillView(const QImage&) override {}
    bool openJpgFile(const QString&) override { return false; }
    bool openBmpFile(const QString&) override { return false; }
    void showTempImageInViewer() override {}
    // ---- the still editor ----
    void stillReplaced() override { ++undoRingRestarts; }
    // ---- the picture lists ----
    void showListTab(int) override {}
    QString currentListPath() override { return listPath; }
    // Appends rather than replaces, so deletions from several calls accumulate and duplicates are
    // kept.
    void picturesDeleted(const QStringList& paths) override { deletedPictures += paths; }
};
