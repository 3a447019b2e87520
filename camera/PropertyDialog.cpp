/*
 * Builds one row per control that ravo::media::deviceControls reports for the device path,
 * choosing a slider, check box, list or push button by control type and adding an Auto check box
 * where the control has an automatic mode. Each editor's signal carries the control's key to
 * setValue or setAuto, which write to the device and then call refresh. refresh rereads every
 * control and repaints the matching rows through show, with signals blocked so that repainting
 * writes nothing back. cameraGone latches gone_ and disables every editor; from then on setValue
 * and setAuto return false without touching the device, and show keeps the editors disabled.
 */
#include "camera/PropertyDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "camera/DialogSeam.h"
#include "common/LanguageFile.h"
#include "platform/media/Devices.h"
#include "platform/vcl/FitTexts.h"

using ravo::media::ControlId;
using ravo::media::ControlInfo;

namespace {
// The picture and camera controls every camera shares are named in the language in
// use; a control of the driver's own keeps the driver's name.
QString controlName(const ControlInfo& c) {
    // Searched linearly by id; a control whose id is not listed keeps c.name unchanged.
    static const std::pair<ControlId, const char*> keys[] = {
        {ControlId::Brightness, "VideoSource_Brightness"},
        {ControlId::Contrast, "VideoSource_Contrast"},
        {ControlId::Saturation, "VideoSource_Saturation"},
        {ControlId::Hue, "VideoSource_Hue"},
        {ControlId::Gamma, "VideoSource_Gamma"},
        {ControlId::Sharpness, "VideoSource_Sharpness"},
        {ControlId::Gain, "VideoSource_Gain"},
        {ControlId::WhiteBalance, "VideoSource_WhiteBalance"},
        {ControlId::BacklightCompensation, "VideoSource_BacklightCompensation"},
        {ControlId::PowerLineFrequency, "VideoSource_PowerLineFrequency"},
        {ControlId::Exposure, "VideoSource_Exposure"},
        {ControlId::Focus, "VideoSource_Focus"},
        {ControlId::Zoom, "VideoSource_Zoom"},
    };
    for (const auto& [id, key] : keys)
        if (c.id == id) return ravo::lang::textOr(QString::fromLatin1(key), c.name);
    return c.name;
}

// The drivers' common menu words ("Disabled", "Auto"); frequencies and the like stay.
QString menuItemName(const QString& item) {
    // The match is exact and case-sensitive, so "auto" or "AUTO" stay as the driver gives them.
    if (item == QLatin1String("Disabled"))
        return ravo::lang::textOr(QStringLiteral("VideoSource_Disabled"), item);
    if (item == QLatin1String("Auto"))
        return ravo::lang::textOr(QStringLiteral("VideoSource_Auto"), item);
    return item;
}
}  // namespace

