// TCompressorConfigDlg: the recording compressor's configuration dialog, built from
// the encoder's own properties (switches, numbers, lists, texts). OK keeps the
// values for every later recording through that encoder; Cancel keeps the old ones.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class TCompressorConfigDlg : public QDialog {
    Q_OBJECT
public:
    TCompressorConfigDlg(const QString& element, QWidget* parent = nullptr);

    // Shows the dialog modally (recorded only, under the scripted answers) and applies
    // the values on OK. Returns whether OK was chosen.
    bool run();
    // Stores the values the user changed for the encoder.
    void apply();
    int propertyCount() const { return int(readers_.size()); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString element_;
    // Per property: its name, the value shown at the start and the editor's reader.
    struct Reader {
        QString name;
        QVariant shown;
        std::function<QVariant()> read;
    };
    std::vector<Reader> readers_;
};
