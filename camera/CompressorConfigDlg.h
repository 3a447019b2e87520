// TCompressorConfigDlg: the recording compressor's configuration dialog, built from
// the encoder's own properties (switches, numbers, lists, texts). OK first tries the
// changed values on a test picture of the recording's size: a value the encoder
// refuses is named to the user and put back, and the dialog stays open; accepted
// values are kept for every later recording through that encoder. Defaults puts every
// value back to the encoder's own; Cancel keeps the old ones.
//
// The try runs on a thread of its own (a large picture through a slow encoder takes a
// good part of a second, a refused setting several tries): meanwhile the dialog and the
// live picture behind it go on, a note says what is being done, and the dialog's
// controls are disabled and it cannot be closed, so nothing is applied half-way.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/media/Compressors.h"

class QDialogButtonBox;
class QLabel;
class QPushButton;
class QThread;

class TCompressorConfigDlg : public QDialog {
    Q_OBJECT
public:
    // width x height: the picture size the recording will give the encoder (0 x 0: the
    // values are kept without a test).
    TCompressorConfigDlg(const QString& element, QWidget* parent = nullptr, int width = 0,
                         int height = 0);
    ~TCompressorConfigDlg() override;

    // Shows the dialog modally (recorded only, under the scripted answers) and applies
    // the values on OK. Returns whether OK was chosen.
    bool run();
    // Stores the values the user changed for the encoder.
    void apply();
    int propertyCount() const { return int(readers_.size()); }
    // True while OK's try of the values runs.
    bool isChecking() const { return check_ != nullptr; }
    QPushButton* DefaultsBtn = nullptr;

public slots:
    // OK: the changed values are tried; accepted only when the encoder takes them.
    void accept() override;
    // Cancel, Esc and the close button: ignored while the values are being tried.
    void reject() override;

signals:
    // OK's try of the values has ended and its verdict is applied.
    void checkFinished();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The remembered settings with the dialog's changes laid over them.
    ravo::media::EncoderSettings changedSettings() const;
    void restoreDefaults();
    void setChecking(bool checking);
    // What the try found: a refused setting is named and put back, else the values are kept.
    void takeVerdict(const ravo::media::EncoderCheck& check);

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
    QWidget* contents_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    QLabel* checkingNote_ = nullptr;
    QThread* check_ = nullptr;  // OK's try of the values, while it runs
};
