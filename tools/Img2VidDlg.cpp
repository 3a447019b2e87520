/*
 * Lets the user pick BMP or JPG pictures from a folder, move them between an unselected and a
 * selected list, play the selected ones as a timed preview, and start their conversion into an AVI
 * video. PreviewState is 0 while playing, 1 while paused and 2 while stopped. A single-shot
 * precise timer is re-armed after each preview step. Button enabling follows PreviewState and
 * whether the controller reports a pictures-to-video conversion running. Settings gathers folders,
 * frame period, direction, repeat and file name. Execute checks the input, creates the writer
 * through the controller, sets its compression, then hands the ordered file list to the
 * controller, which runs the conversion.
 */
#include "tools/Img2VidDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "common/LanguageText.h"
#include "common/MessageBox.h"
#include "common/core/Globalvar.h"
#include "common/core/LangRecords.h"
#include "core/Log.h"
#include "platform/media/Compressors.h"
#include "platform/system/Shell.h"
#include "platform/vcl/HeldKeys.h"
#include "stills/StillsSettings.h"
#include "stills/core/CaptureFileNaming.h"
#include "stills/core/PictureLoader.h"
#include "tools/ToolFolders.h"
#include "tools/ToolsController.h"
#include "tools/core/TimingSchedule.h"

using namespace ravo::tools;
using namespace ravo::tools::ui;
using ravo::vcl::make;
namespace sui = ravo::stills::ui;

namespace {
// The default folder of list 2 joined with the tool's prefix. It is the default save path, the
// folder made at construction, and the fallback that makeSaveFolderOrTell is given at Execute.
QString videoFolder() {
    return joinPath(sui::defaultListFolder(2), QString::fromLatin1(Img2VidFolderPrefix));
}
}  // namespace