TVideoSourceDlg::TVideoSourceDlg(const QString& devicePath, QWidget* parent)
    : QDialog(parent), devicePath_(devicePath) {
    setObjectName(QStringLiteral("VideoSourceDlg"));
    setWindowTitle(ravo::lang::text("VideoSource->Caption"));
    // A camera with many controls scrolls; the button stays.
    auto* layout = new QVBoxLayout(this);
    // Created hidden; only cameraGone shows it.
    goneNote_ = new QLabel(ravo::lang::textOr(QStringLiteral("VideoSource_CameraGone"),
                                              QStringLiteral("The camera was disconnected. "
                                                             "Its settings cannot be changed.")),
                           this);
    goneNote_->setObjectName(QStringLiteral("CameraGoneNote"));
    goneNote_->setWordWrap(true);
    goneNote_->hide();
    layout->addWidget(goneNote_);
    QWidget* contents = ravo::vcl::addScrollArea(layout, this);
    auto* grid = new QGridLayout(contents);

    int line = 0;
    // Controls are read once here to build the rows; refresh only updates rows whose key already
    // exists, so a control reported later gets no row.
    for (const ControlInfo& c : ravo::media::deviceControls(devicePath_)) {
        Row row;
        row.info = c;
        // The lambdas capture the key rather than the Row, because rows_ holds copies in a vector
        // that may reallocate; setValue and setAuto find the row by key.
        const std::uint32_t key = c.key;
        grid->addWidget(new QLabel(controlName(c), contents), line, 0);
        switch (c.type) {
            case ControlInfo::Type::Integer: {
                auto* slider = new QSlider(Qt::Horizontal, contents);
                slider->setRange(c.minimum, c.maximum);
                slider->setSingleStep(std::max(1, c.step));
                slider->setMinimumWidth(200);
                connect(slider, &QSlider::valueChanged, this,
                        [this, key](int v) { setValue(key, v); });
                row.editor = slider;
                row.valueLabel = new QLabel(contents);
                row.valueLabel->setMinimumWidth(48);
                grid->addWidget(row.valueLabel, line, 2);
                break;
            }
            case ControlInfo::Type::Boolean: {
                auto* box = new QCheckBox(contents);
                connect(box, &QCheckBox::toggled, this,
                        [this, key](bool on) { setValue(key, on ? 1 : 0); });
                row.editor = box;
                break;
            }
            case ControlInfo::Type::Menu: {
                auto* combo = new QComboBox(contents);
                // One entry per value that has non-empty text, with the value itself as item data.
                // Example: minimum 0, maximum 2 and items {"Disabled", "", "60 Hz"} give two
                // entries, with data 0 and 2.
                for (int v = c.minimum; v <= c.maximum; ++v) {
                    const int i = v - c.minimum;
                    const QString text = i < c.menuItems.size() ? c.menuItems[i] : QString();
                    if (!text.isEmpty()) combo->addItem(menuItemName(text), v);
                }
                // activated fires only on a user's choice, so setCurrentIndex in show sends
                // nothing to the device.
                connect(combo, &QComboBox::activated, this,
                        [this, key, combo](int i) { setValue(key, combo->itemData(i).toInt()); });
                row.editor = combo;
                break;
            }
            case ControlInfo::Type::Button: {
                auto* button = new QPushButton(controlName(c), contents);
                // A press sends 1; show finds no matching editor type for a button and only sets
                // whether it is enabled.
                connect(button, &QPushButton::clicked, this, [this, key] { setValue(key, 1); });
                row.editor = button;
                break;
            }
        }
        grid->addWidget(row.editor, line, 1);
        if (c.hasAuto) {
            row.autoBox = new QCheckBox(ravo::lang::text("VideoSource_Auto"), contents);
            connect(row.autoBox, &QCheckBox::toggled, this,
                    [this, key](bool on) { setAuto(key, on); });
            grid->addWidget(row.autoBox, line, 3);
        }
        rows_.push_back(row);
        ++line;
    }
    if (rows_.empty())
        grid->addWidget(new QLabel(ravo::lang::text("VideoSource_NoSettings"), contents), 0, 0);
    // Initial values are filled in once all rows exist.
    for (Row& r : rows_) show(r);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Returns nullptr for a key that had no row when the dialog was built.
TVideoSourceDlg::Row* TVideoSourceDlg::rowFor(std::uint32_t key) {
    for (Row& r : rows_)
        if (r.info.key == key) return &r;
    return nullptr;
}

void TVideoSourceDlg::show(Row& row) {
    const ControlInfo& c = row.info;
    // Programmatic updates must not send the values back to the device.
    const QSignalBlocker blockEditor(row.editor);
    if (auto* slider = qobject_cast<QSlider*>(row.editor))
        slider->setValue(c.value);
    else if (auto* combo = qobject_cast<QComboBox*>(row.editor))
        combo->setCurrentIndex(combo->findData(c.value));
    else if (auto* box = qobject_cast<QCheckBox*>(row.editor))
        box->setChecked(c.value != 0);
    if (row.valueLabel) row.valueLabel->setText(QString::number(c.value));
    // An editor is greyed while the camera is gone, while the control is read-only, or while its
    // automatic mode is on.
    row.editor->setEnabled(!gone_ && !c.readOnly && !(c.hasAuto && c.automatic));
    if (row.autoBox) {
        const QSignalBlocker blockAuto(row.autoBox);
        row.autoBox->setChecked(c.automatic);
    }
}

// Every row is reread, not only the one changed, so the whole dialog shows the device's current
// state.
void TVideoSourceDlg::refresh() {
    for (const ControlInfo& c : ravo::media::deviceControls(devicePath_)) {
        if (Row* r = rowFor(c.key)) {
            r->info = c;
            show(*r);
        }
    }
}

void TVideoSourceDlg::cameraGone() {
    // Repeated calls do nothing.
    if (gone_) return;
    gone_ = true;
    for (Row& r : rows_) {
        r.editor->setEnabled(false);
        if (r.autoBox) r.autoBox->setEnabled(false);
    }
    goneNote_->show();
}

bool TVideoSourceDlg::setValue(std::uint32_t key, int value) {
    if (gone_) return false;
    const bool ok = ravo::media::setControlValue(devicePath_, key, value);
    // Refreshes even after a failed write, so the editor goes back to the value the device holds;
    // the returned value is the write's own result.
    refresh();
    return ok;
}

bool TVideoSourceDlg::setAuto(std::uint32_t key, bool automatic) {
    Row* r = rowFor(key);
    if (!r || gone_) return false;
    // Unlike setValue this passes the control's id, found through its row; an unknown key returns
    // false.
    const bool ok = ravo::media::setControlAuto(devicePath_, r->info.id, automatic);
    refresh();
    return ok;
}

void TVideoSourceDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Runs after the base handler, once the dialog has its size.
    ravo::vcl::capToScreen(this);
}

void TVideoSourceDlg::run() {
    std::optional<QString> answer;
    // When scriptedDialog returns true the dialog is never shown, and answer is not used.
    if (ravo::camera::scriptedDialog(*this, answer)) return;
    // Places the dialog 30 pixels right of and below the parent's top-left corner, or at screen
    // point (30, 30) without a parent.
    move(parentWidget() ? parentWidget()->mapToGlobal(QPoint(30, 30)) : QPoint(30, 30));
    exec();
}
