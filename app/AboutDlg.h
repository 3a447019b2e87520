// Window TAboutQZDlg (object AboutQZDlg), created once at start and living until the program ends.
//
// A fixed 300 x 350 picture with the version line (and, hidden, the maker's line) over it
// and an OK button; its texts come from the language-text records (TMainForm::AboutDlg_InfoSet)
// when it is created and each time it is shown.
#pragma once

#include <QDialog>

#include "platform/vcl/Components.h"

class TAboutQZDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAboutQZDlg(QWidget* parent = nullptr);
    ~TAboutQZDlg() override;

    // Shows the dialog modally; under the scripted answers the showing is recorded (kind
    // "AboutQZDlg", the caption as text) and the dialog closes with OK at once. Returns 1 (OK).
    int run();

    void FormCreate();
    void FormShow();

    TImage* Image1 = nullptr;  // the background picture, stretched over the client area
    TTntLabel* VersionInfo_Lab = nullptr;
    TTntLabel* CorporationInfo_Lab = nullptr;
    TTntLabel* CopyRightInfo_Lab = nullptr;
    TTntButton* OKBtn = nullptr;
    TTntButton* WebSiteBtn = nullptr;  // never shown

protected:
    void showEvent(QShowEvent* event) override;
};

extern TAboutQZDlg* AboutQZDlg;
