// TCompressorConfigDlg: the recording compressor's configuration dialog, built from
// the encoder's own properties (switches, numbers, lists, texts). OK first tries the
// changed values on a test picture of the recording's size: a value the encoder
// refuses is named to the user and put back, and the dialog stays open; accepted
// values are kept for every later recording through that encoder. Defaults puts every
// value back to the encoder's own; Cancel keeps the old ones.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "platform/media/Compressors.h"

class QPushButton;

class TCompressorConfigDlg : public QDialog {
    Q_OBJECT
public:
    // width x height: the picture size the recording will give the encoder (0 x 0: the
    // values are kept without a test).
    TCompressorConfigDlg(const QString& element, QWidget* parent = nullptr, int width = 0,
                         int height = 0);

    // Shows the dialog modally (recorded only, under the scripted answers) and applies
    // the values on OK. Returns whether OK was chosen.
    bool run();
    // Stores the values the user changed for the encoder.
    void apply();
    int propertyCount() const { return int(readers_.size()); }
    QPushButton* DefaultsBtn = nullptr;

public slots:
    // OK: the changed values are tried; accepted only when the encoder takes them.
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The remembered settings with the dialog's changes laid over them.
    ravo::media::EncoderSettings changedSettings() const;
    void restoreDefaults();

    QString element_;
    int width_ = 0, height_ = 0;
    // Per property: its name, the value shown at the start, its default, the label shown,
    // and the editor's reader and writer.
    struct Reader {
        QString name;
        QVariant shown;
        QVariant defaultValue;
        QString label;
        std::function<QVariant()> read;
        std::function<void(const QVariant&)> write;
    };
    std::vector<Reader> readers_;
};