TImg2VidDlg::TImg2VidDlg(ToolsController& tools, QWidget* parent)
    : QDialog(parent), PreviewTimer(new QTimer(this)), tools_(tools) {
    setObjectName(QStringLiteral("Img2VidDlg"));
    setWindowTitle(QStringLiteral("Image to video"));
    setFixedSize(740, 500);
    editing_ = true;
    // Every labeled edit starts read-only; only the file name edit is made writable, and only in
    // "Key in" mode.
    auto edit = [&](TTntLabeledEdit*& f, const char* name, const char* caption, int x, int y,
                    int w) {
        f = make<TTntLabeledEdit>(this, name);
        f->EditLabel->setText(QString::fromLatin1(caption));
        f->setReadOnly(true);
        f->place(x, y, w);
    };
    // The member pointer h is captured by value, so each button calls its own handler through the
    // shared lambda.
    auto button = [&](TTntBitBtn*& f, const char* name, const char* caption, QRect r,
                      void (TImg2VidDlg::*h)()) {
        f = make<TTntBitBtn>(this, name);
        f->setText(QString::fromLatin1(caption));
        f->setGeometry(r);
        connect(f, &QPushButton::clicked, this, [this, h] { (this->*h)(); });
    };
    button(I2V_OpenFolder_BitBtn, "I2V_OpenFolder_BitBtn", "Files Local", QRect(8, 8, 100, 26),
           &TImg2VidDlg::I2V_OpenFolder_BitBtnClick);
    edit(I2V_OpenPath_LE, "I2V_OpenPath_LE", "Open path", 116, 26, 396);
    I2V_FileType_RG = makeRadioGroup(this, "I2V_FileType_RG", QStringLiteral("Input file type"),
                                     {"BMP", "JPG"}, QRect(8, 56, 140, 46), true);
    // Index 1 (JPG) is the starting type. This index is the type passed to defaultListFolder,
    // I2V_FindFiles and loadConversionPicture: 0 for BMP, 1 for JPG.
    I2V_FileType_RG.setItemIndex(1);
    button(I2V_Reflash_BitBtn, "I2V_Reflash_BitBtn", "Reflash", QRect(156, 70, 80, 26),
           &TImg2VidDlg::I2V_ListRefresh);
    OrgFileList_LB = make<QListWidget>(this, "OrgFileList_LB");
    OrgFileList_LB->setGeometry(8, 110, 200, 180);
    OrgFileList_LB->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Both lists stay sorted by name, so moved items land in name order. Execute writes the
    // selected list in row order, so sorting also sets the video's frame order.
    OrgFileList_LB->setSortingEnabled(true);
    SelFileList_LB = make<QListWidget>(this, "SelFileList_LB");
    SelFileList_LB->setGeometry(312, 110, 200, 180);
    SelFileList_LB->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SelFileList_LB->setSortingEnabled(true);
    button(I2V_Select_BitBtn, "I2V_Select_BitBtn", "Select", QRect(216, 120, 88, 26),
           &TImg2VidDlg::I2V_Select_BitBtnClick);
    button(I2V_SelectAll_BitBtn, "I2V_SelectAll_BitBtn", "Select All", QRect(216, 152, 88, 26),
           &TImg2VidDlg::I2V_SelectAll_BitBtnClick);
    button(I2V_Unselect_BitBtn, "I2V_Unselect_BitBtn", "Unselect", QRect(216, 200, 88, 26),
           &TImg2VidDlg::I2V_Unselect_BitBtnClick);
    button(I2V_UnselectAll_BitBtn, "I2V_UnselectAll_BitBtn", "Unselect All",
           QRect(216, 232, 88, 26), &TImg2VidDlg::I2V_UnselectAll_BitBtnClick);
    // A double-click moves the clicked item, since it is then the current (and selected) item that
    // moveItems takes.
    connect(OrgFileList_LB, &QListWidget::itemDoubleClicked, this,
            [this] { I2V_Select_BitBtnClick(); });
    connect(SelFileList_LB, &QListWidget::itemDoubleClicked, this,
            [this] { I2V_Unselect_BitBtnClick(); });
    edit(I2V_TotalFiles_LE, "I2V_TotalFiles_LE", "Total Files", 8, 314, 80);
    edit(I2V_UnselectNum_LE, "I2V_UnselectNum_LE", "Unselect Files ", 96, 314, 80);
    edit(I2V_SelectNum_LE, "I2V_SelectNum_LE", "Select Files", 184, 314, 80);
    I2V_Direction_RG = makeRadioGroup(this, "I2V_Direction_RG", QStringLiteral("Preview direction"),
                                      {"FRW", "REV"}, QRect(272, 296, 120, 46), true);
    I2V_Direction_RG.setItemIndex(0);
    I2V_FrameRate_TB = make<TTntTrackBar>(this, "I2V_FrameRate_TB");
    I2V_FrameRate_TB->setOrientation(Qt::Horizontal);
    // The lower bound of 1 keeps I2V_FrameRateSet from dividing by zero; the default of 5 fps
    // gives a 200 ms frame period.
    I2V_FrameRate_TB->setRange(1, 30);
    I2V_FrameRate_TB->setValue(5);
    I2V_FrameRate_TB->setGeometry(8, 372, 180, 24);
    edit(I2V_FrameRate_LE, "I2V_FrameRate_LE", "Frame Rate [fps]", 196, 372, 40);
    I2V_FrameRate_LE->place(196, 372, 40, 22, 110);
    I2V_Compression_RG = makeRadioGroup(this, "I2V_Compression_RG", QStringLiteral("Compression"),
                                        {"Disable", "Enable"}, QRect(400, 296, 180, 46), true);
    I2V_Compression_RG.setItemIndex(0);
    I2V_FileGenerateMode_RG =
        makeRadioGroup(this, "I2V_FileGenerateMode_RG", QStringLiteral("File name generate mode"),
                       {"Auto", "Key in"}, QRect(312, 352, 180, 46), true);
    I2V_FileGenerateMode_RG.setItemIndex(0);
    edit(I2V_FileName_LE, "I2V_FileName_LE", "File Name", 500, 372, 232);
    button(I2V_SaveFolder_BitBtn, "I2V_SaveFolder_BitBtn", "Save Folder", QRect(8, 418, 100, 26),
           &TImg2VidDlg::I2V_SaveFolder_BitBtnClick);
    edit(I2V_SavePath_LE, "I2V_SavePath_LE", "Save path", 116, 422, 616);
    I2V_Execute_Btn = make<TTntButton>(this, "I2V_Execute_Btn");
    I2V_Execute_Btn->setText(QStringLiteral("Execute"));
    I2V_Execute_Btn->setDefault(true);
    I2V_Execute_Btn->setGeometry(524, 462, 100, 28);
    I2V_Cancel_Btn = make<TTntButton>(this, "I2V_Cancel_Btn");
    I2V_Cancel_Btn->setText(QStringLiteral("Cancel"));
    I2V_Cancel_Btn->setGeometry(632, 462, 100, 28);

    I2V_Preview_Panel = make<TPanel>(this, "I2V_Preview_Panel");
    I2V_Preview_Panel->setGeometry(520, 110, 212, 140);
    I2V_Preview_Panel->setFrameShape(QFrame::StyledPanel);
    I2V_Preview_Image = make<TImage>(I2V_Preview_Panel, "I2V_Preview_Image");
    I2V_Preview_Image->setGeometry(2, 2, 208, 136);
    I2V_Preview_Image->setAlignment(Qt::AlignCenter);
    auto speed = [&](TTntSpeedButton*& f, const char* name, const char* caption, int x,
                     void (TImg2VidDlg::*h)()) {
        f = make<TTntSpeedButton>(this, name);
        f->setText(QString::fromLatin1(caption));
        f->setGeometry(x, 256, 50, 26);
        connect(f, &QToolButton::clicked, this, [this, h] { (this->*h)(); });
    };
    speed(I2V_Preview_Btn, "I2V_Preview_Btn", "Preview", 520, &TImg2VidDlg::I2V_Preview_BtnClick);
    speed(I2V_Pause_Btn, "I2V_Pause_Btn", "Pause", 574, &TImg2VidDlg::I2V_Pause_BtnClick);
    speed(I2V_Stop_Btn, "I2V_Stop_Btn", "Stop", 628, &TImg2VidDlg::I2V_PreviewStop);
    speed(I2V_Repeat_Btn, "I2V_Repeat_Btn", "Repeat", 682, &TImg2VidDlg::I2V_Repeat_BtnClick);
    // Preview and Pause are checkable so they show the preview state; I2V_ButtonStateSet sets
    // their check marks.
    I2V_Preview_Btn->setCheckable(true);
    I2V_Pause_Btn->setCheckable(true);
    I2V_Repeat_Btn->setCheckable(true);
    // These stay disabled until the selected list has pictures; I2V_ButtonStateSet enables them
    // from then on.
    I2V_Preview_Btn->setEnabled(false);
    I2V_Pause_Btn->setEnabled(false);
    I2V_Stop_Btn->setEnabled(false);
    connect(OrgFileList_LB, &QListWidget::itemClicked, this, [this] { OrgFileList_LBClick(); });
    connect(SelFileList_LB, &QListWidget::itemClicked, this, [this] { SelFileList_LBClick(); });

    // The preview's tick: one picture a step, at the frame rate less the step's own time.
    PreviewTimer->setSingleShot(true);
    PreviewTimer->setTimerType(Qt::PreciseTimer);
    // The step's own time is measured so armPreview can subtract it. For example, with a 200 ms
    // period and a 35 ms step, the next step fires after 165 ms.
    connect(PreviewTimer, &QTimer::timeout, this, [this] {
        const auto start = std::chrono::steady_clock::now();
        I2V_TimerStep();
        lastPreviewStep_ =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // The timer is re-armed only while still playing. A step that ends the run without Repeat
        // calls I2V_PreviewStop, which sets state 2, so the timer stays idle.
        if (PreviewState == 0) armPreview();
    });

    // Creation.
    I2V_FrameRate_LE->setText(
        QStringLiteral("%1").arg(I2V_FrameRate_TB->value(), 2, 10, QLatin1Char('0')));
    // The dialog opens with the preview stopped.
    I2V_ResetState();
    const int type = I2V_FileType_RG.itemIndex();
    I2V_OpenPath_LE->setText(sui::defaultListFolder(type));
    const QString save = videoFolder();
    // Made again when a conversion starts, which then tells why it cannot save.
    if (!makeFolder(save)) ravo::log::append("Cannot create " + save.toStdString());
    I2V_SavePath_LE->setText(save);
    // Slot 3 of the shared tool folders is set from the default list folders. The same is done on
    // every show and again at Execute.
    ToolSourceFolder[3] = sui::defaultListFolder(type).toStdString();
    ToolSaveFolder[3] = sui::defaultListFolder(2).toStdString();
    // Gives Settings.FileName an automatic name before the user sees the dialog.
    I2V_FileNameSet();
    I2V_FrameRateSet();
    I2V_CountUpdate();
    tools_.Image2VideoDlg_InfoSet();

    connect(I2V_FrameRate_TB, &QSlider::valueChanged, this, [this] { I2V_FrameRateSet(); });
    connect(I2V_FileType_RG.group, &QButtonGroup::idClicked, this,
            [this] { I2V_FileType_RGClick(); });
    connect(I2V_Direction_RG.group, &QButtonGroup::idClicked, this,
            [this] { I2V_Direction_RGClick(); });
    connect(I2V_FileGenerateMode_RG.group, &QButtonGroup::idClicked, this,
            [this] { I2V_FileGenerateMode_RGClick(); });
    connect(I2V_FileName_LE, &QLineEdit::textChanged, this, [this] { I2V_FileName_LEChange(); });
    // A true result closes with accept. A false one closes with reject unless a failure path set
    // keepOpen_ to let the user correct the input. A cancelled compressor choice leaves keepOpen_
    // false, so the dialog closes.
    connect(I2V_Execute_Btn, &QPushButton::clicked, this, [this] {
        if (I2V_Execute_BtnClick())
            accept();
        else if (!keepOpen_)
            reject();
    });
    connect(I2V_Cancel_Btn, &QPushButton::clicked, this, [this] { reject(); });
    // From here on, text changes in the file name edit count as the user's typing.
    editing_ = false;
    ravo::vcl::actOncePerPress(this);
    // The controller's record of the tool starts from this dialog's Settings.
    tools_.KeepPicturesToVideoSettings(Settings);
    tools_.Attach(this);
}

