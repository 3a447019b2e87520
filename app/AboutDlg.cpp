/*
 * Builds the program's about dialog: a fixed silver window with a stretched picture, centred
 * light-green labels and an OK button. The constructor stores itself in the global AboutQZDlg, and
 * TMainForm::AboutDlg_InfoSet fills the texts through that global. Texts are set at creation
 * (FormCreate), again on every showing (showEvent to FormShow), and by run when scripted answers
 * replace the showing. run returns 1 on both of its paths.
 */
#include "app/AboutDlg.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "app/MainForm.h"
#include "common/ProgramPicture.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "platform/system/ProgramFolder.h"
#include "platform/vcl/FitTexts.h"
#include "platform/vcl/ScriptedAnswers.h"

// Set by the constructor and cleared by the destructor; AboutDlg_InfoSet does nothing while it is
// null.
TAboutQZDlg* AboutQZDlg = nullptr;

namespace {
// The light green of the dialog's texts, readable on the dark picture.
const QString kTextStyle = QStringLiteral("color: #90ee90; background: transparent;");

// Copies the widget's font and changes only its point size, so the family and other attributes
// stay as they were.
void setPointSize(QWidget* w, int size) {
    QFont f = w->font();
    f.setPointSize(size);
    w->setFont(f);
}
}  // namespace

TAboutQZDlg::TAboutQZDlg(QWidget* parent) : QDialog(parent) {
    using ravo::vcl::make;
    setObjectName(QStringLiteral("AboutQZDlg"));
    AboutQZDlg = this;  // the text loader works on the program's one about dialog
    setModal(true);
    // The fixed size matches the picture's 300 x 350 geometry and the 300-wide labels placed over
    // it.
    setFixedSize(300, 350);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));  // silver
    setPalette(pal);

    Image1 = make<TImage>(this, "Image1");
    Image1->setGeometry(0, 0, 300, 350);
    Image1->setScaledContents(true);
    const QPixmap picture = ravo::common::loadProgramPicture(ravo::sys::programFolder() +
                                                             QStringLiteral("Bitmap/About.bmp"));
    // When the picture fails to load, the silver window background shows instead. The failure is
    // logged and, if the main window exists, reported to it with the same path.
    if (picture.isNull()) {
        ravo::log::append("Load About Picture Error");
        if (MainForm)
            MainForm->NoteDamagedPicture(ravo::sys::programFolder() +
                                         QStringLiteral("Bitmap/About.bmp"));
    } else
        Image1->setPixmap(picture);

    // Each label spans the full 300-pixel width, 20 high, at the given top. Its transparent
    // background lets the picture show through behind the text.
    auto label = [&](TTntLabel*& field, const char* name, int top) {
        field = make<TTntLabel>(this, name);
        field->setGeometry(0, top, 300, 20);
        field->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        field->setStyleSheet(kTextStyle);
    };
    label(VersionInfo_Lab, "VersionInfo_Lab", 238);
    label(CorporationInfo_Lab, "CorporationInfo_Lab", 262);
    // The corporation line is created but stays hidden; AboutDlg_InfoSet clears its text and never
    // sets it again.
    CorporationInfo_Lab->hide();
    label(CopyRightInfo_Lab, "CopyRightInfo_Lab", 286);

    OKBtn = make<TTntButton>(this, "OKBtn");
    OKBtn->setGeometry(228, 312, 53, 25);
    OKBtn->setDefault(true);
    // done(1) ends exec; run returns 1 in any case.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    WebSiteBtn = make<TTntButton>(this, "WebSiteBtn");
    WebSiteBtn->setGeometry(8, 312, 120, 25);
    WebSiteBtn->hide();

    // Runs last because AboutDlg_InfoSet reaches every label and button through the global, so all
    // of them must exist first.
    FormCreate();
}

TAboutQZDlg::~TAboutQZDlg() {
    // The guard keeps the destruction of an older dialog from clearing the pointer to a newer one.
    if (AboutQZDlg == this) AboutQZDlg = nullptr;
}

void TAboutQZDlg::FormCreate() {
    if (MainForm) MainForm->AboutDlg_InfoSet();
    // Centred on the screen, halves truncated toward zero.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect screen = s->geometry();
        // For example, a screen at x 0 and 1366 wide gives 0 + (1366 - 300) / 2 = 533.
        move(screen.x() + (screen.width() - width()) / 2,
             screen.y() + (screen.height() - height()) / 2);
    }
}

void TAboutQZDlg::FormShow() {
    if (MainForm) MainForm->AboutDlg_InfoSet();
}

void TAboutQZDlg::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

int TAboutQZDlg::run() {
    auto& script = ravo::vcl::ScriptedAnswers::instance();
    // No showEvent happens on this path, so FormShow is called by hand to set the texts before the
    // caption is recorded.
    if (script.enabled()) {
        FormShow();
        script.record({objectName(), windowTitle(), windowTitle(), 0, 0});
        return 1;
    }
    exec();
    return 1;  // the dialog has no other answer than OK
}

void TMainForm::AboutDlg_InfoSet() {
    TAboutQZDlg* dlg = AboutQZDlg;
    if (!dlg) return;
    // The character set of the fonts follows from the texts themselves in Qt; only the
    // texts and sizes are set here.
    dlg->setWindowTitle(QString());
    // Every text is emptied first; the corporation line and the website button are not set
    // afterwards, so they end up blank.
    dlg->VersionInfo_Lab->clear();
    dlg->CopyRightInfo_Lab->clear();
    dlg->CorporationInfo_Lab->clear();
    dlg->WebSiteBtn->setText(QString());
    dlg->OKBtn->setText(QString());

    dlg->setWindowTitle(AboutDialogData[0]);
    setPointSize(dlg->VersionInfo_Lab, 9);
    setPointSize(dlg->CorporationInfo_Lab, 9);
    setPointSize(dlg->WebSiteBtn, 9);
    // The three parts join to "Version 2.506.2EAs", with no space before the last part.
    dlg->VersionInfo_Lab->setText(QStringLiteral("Version ") + QStringLiteral("2.506.2") +
                                  QStringLiteral("EAs"));
    dlg->CopyRightInfo_Lab->setText(
        QStringLiteral("Copyright (C) RAVO Optics. All rights reserved."));
    setPointSize(dlg->CopyRightInfo_Lab, 8);
    dlg->OKBtn->setText(DialogButtonData[0]);
    // The global is the same dialog as dlg here.
    ravo::vcl::fitTexts(AboutQZDlg);
}
