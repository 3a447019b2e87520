// The window's part of the stills subsystem: the list tabs' widgets and the wiring of
// the still-file commands, the image viewer's texts, and the published handler names,
// which forward to the StillsController.
#include <QMenu>
#include <QMenuBar>

#include "app/MainForm.h"
#include "common/core/Globalvar.h"
#include "platform/vcl/Components.h"
#include "stills/ImageViewForm.h"
#include "stills/ListTabs.h"
#include "stills/StillsController.h"
#include "stills/core/ImageList.h"

namespace st = ravo::stills;
namespace ui = ravo::stills::ui;
using ravo::vcl::make;

namespace {

// Copies the four fields into a QRect in x, y, width, height order; the frame and the picture
// geometry of every slot both go through it.
QRect toQRect(const st::ListRect& r) {
    return {r.x, r.y, r.width, r.height};
}

// A slot shows a file when its hint names one (an emptied slot has no hint).
bool slotHoldsFile(const TImage* image) {
    // Only the tooltip text decides here; the picture the label shows is not looked at.
    return !image->toolTip().isEmpty();
}

}  // namespace

// Builds the three list tabs in the order Bmp, Jpg, Avi. Every per-tab array below, and the
// members ListImage, ListBevel, ListNumLabel, ListUpDown and ListPathBtn, use index 0, 1 and 2 for
// these tabs, so the arrays must stay parallel. The widgets are made first and then handed to the
// stills controller through AttachView, so they must exist before that call.
void TMainForm::BuildListTabs() {
    const char* prefixes[] = {"Bmp_", "Jpg_", "Avi_"};
    const char* labelNames[] = {"BmpNum_Label", "JpgNum_Label", "AviNum_Label"};
    const char* upDownNames[] = {"ListBmp_UpDown", "ListJpg_UpDown", "ListAvi_UpDown"};
    const char* pathNames[] = {"ListBmpPath_Btn", "ListJpgPath_Btn", "ListAviPath_Btn"};
    const char* pathCaptions[] = {"Image Path", "Image Path", "Video Path"};
    TTntTabSheet* sheets[] = {BmpTabSheet, JpgTabSheet, AviTabSheet};

    // One popup menu, owned by the window, serves every slot of every tab; the controller is told
    // which slot it acts on just before it opens.
    PopupMenu_ListView = new QMenu(this);
    PopupMenu_ListView->setObjectName(QStringLiteral("PopupMenu_ListView"));
    // Writes the new item into the member passed by reference, so OpenFile1, DeleteFile1 and
    // DeleteAllFile1 are set before the connects below use them.
    auto popupItem = [this](TTntMenuItem*& field, const char* name, const char* caption) {
        field = make<TTntMenuItem>(this, name);
        field->setText(QString::fromUtf8(caption));
        PopupMenu_ListView->addAction(field);
    };
    popupItem(OpenFile1, "OpenFile1", "Open File");
    popupItem(DeleteFile1, "DeleteFile1", "Delete File");
    popupItem(DeleteAllFile1, "DeleteAllFile1", "Delete All Files");
    connect(OpenFile1, &QAction::triggered, this, [this] { OpenFile1Click(); });
    connect(DeleteFile1, &QAction::triggered, this, [this] { DeleteFile1Click(); });
    connect(DeleteAllFile1, &QAction::triggered, this, [this] { DeleteAllFile1Click(); });

    // The click position is dropped; only the tab index and the slot number, counted from 1, reach
    // the controller.
    auto doubleClick = [this](int tab, int slot, QPoint) { ListImageDblClick(tab, slot); };
    auto contextMenu = [this](int tab, int slot, QPoint at) {
        // Slots are numbered from 1 but the array from 0, so slot 1 of tab 2 is ListImage[2][0].
        if (!slotHoldsFile(ListImage[tab][slot - 1])) return;  // empty slots have no menu
        // The menu's handlers take no arguments, so the tab and slot must reach the controller
        // before the menu is shown.
        ListImageContextPopup(tab, slot);
        PopupMenu_ListView->popup(at);
    };
    for (int t = 0; t < 3; ++t) {
        QWidget* sheet = sheets[t];
        const QString prefix = QString::fromLatin1(prefixes[t]);
        // k runs from 1 to kThumbnailsPerPage and each widget is stored at k - 1; the rectangles
        // are asked for with the number counted from 1.
        for (int k = 1; k <= st::kThumbnailsPerPage; ++k) {
            // Names are built from the tab prefix and the slot number, so tab 0, slot 3 gives
            // Bmp_Bevel3 and Bmp_Image3.
            TPanel* bevel =
                make<TPanel>(sheet, (prefix + QStringLiteral("Bevel%1").arg(k)).toLatin1());
            bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
            bevel->setGeometry(toQRect(st::thumbnailFrameRect(k)));
            TImage* image =
                make<TImage>(sheet, (prefix + QStringLiteral("Image%1").arg(k)).toLatin1());
            image->setGeometry(toQRect(st::thumbnailRect(k)));
            image->setAlignment(Qt::AlignCenter);
            // The filter is parented to the image and is deleted with it; it carries t and k, so
            // both lambdas above learn which slot was clicked.
            image->installEventFilter(
                new ui::ThumbnailMouse(t, k, doubleClick, contextMenu, image));
            ListBevel[t][k - 1] = bevel;
            ListImage[t][k - 1] = image;
        }
        // The label, stepper and path button sit at the same fixed place on each tab, since each
        // tab has its own sheet; the label starts with a placeholder count.
        ListNumLabel[t] = make<TTntLabel>(sheet, labelNames[t]);
        ListNumLabel[t]->setGeometry(724, 14, 72, 20);
        ListNumLabel[t]->setAlignment(Qt::AlignCenter);
        ListNumLabel[t]->setText(QStringLiteral("000/000"));
        ListUpDown[t] = make<TUpDown>(sheet, upDownNames[t]);
        ListUpDown[t]->setGeometry(735, 40, 50, 24);
        ListPathBtn[t] = make<TTntBitBtn>(sheet, pathNames[t]);
        ListPathBtn[t]->setGeometry(722, 76, 76, 28);
        ListPathBtn[t]->setText(QString::fromLatin1(pathCaptions[t]));
    }
    // Each stepper goes to its own tab's handler; the bool from arrowClicked is passed on as the
    // handler's next flag.
    connect(ListUpDown[0], &TUpDown::arrowClicked, this,
            [this](bool n) { ListBmp_UpDownClick(n); });
    connect(ListUpDown[1], &TUpDown::arrowClicked, this,
            [this](bool n) { ListJpg_UpDownClick(n); });
    connect(ListUpDown[2], &TUpDown::arrowClicked, this,
            [this](bool n) { ListAvi_UpDownClick(n); });
    connect(ListPathBtn[0], &QPushButton::clicked, this, [this] { ListBmpPath_BtnClick(); });
    connect(ListPathBtn[1], &QPushButton::clicked, this, [this] { ListJpgPath_BtnClick(); });
    connect(ListPathBtn[2], &QPushButton::clicked, this, [this] { ListAviPath_BtnClick(); });
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int i) { PageControl1Change(i); });

    // A hidden, read-only text box on the central widget, handed below to the controller as
    // listMemo.
    Memo1 = make<TMemo>(centralWidget(), "Memo1");
    Memo1->hide();
    Memo1->setReadOnly(true);

    // The view bundles the window, the still image, the tab control and the arrays filled above,
    // so this call must come after the loop.
    StillsView view;
    view.window = this;
    view.still = ViewImage_RW;
    view.tabs = PageControl1;
    view.thumbnails = ListImage;
    view.pageLabels = ListNumLabel;
    view.pageSteppers = ListUpDown;
    view.listMemo = Memo1;
    stills_->AttachView(view);

    // The still-file commands of the File and Tool menus and the main buttons.
    connect(OpenFile, &QAction::triggered, this, [this] { OpenFileClick(); });
    connect(SaveFile, &QAction::triggered, this, [this] { SaveFileClick(); });
    connect(PrintImage, &QAction::triggered, this, [this] { PrintImageClick(); });
    connect(BmpDir, &QAction::triggered, this, [this] { BmpDirClick(); });
    connect(JpgDir, &QAction::triggered, this, [this] { JpgDirClick(); });
    connect(AviDir, &QAction::triggered, this, [this] { AviDirClick(); });
    connect(RestoreDefaultPath, &QAction::triggered, this, [this] { RestoreDefaultPathClick(); });
    connect(SaveImage_Btn, &QPushButton::clicked, this, [this] { SaveImage_BtnClick(); });
    connect(DelViewVideo_Btn, &QPushButton::clicked, this, [this] { DelViewVideo_BtnClick(); });
    connect(PrinterImage_Btn, &QPushButton::clicked, this, [this] { PrinterImage_BtnClick(); });
}

