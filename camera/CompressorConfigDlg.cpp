/*
 * Builds one editor per encoder property and keeps a Reader for each, holding the value first
 * shown, the default, the label and closures that read and write the editor. OK lays the settings
 * that now differ from those first shown over the remembered ones and hands them to a worker
 * thread. The thread tries them on a picture of the given size. While the thread runs, setChecking
 * disables the form and buttons, and both reject and a second accept are ignored. When it
 * finishes, takeVerdict either resets the refused settings and keeps the dialog open, or applies
 * the changes and closes it. run drives the same path from a scripted answer, waiting in a local
 * event loop for checkFinished.
 */
#include "camera/CompressorConfigDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>
#include <limits>

#include "camera/DialogSeam.h"
#include "common/LanguageFile.h"
#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "platform/media/Compressors.h"
#include "platform/vcl/FitTexts.h"

using ravo::media::EncoderProperty;

TCompressorConfigDlg::TCompressorConfigDlg(const QString& element, QWidget* parent, int width,
                                           int height)
    : QDialog(parent), element_(element), width_(width), height_(height) {
    setObjectName(QStringLiteral("CompressorConfigDlg"));
    setWindowTitle(ravo::lang::text("CompressorSettings_Dlg", element));
    // Encoders have from a few to some dozens of settings: they scroll, the buttons stay.
    auto* layout = new QVBoxLayout(this);
    QWidget* contents = ravo::vcl::addScrollArea(layout, this);
    contents_ = contents;
    auto* form = new QFormLayout(contents);
    for (const EncoderProperty& p : ravo::media::encoderProperties(element)) {
        QWidget* editor = nullptr;
        std::function<QVariant()> read;
        std::function<void(const QVariant&)> write;
        switch (p.type) {
            case EncoderProperty::Type::Bool: {
                auto* box = new QCheckBox(contents);
                box->setChecked(p.value.toBool());
                read = [box] { return QVariant(box->isChecked()); };
                write = [box](const QVariant& v) { box->setChecked(v.toBool()); };
                editor = box;
                break;
            }
            case EncoderProperty::Type::Int: {
                auto* spin = new QSpinBox(contents);
                const qlonglong lo = p.minimum.toLongLong(), hi = p.maximum.toLongLong();
                // The encoder's 64-bit bounds are clamped to the spin box's int range; for
                // example, a maximum of 4294967296 becomes 2147483647.
                spin->setRange(int(std::max<qlonglong>(lo, std::numeric_limits<int>::min())),
                               int(std::min<qlonglong>(hi, std::numeric_limits<int>::max())));
                spin->setValue(p.value.toInt());
                read = [spin] { return QVariant(spin->value()); };
                write = [spin](const QVariant& v) { spin->setValue(v.toInt()); };
                editor = spin;
                break;
            }
            case EncoderProperty::Type::Double: {
                auto* spin = new QDoubleSpinBox(contents);
                spin->setDecimals(3);
                spin->setRange(p.minimum.toDouble(), p.maximum.toDouble());
                spin->setValue(p.value.toDouble());
                read = [spin] { return QVariant(spin->value()); };
                write = [spin](const QVariant& v) { spin->setValue(v.toDouble()); };
                editor = spin;
                break;
            }
            case EncoderProperty::Type::Enum: {
                auto* combo = new QComboBox(contents);
                for (int i = 0; i < p.enumNames.size() && i < p.enumValues.size(); ++i)
                    combo->addItem(p.enumNames[i], p.enumValues[i]);
                // findData gives -1 when the current value is not among the listed values, which
                // leaves the combo with no item selected.
                combo->setCurrentIndex(combo->findData(p.value.toInt()));
                read = [combo] { return combo->currentData(); };
                write = [combo](const QVariant& v) {
                    combo->setCurrentIndex(combo->findData(v.toInt()));
                };
                editor = combo;
                break;
            }
            case EncoderProperty::Type::String: {
                auto* edit = new QLineEdit(p.value.toString(), contents);
                read = [edit] { return QVariant(edit->text()); };
                write = [edit](const QVariant& v) { edit->setText(v.toString()); };
                editor = edit;
                break;
            }
        }
        editor->setObjectName(p.name);
        editor->setToolTip(p.blurb);
        // Settings the language files name are shown in the language in use; the others
        // keep the encoder's own label for them.
        const QString own = ravo::media::propertyLabel(p);
        // For example, a property named bitrate is looked up under the key EncoderSetting_bitrate.
        const QString label = ravo::lang::textOr(QStringLiteral("EncoderSetting_") + p.name, own);
        form->addRow(label, editor);
        // shown is read back from the editor rather than taken from p.value, so a value the editor
        // clamped or could not select counts as the start, and only later edits differ from it.
        readers_.push_back(
            {p.name, read(), p.defaultValue, label, std::move(read), std::move(write)});
    }
    checkingNote_ = new QLabel(
        ravo::lang::languageText("CompressorTrying_Dlg",
                                 "Trying the settings on a picture of the camera's size..."),
        this);
    checkingNote_->setObjectName(QStringLiteral("CheckingNote"));
    checkingNote_->setWordWrap(true);
    checkingNote_->hide();
    layout->addWidget(checkingNote_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_ = buttons;
    DefaultsBtn = buttons->addButton(
        ravo::lang::textOr(QStringLiteral("CompressorDefaults_Btn"), QStringLiteral("Defaults")),
        QDialogButtonBox::ResetRole);
    DefaultsBtn->setObjectName(QStringLiteral("DefaultsBtn"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TCompressorConfigDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(DefaultsBtn, &QPushButton::clicked, this, [this] { restoreDefaults(); });
}

void TCompressorConfigDlg::restoreDefaults() {
    for (const Reader& r : readers_) r.write(r.defaultValue);
}

ravo::media::EncoderSettings TCompressorConfigDlg::changedSettings() const {
    // Starts from the settings encoderSettings gives for this element and overwrites only the
    // names whose editor now differs from its starting value, so untouched properties keep their
    // remembered values.
    ravo::media::EncoderSettings settings = ravo::media::encoderSettings(element_);
    for (const Reader& r : readers_) {
        const QVariant value = r.read();
        if (value != r.shown) settings[r.name] = value;
    }
    return settings;
}

TCompressorConfigDlg::~TCompressorConfigDlg() {
    // The try holds copies of what it needs; only the thread itself is waited for.
    if (check_) {
        // Waiting before the delete keeps the QThread object from being destroyed while its
        // function still runs.
        check_->wait();
        delete check_;
    }
}

void TCompressorConfigDlg::accept() {
    if (check_) return;  // a second OK while the first is being tried
    // The worker gets these by value, so it reads no member of the dialog while the GUI thread
    // goes on.
    const QString element = element_;
    const int width = width_, height = height_;
    const ravo::media::EncoderSettings settings = changedSettings();
    // Both the worker and the finished handler hold this shared_ptr, so the verdict outlives
    // whichever of them ends first.
    auto verdict = std::make_shared<ravo::media::EncoderCheck>();
    check_ = QThread::create([element, width, height, settings, verdict] {
        *verdict = ravo::media::checkEncoder(element, width, height, settings);
    });
    // With this as the context, the handler runs on the dialog's thread. It clears check_ before
    // takeVerdict, so after a refused setting OK can start a new try.
    connect(check_, &QThread::finished, this, [this, verdict] {
        check_->wait();
        delete check_;
        check_ = nullptr;
        setChecking(false);
        takeVerdict(*verdict);
        emit checkFinished();
    });
    // apply reads the editors again later, so disabling them now keeps the applied values the same
    // as the ones tried.
    setChecking(true);
    check_->start();
}

void TCompressorConfigDlg::reject() {
    // Returning without closing keeps the dialog alive, along with the finished handler that
    // refers to it, while the try runs.
    if (check_) return;
    QDialog::reject();
}

void TCompressorConfigDlg::setChecking(bool checking) {
    contents_->setEnabled(!checking);
    buttons_->setEnabled(!checking);
    checkingNote_->setVisible(checking);
}

void TCompressorConfigDlg::takeVerdict(const ravo::media::EncoderCheck& check) {
    using Verdict = ravo::media::EncoderCheck::Verdict;
    // A size the encoder refuses whatever its settings is reported at Record; only a
    // refused setting keeps the dialog open.
    if (check.verdict == Verdict::RefusesSetting) {
        QStringList labels;
        for (const Reader& r : readers_) {
            // Only the properties the check names are listed and reset; when none of them match,
            // the message uses the check's own label instead.
            if (!check.properties.contains(r.name)) continue;
            labels << r.label;
            r.write(r.defaultValue);  // the refused value is not kept
        }
        QString name = element_;
        // The last compressor whose element matches gives the shown name; when none matches, the
        // element string itself is shown.
        for (const ravo::media::CompressorInfo& c : ravo::media::allCompressors())
            if (c.element == element_) name = c.friendlyName;
        TMessageBoxDlg::ShowMessageDlg(
            ravo::lang::languageText("CompressorRefusesSetting_MsgBox",
                                     "The compressor %1 refused its setting \"%2\" = %3:")
                    .arg(name, labels.isEmpty() ? check.label : labels.join(QStringLiteral(", ")),
                         check.valueText) +
                QLatin1Char('\n') + check.reason + QLatin1Char('\n') +
                ravo::lang::languageText("CompressorSettingReset_MsgBox",
                                         "The setting is back at the encoder's default."),
            ravo::lang::messageText("AttentionTitle_MsgBox"), MsgBoxOK, MsgIconAttention);
        return;
    }
    apply();
    QDialog::accept();
}

void TCompressorConfigDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    ravo::vcl::capToScreen(this);
}

void TCompressorConfigDlg::apply() {
    for (const Reader& r : readers_) {
        const QVariant value = r.read();
        // Only values that differ from what the editor first showed are written, one
        // setEncoderProperty call each; for example, ten properties with one changed make one
        // call.
        if (value != r.shown) ravo::media::setEncoderProperty(element_, r.name, value);
    }
}

bool TCompressorConfigDlg::run() {
    std::optional<QString> answer;
    if (!ravo::camera::scriptedDialog(*this, answer)) return exec() == QDialog::Accepted;
    if (!answer) return false;
    // Answered by the script, the dialog waits for its try the way its own exec() would.
    QEventLoop wait;
    connect(this, &TCompressorConfigDlg::checkFinished, &wait, &QEventLoop::quit);
    accept();
    // The finished handler is queued to this thread, so it cannot run before exec() starts the
    // loop, and checkFinished then ends the loop.
    if (check_) wait.exec();
    // A refused setting never reaches QDialog::accept, so result keeps its earlier value, which is
    // Rejected for a fresh dialog.
    return result() == QDialog::Accepted;
}
