/*
 * Offers a list whose first entry stands for no compressor and is followed by the compressors from
 * ravo::media::listedCompressors, with ValueTable mapping each list position to a compressor
 * index. Each showing refills the list and preselects the entry whose index equals *choice_; OK
 * writes the selected index to *choice_, while Cancel writes nothing. runFor points choice_ at a
 * caller's variable for one run and then restores it; only when choice_ is SelectedCompressorIndex
 * does OK also record ChosenName and the label keep its normal text. run either takes a scripted
 * answer matched by list text or shows the dialog modally.
 */
#include "camera/SelectFilter.h"

#include <QFrame>
#include <QShowEvent>

#include "camera/DialogSeam.h"
#include "common/LanguageFile.h"
#include "common/LanguageText.h"
#include "platform/media/Compressors.h"
#include "platform/vcl/FitTexts.h"

// Optional hook: when it is set and returns true, FormShow skips applyTexts.
std::function<bool()> TCompressorFilterDlg::Relabel;
TCompressorFilterDlg* CompressorFilterDlg = nullptr;
Owned<TCompressorFilterDlg, std::int32_t> SelectedCompressorIndex{0};

TCompressorFilterDlg::TCompressorFilterDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CompressorFilterDlg"));
    setWindowTitle(QStringLiteral("Compressor Filter Dialog"));
    setFixedSize(315, 114);
    setModal(true);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::StyledPanel);
    Bevel1->setGeometry(8, 8, 299, 64);
    CompressOptionInfo_Lab = ravo::vcl::make<TTntLabel>(this, "CompressOptionInfo_Lab");
    CompressOptionInfo_Lab->setGeometry(18, 14, 280, 18);
    CompressOptionInfo_Lab->setText(QStringLiteral("Choose Compressor"));
    ComboBox1 = ravo::vcl::make<TTntComboBox>(this, "ComboBox1");
    ComboBox1->setGeometry(18, 36, 280, 24);
    OKBtn = ravo::vcl::make<TTntButton>(this, "OKBtn");
    OKBtn->setText(QStringLiteral("OK"));
    OKBtn->setGeometry(79, 80, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = ravo::vcl::make<TTntButton>(this, "CancelBtn");
    CancelBtn->setText(QStringLiteral("Cancel"));
    CancelBtn->setGeometry(160, 80, 75, 25);
    // The buttons stay centred under the frame when longer names widen the dialog.
    ravo::vcl::keepCentred(OKBtn);
    ravo::vcl::keepCentred(CancelBtn);

    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    // The choice is stored before done, so it is in place when exec returns.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        OKBtnClick();
        done(QDialog::Accepted);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    FormCreate();
}

void TCompressorFilterDlg::FormCreate() {
    applyTexts();
}

void TCompressorFilterDlg::applyTexts() {
    setWindowTitle(ravo::lang::compressDialogText("CompressTitle_Dlg", "Compressor Filter Dialog"));
    CompressOptionInfo_Lab->setText(
        ravo::lang::compressDialogText("CompressOptionInfo_Dlg", "Choose Compressor"));
    OKBtn->setText(ravo::lang::dialogButtonText("OKBtn_Dlg", "OK"));
    CancelBtn->setText(ravo::lang::dialogButtonText("CancelBtn_Dlg", "Cancel"));
}

void TCompressorFilterDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only non-spontaneous shows, from show or exec, refill the list; a re-show from the window
    // system keeps the list and selection.
    if (!event->spontaneous()) FormShow();
}

void TCompressorFilterDlg::FormShow() {
    if (!Relabel || !Relabel()) applyTexts();
    // Opened for a conversion, the dialog says so: its choice is not the recordings'.
    if (choice_ != &SelectedCompressorIndex.mut())
        CompressOptionInfo_Lab->setText(
            ravo::lang::languageText("CompressOptionConvert_Dlg",
                                     "Choose the compressor for the video made from pictures:"));
    FillCompressorList();
    ravo::vcl::fitTexts(this);
}

void TCompressorFilterDlg::FillCompressorList() {
    // ValueTable is zeroed, so slot 0, the no-compressor entry, and any unused slot hold 0.
    Changed = false;
    ComboBox1->clear();
    ValueTable.fill(0);
    ComboBox1->addItem(ravo::lang::text("NoCompressor_Dlg"));
    for (const ravo::media::ListedCompressor& c : ravo::media::listedCompressors()) {
        // Compressors beyond ValueTable's capacity are not offered.
        if (ComboBox1->count() >= int(ValueTable.size())) break;
        ValueTable[ComboBox1->count()] = c.index;
        ComboBox1->addItem(c.info.friendlyName);
    }
    // Each showing starts at the compressor in use: the last one confirmed with OK.
    int inUse = 0;
    // The last matching entry wins; with no match the list starts at the no-compressor entry.
    for (int at = 1; at < ComboBox1->count(); ++at)
        if (ValueTable[at] == *choice_) inUse = at;
    ComboBox1->setCurrentIndex(inUse);
    Value = ValueTable[inUse];
}

void TCompressorFilterDlg::ComboBox1Change() {
    const int at = ComboBox1->currentIndex();
    // An empty list gives index -1, which is ignored.
    if (at < 0 || at >= int(ValueTable.size())) return;
    Value = ValueTable[at];
    Changed = true;
}

void TCompressorFilterDlg::OKBtnClick() {
    // OK applies what the dialog shows; Cancel leaves the choice and its name untouched.
    const int at = ComboBox1->currentIndex();
    if (at < 0 || at >= int(ValueTable.size())) return;
    *choice_ = ValueTable[at];
    if (choice_ == &SelectedCompressorIndex.mut()) ChosenName = ComboBox1->currentText();
}

int TCompressorFilterDlg::run() {
    std::optional<QString> answer;
    if (ravo::camera::scriptedDialog(*this, answer)) {
        // No showEvent happens in this path, so the list is filled here.
        FormShow();
        if (!answer) return QDialog::Rejected;
        const int at = ComboBox1->findText(*answer, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (at >= 0 && at != ComboBox1->currentIndex()) {
            ComboBox1->setCurrentIndex(at);
            // setCurrentIndex does not emit activated, so Value and Changed are updated by hand;
            // an unmatched answer keeps the preselected entry and is still accepted.
            ComboBox1Change();
        }
        OKBtnClick();
        return QDialog::Accepted;
    }
    return exec();
}

int TCompressorFilterDlg::runFor(std::int32_t& choice) {
    // The previous target is restored after the run, so later runs write where they did before.
    std::int32_t* const before = choice_;
    choice_ = &choice;
    const int result = run();
    choice_ = before;
    return result;
}
