// TCompressorFilterDlg (object CompressorFilterDlg): the choice of the recording
// compressor, created once at start and living until the program ends. It lists
// "No Compressor" and the installed compressors the exclusion list lets through, each
// showing starting at the compressor in use. OK stores the entry shown in
// SelectedCompressorIndex (0 none, n the (n-1)-th compressor), which the caller hands
// to the camera view; Cancel changes nothing. The choice lasts as long as the program
// runs and is not saved; the dialog is its one writer.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "common/core/Globalvar.h"
#include "platform/vcl/Components.h"

class TCompressorFilterDlg;

// The dialog's last confirmed choice, in the camera view's compressor coding.
extern Owned<TCompressorFilterDlg, std::int32_t> SelectedCompressorIndex;

class TCompressorFilterDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCompressorFilterDlg(QWidget* parent = nullptr);

    void FormCreate();
    void FormShow();
    void FillCompressorList();
    void ComboBox1Change();
    void OKBtnClick();
    // Shows the dialog modally; QDialog::Accepted for OK. Under the scripted answers
    // the next text names the entry to choose (no text: Cancel).
    int run();
    // The same for another user of the compressor list (a conversion's own choice): the
    // dialog starts at choice and OK puts the entry shown there; the recording's choice
    // (SelectedCompressorIndex) stays as it is either way.
    int runFor(std::int32_t& choice);
    // Puts the texts of the language in use on the dialog (the main window's loader runs it).
    void applyTexts();
    // The program's re-labelling of the dialog, run at each showing; false when there is
    // none (the dialog then puts its own texts on).
    static std::function<bool()> Relabel;

    QFrame* Bevel1 = nullptr;
    TTntLabel* CompressOptionInfo_Lab = nullptr;
    TTntComboBox* ComboBox1 = nullptr;
    TTntButton* OKBtn = nullptr;
    TTntButton* CancelBtn = nullptr;

    bool Changed = false;
    std::int32_t Value = 0;
    std::array<std::int32_t, 256> ValueTable{};  // per ComboBox1 position: recording index
    QString ChosenName;                          // the name last confirmed with OK

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The choice the dialog shows and OK sets: the recording's, or that of runFor's caller.
    std::int32_t* choice_ = &SelectedCompressorIndex.mut();
};

extern TCompressorFilterDlg* CompressorFilterDlg;
