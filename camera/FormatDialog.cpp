/*
 * Shows the camera's formats in one combo box and the chosen format's frame rates in a second,
 * with each rate stored as a QPoint of numerator and denominator. The constructor fills the
 * formats, wires a format change to fillRates, selects the format matching the current mode along
 * with its first rate, and disables OK when there are no formats. selectedFormat copies the chosen
 * format with only the chosen rate. run either takes a scripted format description or runs exec().
 */
#include "camera/FormatDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "camera/DialogSeam.h"
#include "common/LanguageFile.h"

using ravo::media::VideoFormat;

TVideoFormatDlg::TVideoFormatDlg(std::vector<VideoFormat> formats, const VideoFormat& current,
                                 QWidget* parent)
    : QDialog(parent), formats_(std::move(formats)) {
    setObjectName(QStringLiteral("VideoFormatDlg"));
    setWindowTitle(ravo::lang::text("VideoFormat->Caption"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    formatBox_ = new QComboBox(this);
    formatBox_->setObjectName(QStringLiteral("FormatBox"));
    rateBox_ = new QComboBox(this);
    rateBox_->setObjectName(QStringLiteral("RateBox"));
    form->addRow(ravo::lang::text("VideoFormat_Format"), formatBox_);
    form->addRow(ravo::lang::text("VideoFormat_FrameRate"), rateBox_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    for (const VideoFormat& f : formats_) formatBox_->addItem(f.describe());
    // The connection comes before the selection below, so picking the current format refills the
    // rate box. fillRates is still called afterwards for when index 0, set by the first addItem,
    // stays and no change signal fires.
    connect(formatBox_, &QComboBox::currentIndexChanged, this, [this] { fillRates(); });
    // The last format whose mode matches wins; when none matches, the first added stays selected.
    for (int i = 0; i < int(formats_.size()); ++i)
        if (formats_[i].sameMode(current)) formatBox_->setCurrentIndex(i);
    fillRates();
    if (!current.rates.empty()) {
        const VideoFormat::Rate r = current.rates.front();
        const int at = rateBox_->findData(QPoint(r.num, r.den));
        if (at >= 0) rateBox_->setCurrentIndex(at);
    }
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!formats_.empty());
}

void TVideoFormatDlg::fillRates() {
    rateBox_->clear();
    const int i = formatBox_->currentIndex();
    if (i < 0 || i >= int(formats_.size())) return;
    for (const VideoFormat::Rate& r : formats_[i].rates) {
        // For example, a rate of 30/1 reads "30 fps" and 30000/1001 reads "30000/1001 fps".
        const QString text = r.den == 1 ? QStringLiteral("%1 fps").arg(r.num)
                                        : QStringLiteral("%1/%2 fps").arg(r.num).arg(r.den);
        rateBox_->addItem(text, QPoint(r.num, r.den));
    }
    rateBox_->setEnabled(rateBox_->count() > 0);
}

bool TVideoFormatDlg::selectFormat(const QString& description) {
    const int at = formatBox_->findText(description.trimmed());
    if (at < 0) return false;
    formatBox_->setCurrentIndex(at);
    return true;
}

VideoFormat TVideoFormatDlg::selectedFormat() const {
    const int i = formatBox_->currentIndex();
    if (i < 0 || i >= int(formats_.size())) return {};
    VideoFormat f = formats_[i];
    f.rates.clear();
    const QVariant rate = rateBox_->currentData();
    if (rate.isValid()) f.rates.push_back({rate.toPoint().x(), rate.toPoint().y()});
    return f;
}

bool TVideoFormatDlg::run() {
    std::optional<QString> answer;
    // With no answer, or a text matching no listed format, this returns false.
    if (ravo::camera::scriptedDialog(*this, answer)) return answer && selectFormat(*answer);
    move(parentWidget() ? parentWidget()->mapToGlobal(QPoint(30, 30)) : QPoint(30, 30));
    return exec() == QDialog::Accepted && formatBox_->currentIndex() >= 0;
}