// ---- The image viewer's texts, from the main window's components as they stand ----------

void TMainForm::ImageViewForm_InfoSet() {
    // Does nothing while the viewer does not exist. The texts are copied from the main window at
    // call time, so a later change of language needs another call to reach the viewer.
    if (!ImageViewForm) return;
    ImageViewForm->setFont(font());
    ImageViewForm->setWindowTitle(QString());
    ImageViewForm->setWindowTitle(ImageViewer_Tool->text());
    ImageViewForm->Open_Image->setText(OpenFile->text());
    ImageViewForm->Save_Image->setText(SaveFile->text());
    // The delete and image-process entries take the tooltips of the main buttons, not a button
    // text.
    ImageViewForm->Delete_Image->setText(DelViewVideo_Btn->toolTip());
    ImageViewForm->Print_Image->setText(PrintImage->text());
    ImageViewForm->Exit_Image->setText(Exit->text());
    ImageViewForm->Image_Process->setText(ImageProcess_Btn->toolTip());
    // The window is at least as wide as its menu, so no item hides behind the overflow arrow.
    ImageViewForm->CoolBar1->setMinimumWidth(ImageViewForm->MainMenu1->sizeHint().width());
}

// ---- Published handler names: the stills controller does the work ----------------

bool TMainForm::CheckPhotoDate() {
    // The controller's answer decides in LoadUserSettings whether the stored picture numbers are
    // read.
    return stills_->CheckPhotoDate();
}
// Each handler below passes its arguments unchanged to the stills controller. stills_ is used
// without a check, so it must be set before any of them is called.
void TMainForm::SaveFileClick() {
    stills_->SaveFileClick();
}
void TMainForm::SaveImage_BtnClick() {
    stills_->SaveImage_BtnClick();
}
void TMainForm::OpenFileClick() {
    stills_->OpenFileClick();
}
void TMainForm::PrintImageClick() {
    stills_->PrintImageClick();
}
void TMainForm::PrinterImage_BtnClick() {
    stills_->PrinterImage_BtnClick();
}
void TMainForm::PrintImageCom() {
    stills_->PrintImageCom();
}
void TMainForm::DelViewVideo_BtnClick() {
    stills_->DelViewVideo_BtnClick();
}
void TMainForm::SavePictureDialog1TypeChange(int filterIndex) {
    stills_->SavePictureDialog1TypeChange(filterIndex);
}
void TMainForm::ClearStillImage() {
    stills_->ClearStillImage();
}
bool TMainForm::MayReplaceStill() {
    return stills_->MayReplaceStill();
}
void TMainForm::FileList(int tab) {
    stills_->FileList(tab);
}
void TMainForm::PageControl1Change(int index) {
    stills_->PageControl1Change(index);
}
void TMainForm::ListBmp_UpDownClick(bool next) {
    stills_->ListBmp_UpDownClick(next);
}
void TMainForm::ListJpg_UpDownClick(bool next) {
    stills_->ListJpg_UpDownClick(next);
}
void TMainForm::ListAvi_UpDownClick(bool next) {
    stills_->ListAvi_UpDownClick(next);
}
void TMainForm::ListImageDblClick(int tab, int slot) {
    stills_->ListImageDblClick(tab, slot);
}
void TMainForm::ListImageContextPopup(int tab, int slot) {
    stills_->ListImageContextPopup(tab, slot);
}
void TMainForm::OpenFile1Click() {
    stills_->OpenFile1Click();
}
void TMainForm::DeleteFile1Click() {
    stills_->DeleteFile1Click();
}
void TMainForm::DeleteAllFile1Click() {
    stills_->DeleteAllFile1Click();
}
void TMainForm::ListBmpPath_BtnClick() {
    stills_->ListBmpPath_BtnClick();
}
void TMainForm::ListJpgPath_BtnClick() {
    stills_->ListJpgPath_BtnClick();
}
void TMainForm::ListAviPath_BtnClick() {
    stills_->ListAviPath_BtnClick();
}
void TMainForm::BmpDirClick() {
    stills_->BmpDirClick();
}
void TMainForm::JpgDirClick() {
    stills_->JpgDirClick();
}
void TMainForm::AviDirClick() {
    stills_->AviDirClick();
}
void TMainForm::RestoreDefaultPathClick() {
    stills_->RestoreDefaultPathClick();
}
void TMainForm::ListImage_TimerTimer() {
    stills_->ListImage_TimerTimer();
}
void TMainForm::UpdateListStatus() {
    stills_->UpdateListStatus();
}