TImg2VidDlg::~TImg2VidDlg() {
    // The conversion and the tool's record belong to the tools' controller, which may be
    // gone by now: nothing of them is touched here.
}

// Asks the controller rather than keeping a flag here, so the dialog sees a conversion started by
// an earlier opening of the dialog as well.
bool TImg2VidDlg::running() const {
    return tools_.ConversionRunning(ToolsController::Conversion::PicturesToVideo);
}

// QDialog's accept and reject both end here, so every way of closing records Settings unless a
// conversion is running.
void TImg2VidDlg::done(int result) {
    // What was chosen here is the tool's record from now on, as a run started by Execute
    // has it; a running conversion keeps its own.
    if (!running()) tools_.KeepPicturesToVideoSettings(Settings);
    QDialog::done(result);
}

// The wait is the frame period less the last step's duration, clamped at 0. A step slower than the
// period makes the next one fire at once. The fraction is truncated to whole milliseconds.
void TImg2VidDlg::armPreview() {
    const double wait = Settings.FramePeriod - lastPreviewStep_;
    PreviewTimer->start(static_cast<int>(std::max(0.0, wait)));
}

// Each showing starts again from what is on disk. Vanished folders fall back to their defaults,
// Settings takes its folders from the edits, and the list is scanned afresh. The preview state is
// reset only when no conversion is running.
void TImg2VidDlg::showEvent(QShowEvent* e) {
    tools_.Image2VideoDlg_InfoSet();
    if (!running()) I2V_ResetState();
    I2V_FrameRateSet();
    const int type = I2V_FileType_RG.itemIndex();
    if (!folderExists(I2V_OpenPath_LE->text()))
        I2V_OpenPath_LE->setText(sui::defaultListFolder(type));
    if (!folderExists(I2V_SavePath_LE->text())) I2V_SavePath_LE->setText(videoFolder());
    ToolSourceFolder[3] = sui::defaultListFolder(type).toStdString();
    ToolSaveFolder[3] = sui::defaultListFolder(2).toStdString();
    Settings.SourceFolder = I2V_OpenPath_LE->text().toStdString();
    Settings.SaveFolder = I2V_SavePath_LE->text().toStdString();
    I2V_ListRefresh();
    QDialog::showEvent(e);
}

