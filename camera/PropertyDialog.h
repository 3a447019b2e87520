// TVideoSourceDlg: the device's own property dialog. One row per picture or camera
// control the device offers (slider, switch or list), with an "Auto" switch where the
// control has an automatic mode. A change is sent to the device at once and the row
// then shows what the device accepted. When the camera goes away while the dialog is
// open, every control is disabled and a note says why.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "platform/media/MediaTypes.h"

class QWidget;

class TVideoSourceDlg : public QDialog {
    Q_OBJECT
public:
    TVideoSourceDlg(const QString& devicePath, QWidget* parent = nullptr);

    // Shows the dialog modally (recorded only, under the scripted answers).
    void run();
    // Sets one control as the user would and shows the value read back.
    bool setValue(std::uint32_t key, int value);
    bool setAuto(std::uint32_t key, bool automatic);
    int controlCount() const { return int(rows_.size()); }
    // The camera left: its controls are disabled and the note is shown.
    void cameraGone();
    bool isCameraGone() const { return gone_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Row {
        ravo::media::ControlInfo info;
        QWidget* editor = nullptr;
        class QCheckBox* autoBox = nullptr;
        class QLabel* valueLabel = nullptr;
    };
    void refresh();
    void show(Row& row);
    Row* rowFor(std::uint32_t key);

    QString devicePath_;
    std::vector<Row> rows_;
    class QLabel* goneNote_ = nullptr;
    bool gone_ = false;
};
