/*
 * Builds and tears down the camera controller and writes three program-wide camera values into
 * Globals for other subsystems; the destructor joins the compressor check thread before freeing
 * it.
 */
#include "camera/CameraController.h"

#include <QThread>

#include "common/core/Globalvar.h"

CameraController::CameraController(const CameraCollaborators& seams, QObject* parent)
    : QObject(parent), seams_(seams) {
    setObjectName(QStringLiteral("CameraController"));
}

CameraController::~CameraController() {
    if (compressorCheck_) {
        // Waiting first matters because deleting a QThread that is still running aborts the
        // program.
        compressorCheck_->wait();
        delete compressorCheck_;
    }
}

// ---- Program-wide values ----

void CameraController::ClearCrossCompareOverlay() {
    Globals.CrossCompareOverlay = false;
}

void CameraController::NoteWideVideo(bool wide) {
    Globals.WideVideo = wide;
}

void CameraController::ForgetCompareReference() {
    Globals.CompareReferenceReady = false;
}