void TImg2VidDlg::I2V_ResetState() {
    PreviewState = 2;
}

// Loads the picture to fit the preview. If it cannot be loaded, the preview is blanked instead of
// keeping the previous picture.
void TImg2VidDlg::showPicture(const QString& path) {
    ravo::Image24 img;
    std::string why;
    if (!ravo::stills::loadPictureToFit(path.toStdString(), ravo::stills::PictureFormat::Unknown,
                                        I2V_Preview_Image->width(), I2V_Preview_Image->height(),
                                        img, &why)) {
        I2V_Preview_Image->clear();
        return;
    }
    // The QImage borrows img's pixels without copying them. scaled() makes the copy that the
    // pixmap is built from, before img goes out of scope.
    const QImage view(img.bits(), img.width(), img.height(), img.stride(), QImage::Format_BGR888);
    I2V_Preview_Image->setPixmap(QPixmap::fromImage(
        view.scaled(I2V_Preview_Image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// The first frame depends on direction: with REV and 10 pictures the preview starts at row 9,
// otherwise at row 0.
void TImg2VidDlg::I2V_SelectFirst() {
    const int n = SelFileList_LB->count();
    if (n == 0) return;
    SelFileList_LB->setCurrentRow(Settings.Direction == 1 ? n - 1 : 0);
}

// When stopped, the first frame for the direction is shown. Otherwise the current row is shown,
// with no current row treated as row 0. The shown item becomes the only selected one.
void TImg2VidDlg::I2V_ShowPreviewFrame() {
    if (SelFileList_LB->count() == 0) return;
    if (PreviewState == 2) I2V_SelectFirst();
    if (SelFileList_LB->currentRow() < 0) SelFileList_LB->setCurrentRow(0);
    QListWidgetItem* item = SelFileList_LB->currentItem();
    showPicture(joinPath(I2V_OpenPath_LE->text(), item->text()));
    SelFileList_LB->clearSelection();
    item->setSelected(true);
}

// Does nothing on an empty selected list, leaving PreviewState as it was. Otherwise it stops the
// timer and goes back to the first frame.
void TImg2VidDlg::I2V_PreviewStop() {
    if (SelFileList_LB->count() == 0) return;
    if (PreviewTimer->isActive()) PreviewTimer->stop();
    PreviewState = 2;
    I2V_ButtonStateSet();
    I2V_ShowPreviewFrame();
}

// The click has already toggled the check mark, so a refused start puts it back to match
// PreviewState. Resuming from pause (state 1) keeps the current row, because I2V_ShowPreviewFrame
// rewinds only from state 2. lastPreviewStep_ is zeroed so the first wait is a full period.
void TImg2VidDlg::I2V_Preview_BtnClick() {
    if (SelFileList_LB->count() == 0 || PreviewState == 0 || running()) {
        I2V_Preview_Btn->setChecked(PreviewState == 0);
        return;
    }
    PreviewState = 0;
    I2V_ButtonStateSet();
    I2V_ShowPreviewFrame();
    tools_.WindowSeams().clearLogList();
    I2V_FrameRateSet();
    lastPreviewStep_ = 0;
    armPreview();
    ravo::log::append("I2V New Thread");
}

// Pause only stops the timer; the current row is kept for resuming. I2V_ButtonStateSet changes no
// check mark in state 1.
void TImg2VidDlg::I2V_Pause_BtnClick() {
    if (SelFileList_LB->count() == 0 || PreviewState == 1) return;
    PreviewState = 1;
    PreviewTimer->stop();
    I2V_ButtonStateSet();
}

// Read only when a run reaches its end in I2V_TimerStep.
void TImg2VidDlg::I2V_Repeat_BtnClick() {
    Settings.Repeat = I2V_Repeat_Btn->isChecked() ? 1 : 0;
}

// While stopped, this jumps to the new direction's first frame. While playing, it goes on from the
// current row the other way.
void TImg2VidDlg::I2V_Direction_RGClick() {
    Settings.Direction = I2V_Direction_RG.itemIndex();
    I2V_ShowPreviewFrame();
}

// Clicks show a picture only while stopped, so they do not fight the timer over the preview.
void TImg2VidDlg::SelFileList_LBClick() {
    if (PreviewState != 2) return;
    if (QListWidgetItem* item = SelFileList_LB->currentItem())
        showPicture(joinPath(I2V_OpenPath_LE->text(), item->text()));
}

void TImg2VidDlg::OrgFileList_LBClick() {
    if (PreviewState != 2) return;
    if (QListWidgetItem* item = OrgFileList_LB->currentItem())
        showPicture(joinPath(I2V_OpenPath_LE->text(), item->text()));
}

// A file is listed only if its first bytes match its type: "BM" for BMP, FF D8 for JPEG. Files
// that cannot be opened or are shorter are skipped. Only the file name is stored; the open path is
// joined to it when it is used.
void TImg2VidDlg::I2V_FindFiles(const std::string& folder, int type) {
    const QDir dir(QString::fromStdString(folder));
    const QString ext = type == 0 ? QStringLiteral("*.BMP") : QStringLiteral("*.JPG");
    for (const QFileInfo& fi : dir.entryInfoList({ext}, QDir::Files, QDir::Name)) {
        QFile f(fi.filePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray head = f.read(2);
        const bool ok = type == 0
                            ? head == "BM"
                            : head.size() == 2 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8;
        if (ok) OrgFileList_LB->addItem(fi.fileName());
    }
}

// Integer division: 30 fps gives 33 ms (about 30.3 fps) and 7 fps gives 142 ms.
void TImg2VidDlg::I2V_FrameRateSet() {
    const int fps = I2V_FrameRate_TB->value();
    I2V_FrameRate_LE->setText(QStringLiteral("%1").arg(fps, 2, 10, QLatin1Char('0')));
    Settings.FramePeriod = 1000 / fps;
}

void TImg2VidDlg::I2V_CountUpdate() {
    I2V_TotalFiles_LE->setText(QString::number(OrgFileList_LB->count() + SelFileList_LB->count()));
    I2V_UnselectNum_LE->setText(QString::number(OrgFileList_LB->count()));
    I2V_SelectNum_LE->setText(QString::number(SelFileList_LB->count()));
}

// Selection moves are allowed only while stopped and with no conversion running, so the list under
// the preview never changes while it plays. In the paused state the check marks are left as they
// are.
void TImg2VidDlg::I2V_ButtonStateSet() {
    const bool running = this->running();
    const bool stopped = PreviewState == 2;
    if (PreviewState == 0) {
        I2V_Pause_Btn->setEnabled(true);
        I2V_Pause_Btn->setChecked(false);
        I2V_Preview_Btn->setChecked(true);
    } else if (stopped) {
        I2V_Pause_Btn->setChecked(true);
        I2V_Pause_Btn->setEnabled(false);
        I2V_Preview_Btn->setChecked(false);
    }
    I2V_Select_BitBtn->setEnabled(!running && stopped && OrgFileList_LB->count() > 0);
    I2V_SelectAll_BitBtn->setEnabled(!running && stopped && OrgFileList_LB->count() > 0);
    const bool any = SelFileList_LB->count() > 0;
    I2V_Preview_Btn->setEnabled(any && !running);
    I2V_Stop_Btn->setEnabled(any && !running);
    I2V_Execute_Btn->setEnabled(any && !running);
    I2V_Unselect_BitBtn->setEnabled(any && !running && stopped);
    I2V_UnselectAll_BitBtn->setEnabled(any && !running && stopped);
}

// Scans Settings.SourceFolder, not the edit's text. Both lists are cleared, so any earlier
// selection is lost.
void TImg2VidDlg::I2V_ListRefresh() {
    if (PreviewState != 2) I2V_PreviewStop();
    OrgFileList_LB->clear();
    SelFileList_LB->clear();
    I2V_Preview_Image->clear();
    I2V_FindFiles(Settings.SourceFolder, I2V_FileType_RG.itemIndex());
    I2V_CountUpdate();
    if (OrgFileList_LB->count() > 0) {
        OrgFileList_LB->setCurrentRow(0);
    }
    I2V_ButtonStateSet();
}

// With nothing selected, the current item is moved instead. The source's current row is kept where
// it still exists: for example, row 5 in a list left with 3 items becomes row 0. takeItem hands
// each item over to the target list.
void TImg2VidDlg::moveItems(QListWidget* from, QListWidget* to, bool all) {
    QList<QListWidgetItem*> items;
    if (all) {
        for (int i = 0; i < from->count(); ++i) items << from->item(i);
    } else {
        items = from->selectedItems();
        if (items.isEmpty() && from->currentItem()) items << from->currentItem();
    }
    const int row = from->currentRow();
    for (QListWidgetItem* it : items) to->addItem(from->takeItem(from->row(it)));
    if (from->count() > 0) from->setCurrentRow(row >= 0 && row < from->count() ? row : 0);
    I2V_ButtonStateSet();
    I2V_CountUpdate();
}

void TImg2VidDlg::I2V_Select_BitBtnClick() {
    moveItems(OrgFileList_LB, SelFileList_LB, false);
}
void TImg2VidDlg::I2V_Unselect_BitBtnClick() {
    moveItems(SelFileList_LB, OrgFileList_LB, false);
}
void TImg2VidDlg::I2V_SelectAll_BitBtnClick() {
    moveItems(OrgFileList_LB, SelFileList_LB, true);
}
void TImg2VidDlg::I2V_UnselectAll_BitBtnClick() {
    moveItems(SelFileList_LB, OrgFileList_LB, true);
}

// The edit and Settings are updated together because I2V_ListRefresh scans Settings.SourceFolder.
void TImg2VidDlg::I2V_SetSourceFolder(const QString& folder) {
    I2V_OpenPath_LE->setText(folder);
    Settings.SourceFolder = folder.toStdString();
    I2V_ListRefresh();
}

// Only the chosen folder is used; the display text is discarded. A cancelled browse changes
// nothing.
void TImg2VidDlg::I2V_OpenFolder_BitBtnClick() {
    QString display, folder;
    if (BrowseForFolder(this, PathOptionInfoText, I2V_OpenPath_LE->text(), true, &display, &folder))
        I2V_SetSourceFolder(folder);
}

// The save folder is only recorded here; it is created when a conversion starts.
void TImg2VidDlg::I2V_SaveFolder_BitBtnClick() {
    QString display, folder;
    if (BrowseForFolder(this, PathOptionInfoText, I2V_SavePath_LE->text(), false, &display,
                        &folder)) {
        I2V_SavePath_LE->setText(folder);
        Settings.SaveFolder = folder.toStdString();
    }
}

// A new type means a new scan, since only files of the chosen type are listed.
void TImg2VidDlg::I2V_FileType_RGClick() {
    if (PreviewState != 2) I2V_PreviewStop();
    I2V_ListRefresh();
}

// The edit shows the name without its last four characters, while Settings.FileName keeps it
// whole. editing_ keeps this programmatic text from being taken as typed.
void TImg2VidDlg::I2V_FileNameSet() {
    const bool automatic = I2V_FileGenerateMode_RG.itemIndex() == 0;
    const std::string name =
        ravo::stills::picturesToVideoFileName(Img2VidFolderPrefix, automatic, sui::now());
    editing_ = true;
    I2V_FileName_LE->setText(QString::fromStdString(name.substr(0, name.size() - 4)));
    editing_ = false;
    Settings.FileName = QString::fromStdString(name);
}

// In Auto mode the edit is read-only and frameless. Switching modes in either direction sets a
// fresh generated name.
void TImg2VidDlg::I2V_FileGenerateMode_RGClick() {
    const bool keyIn = I2V_FileGenerateMode_RG.itemIndex() == 1;
    I2V_FileName_LE->setReadOnly(!keyIn);
    I2V_FileName_LE->setFrame(keyIn);
    I2V_FileNameSet();
}

// An empty name shows an error and keeps the previous Settings.FileName. In Key in mode a usable
// typed name gets ".avi" added; in Auto mode typing changes nothing.
void TImg2VidDlg::I2V_FileName_LEChange() {
    if (editing_) return;
    const QString name = I2V_FileName_LE->text();
    if (name.isEmpty()) {
        showToolError("PleaseInputFolderName_MsgBox");
        return;
    }
    // A name that would leave the video folder never becomes the file name; Execute
    // explains why.
    if (I2V_FileGenerateMode_RG.itemIndex() == 1 && isPlainFolderName(name))
        Settings.FileName = name + QStringLiteral(".avi");
}

// Passes whether JPG is the chosen input type along with the path.
bool TImg2VidDlg::I2V_LoadFrameBitmap(const QString& path, ravo::Image24& out) {
    return loadConversionPicture(path, I2V_FileType_RG.itemIndex() == 1, out);
}

// Everything that can refuse is checked first: running state, empty selection, typed name, a
// readable picture and the compressor choice. Only then is the disk touched by making the save
// folder and the writer. A writer whose compression fails is discarded by the controller.
bool TImg2VidDlg::I2V_Execute_BtnClick() {
    keepOpen_ = false;
    if (running()) return true;  // one conversion at a time
    if (PreviewState != 2) I2V_PreviewStop();
    if (SelFileList_LB->count() == 0) {
        TMessageBoxDlg::ShowMessageDlg(toolMessage("NoPicturesSelected_MsgBox"),
                                       toolMessage("AttentionTitle_MsgBox"), MsgBoxOK,
                                       MsgIconAttention);
        keepOpen_ = true;
        return false;
    }
    // A typed name names one file in the video folder: no separator, no "..".
    if (I2V_FileGenerateMode_RG.itemIndex() == 1 && !isPlainFolderName(I2V_FileName_LE->text())) {
        TMessageBoxDlg::ShowMessageDlg(
            ravo::lang::languageText("FileNameInvalid_MsgBox",
                                     "The file name \"%1\" cannot be used: a typed file name "
                                     "cannot contain \"/\", \"\\\" or \"..\".")
                .arg(I2V_FileName_LE->text()),
            toolMessage("ErrorTitle_MsgBox"), MsgBoxOK, MsgIconError);
        keepOpen_ = true;
        return false;
    }
    // The job's own list: full paths in the order they are written.
    QStringList files;
    // Rows are read in their sorted order; REV reverses the whole list.
    for (int i = 0; i < SelFileList_LB->count(); ++i)
        files << joinPath(I2V_OpenPath_LE->text(), SelFileList_LB->item(i)->text());
    if (I2V_Direction_RG.itemIndex() == 1) std::reverse(files.begin(), files.end());
    // With compression the first picture that can be read sets the compressor up; one
    // that cannot is skipped, as without compression, and named when the video is done.
    // This is checked before anything on disk is touched, and so is the user's choice of
    // the compressor (a cancelled choice cancels the conversion).
    ravo::Image24 first;
    AviCompressOptions options;
    const bool compress = I2V_Compression_RG.itemIndex() == 1;
    // none_of stops at the first picture that loads, leaving it in first. If pictures 1 and 2
    // cannot be read and 3 can, the compressor is set up from picture 3.
    if (compress && std::none_of(files.begin(), files.end(),
                                 [&](const QString& f) { return I2V_LoadFrameBitmap(f, first); })) {
        // No picture to make a video of: nothing is made, and the user learns why.
        tools_.TellSkippedPictures(files, 0);
        keepOpen_ = true;
        return false;
    }
    // A cancelled compressor choice leaves keepOpen_ false, so the dialog closes.
    if (compress && !chooseCompression(options)) return false;
    // No folder to save in (an unwritable data folder): nothing is started, the dialog
    // stays open and names the folder.
    if (!makeSaveFolderOrTell(Settings.SaveFolder, videoFolder())) {
        keepOpen_ = true;
        return false;
    }
    const QString save = QString::fromStdString(Settings.SaveFolder);
    // Every conversion gets a name of its own: the automatic name is stamped now, and a
    // name that is taken moves on to the next free one, as stills do. No earlier video
    // is replaced.
    if (I2V_FileGenerateMode_RG.itemIndex() == 0) I2V_FileNameSet();
    Settings.Direction = I2V_Direction_RG.itemIndex();
    Settings.CurrentIndex = 0;
    // Makes sure a frame period is set before the controller gets Settings.
    if (Settings.FramePeriod <= 0) I2V_FrameRateSet();
    AviWriterHandle* writer = tools_.CreatePicturesToVideo(Settings, save);
    if (!writer) {
        TMessageBoxDlg::ShowMessageDlg(sui::messageText("SaveImageFailed_MsgBox") +
                                           QStringLiteral("\n") + joinPath(save, Settings.FileName),
                                       toolMessage("ErrorTitle_MsgBox"), MsgBoxOK, MsgIconError);
        keepOpen_ = true;
        return false;
    }
    // The first readable picture gives the compressor its frame size; later pictures of another
    // size are scaled to it.
    if (compress && AviWriter_SetCompression(writer, &first, &options, false, this) != AVIERR_OK) {
        // The compressor refused the pictures: nothing is left on the disk, the user is told
        // and may choose another.
        tools_.DiscardPicturesToVideo(writer);
        keepOpen_ = true;
        return false;
    }
    // The clip list shows the video's folder once there is a video to show.
    sui::setListFolder(2, save);
    tools_.StillListSeams().openListTab(2);
    ToolSourceFolder[3] = sui::defaultListFolder(I2V_FileType_RG.itemIndex()).toStdString();
    ToolSaveFolder[3] = sui::defaultListFolder(2).toStdString();
    // From here the controller holds the writer and the file list.
    tools_.StartPicturesToVideo(files, I2V_FileType_RG.itemIndex() == 1, writer);
    return true;
}

// Index 0 is "No Compressor", and index k means allCompressors()[k-1]. An index past the list is
// treated as uncompressed. Quality comes from the global JPEG setting, except that the writer uses
// the encoder's own quality setting for "jpegenc".
bool TImg2VidDlg::chooseCompression(AviCompressOptions& options) {
    // The list and settings recording uses, but the conversion's own choice: the
    // recording's compressor stays as it is.
    int index = 0;
    if (!tools_.AskPicturesToVideoCompressor(index)) return false;
    if (index <= 0) return true;  // "No Compressor": uncompressed frames
    const std::vector<ravo::media::CompressorInfo> all = ravo::media::allCompressors();
    if (index > int(all.size())) return true;
    options.encoder = all[index - 1].element.toStdString();
    options.quality = Globals.JpegQuality;
    return true;
}

// Moves one row in the preview direction, for example forward from row 3 of 4. At the end it
// rewinds with Repeat or stops without it. Always returns 1; when the list is empty or the preview
// is not playing it does nothing.
int TImg2VidDlg::I2V_TimerStep() {
    const int n = SelFileList_LB->count();
    if (n == 0 || PreviewState != 0) return 1;
    const int row = SelFileList_LB->currentRow();
    bool end = false;
    if (Settings.Direction == 1) {
        if (row > 0)
            SelFileList_LB->setCurrentRow(row - 1);
        else
            end = true;
    } else {
        if (row < n - 1)
            SelFileList_LB->setCurrentRow(row + 1);
        else
            end = true;
    }
    if (end) {
        if (Settings.Repeat)
            I2V_SelectFirst();
        else
            I2V_PreviewStop();
    }
    I2V_ShowPreviewFrame();
    return 1;
}

// Stops a pending preview step; it logs only when a step was actually pending.
void TImg2VidDlg::I2V_ThreadTerminate() {
    if (PreviewTimer->isActive()) {
        PreviewTimer->stop();
        ravo::log::append("I2V Thread Terminate");
    }
}

// Close or Cancel leaves a running conversion alone; only the preview is stopped. QDialog::reject
// then goes through done, which records Settings.
void TImg2VidDlg::reject() {
    // The preview plays only while the dialog is open, however it is closed; a running
    // conversion goes on.
    if (!running()) {
        PreviewState = 2;
        I2V_ThreadTerminate();
        I2V_ButtonStateSet();
    }
    QDialog::reject();
}
