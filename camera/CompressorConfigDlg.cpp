#include "camera/CompressorConfigDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

#include "app/LanguageFile.h"
#include "camera/DialogSeam.h"
#include "platform/media/Compressors.h"
#include "platform/vcl/FitTexts.h"

using ravo::media::EncoderProperty;

TCompressorConfigDlg::TCompressorConfigDlg(const QString& element, QWidget* parent)
    : QDialog(parent), element_(element) {
    setObjectName(QStringLiteral("CompressorConfigDlg"));
    setWindowTitle(ravo::lang::text("CompressorSettings_Dlg", element));
    // Encoders have from a few to some dozens of settings: they scroll, the buttons stay.
    auto* layout = new QVBoxLayout(this);
    QWidget* contents = ravo::vcl::addScrollArea(layout, this);
    auto* form = new QFormLayout(contents);
    for (const EncoderProperty& p : ravo::media::encoderProperties(element)) {
        QWidget* editor = nullptr;
        std::function<QVariant()> read;
        switch (p.type) {
            case EncoderProperty::Type::Bool: {
                auto* box = new QCheckBox(contents);
                box->setChecked(p.value.toBool());
                read = [box] { return QVariant(box->isChecked()); };
                editor = box;
                break;
            }
            case EncoderProperty::Type::Int: {
                auto* spin = new QSpinBox(contents);
                const qlonglong lo = p.minimum.toLongLong(), hi = p.maximum.toLongLong();
                spin->setRange(int(std::max<qlonglong>(lo, std::numeric_limits<int>::min())),
                               int(std::min<qlonglong>(hi, std::numeric_limits<int>::max())));
                spin->setValue(p.value.toInt());
                read = [spin] { return QVariant(spin->value()); };
                editor = spin;
                break;
            }
            case EncoderProperty::Type::Double: {
                auto* spin = new QDoubleSpinBox(contents);
                spin->setDecimals(3);
                spin->setRange(p.minimum.toDouble(), p.maximum.toDouble());
                spin->setValue(p.value.toDouble());
                read = [spin] { return QVariant(spin->value()); };
                editor = spin;
                break;
            }
            case EncoderProperty::Type::Enum: {
                auto* combo = new QComboBox(contents);
                for (int i = 0; i < p.enumNames.size() && i < p.enumValues.size(); ++i)
                    combo->addItem(p.enumNames[i], p.enumValues[i]);
                combo->setCurrentIndex(combo->findData(p.value.toInt()));
                read = [combo] { return combo->currentData(); };
                editor = combo;
                break;
            }
            case EncoderProperty::Type::String: {
                auto* edit = new QLineEdit(p.value.toString(), contents);
                read = [edit] { return QVariant(edit->text()); };
                editor = edit;
                break;
            }
        }
        editor->setToolTip(p.blurb);
        // Settings the language files name are shown in the language in use; the others
        // keep the encoder's own short name.
        const QString own = p.nick.isEmpty() ? p.name : p.nick;
        form->addRow(ravo::lang::textOr(QStringLiteral("EncoderSetting_") + p.name, own), editor);
        readers_.push_back({p.name, read(), std::move(read)});
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TCompressorConfigDlg::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    ravo::vcl::capToScreen(this);
}

void TCompressorConfigDlg::apply() {
    for (const Reader& r : readers_) {
        const QVariant value = r.read();
        if (value != r.shown) ravo::media::setEncoderProperty(element_, r.name, value);
    }
}

bool TCompressorConfigDlg::run() {
    std::optional<QString> answer;
    bool ok = false;
    if (ravo::camera::scriptedDialog(*this, answer))
        ok = answer.has_value();
    else
        ok = exec() == QDialog::Accepted;
    if (ok) apply();
    return ok;
}
