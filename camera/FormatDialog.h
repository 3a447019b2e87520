// TVideoFormatDlg: the capture format dialog of the camera view. It lists the
// formats the camera offers (pixel format and size, then the frame rate of that size)
// with the running format selected.
#pragma once

#include <QDialog>
#include <vector>

#include "platform/media/MediaTypes.h"

class QComboBox;
class QLabel;

class TVideoFormatDlg : public QDialog {
    Q_OBJECT
public:
    TVideoFormatDlg(std::vector<ravo::media::VideoFormat> formats,
                    const ravo::media::VideoFormat& current, QWidget* parent = nullptr);

    // Shows the dialog modally; true when a format was chosen with OK. Under the scripted
    // answers the next text names the format ("MJPG 1600x1200"); no text cancels.
    bool run();
    // The chosen format with the chosen frame rate as its only rate.
    ravo::media::VideoFormat selectedFormat() const;
    bool selectFormat(const QString& description);

private:
    void fillRates();

    std::vector<ravo::media::VideoFormat> formats_;
    QComboBox* formatBox_ = nullptr;
    QComboBox* rateBox_ = nullptr;
};
