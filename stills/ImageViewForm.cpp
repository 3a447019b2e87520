/*
 * Builds and runs the separate still viewer: a menu bar, a cool bar of zero height that hosts the
 * borrowed filter tool bar, and a scroll area around a label that holds the picture. LoadViewImage
 * writes the controller's clean still to a BMP file, reads it back into a pixmap and then sizes
 * the window with fitViewerToPicture, which works out the cool bar width and the scroll box size
 * from the screen's work area. Activation and the Image Process item move the main window's filter
 * tool bar into the cool bar, and closing hands it back to its home. The menu items forward to
 * StillsController.
 */
#include "stills/ImageViewForm.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "common/core/DefaultData.h"
#include "common/core/Globalvar.h"
#include "core/BmpFile.h"
#include "core/Log.h"
#include "platform/vcl/Components.h"
#include "stills/StillsController.h"
#include "stills/StillsDialogs.h"

using ravo::vcl::make;

TImageViewForm* ImageViewForm = nullptr;

namespace ravo::stills::ui {

ViewerFit fitViewerToPicture(QSize picture, QSize workArea, QSize frame, int toolBarHeight) {
    const int w = picture.width(), h = picture.height();
    // A picture taller than the work area plus 16 will get a vertical scroll bar, which takes 16
    // pixels of width; a wide picture adds height the same way. Example: a 2000 x 600 picture on a
    // 1280 x 1024 work area gives extraW 4 and extraH 20.
    const int extraW = 4 + (h > workArea.height() + 16 ? 16 : 0);
    const int extraH = 4 + (w > workArea.width() + 16 ? 16 : 0);
    const int availW = workArea.width() - frame.width();
    const int availH = workArea.height() - toolBarHeight - frame.height();
    ViewerFit fit;
    // A picture wider than the space the frame leaves takes all of that space; otherwise it gets
    // its own width plus the margins. Continuing with a 16 x 60 frame and a 30-pixel tool bar:
    // availW is 1264, so the width is 1264; availH is 934 and h is 600, so the scroll box is 1264
    // x 620.
    fit.coolBarWidth = w > availW ? availW : w + extraW;
    fit.scrollBox = QSize(fit.coolBarWidth, h > availH ? availH : h + extraH);
    return fit;
}

}  // namespace ravo::stills::ui

TImageViewForm::TImageViewForm(StillsController& stills, QWidget* parent)
    : QDialog(parent), stills_(stills) {
    setObjectName(QStringLiteral("ImageViewForm"));
    setWindowTitle(QStringLiteral("ImageView"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // the window sizes itself around its parts
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The menu bar is kept inside the window, so its height belongs to the layout that
    // FitFormToImage allows for.
    MainMenu1->setNativeMenuBar(false);
    layout->setMenuBar(MainMenu1);
    auto item = [this](TTntMenuItem*& field, const char* name, const char* caption,
                       void (TImageViewForm::*handler)()) {
        field = make<TTntMenuItem>(this, name);
        field->setText(QString::fromUtf8(caption));
        MainMenu1->addAction(field);
        // The member pointer is captured by value, so each item calls its own handler.
        connect(field, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    item(Open_Image, "Open_Image", "Open", &TImageViewForm::Open_ImageClick);
    item(Save_Image, "Save_Image", "Save", &TImageViewForm::Save_ImageClick);
    item(Delete_Image, "Delete_Image", "Delete", &TImageViewForm::Delete_ImageClick);
    item(Image_Process, "Image_Process", "Image Process", &TImageViewForm::Image_ProcessClick);
    item(Print_Image, "Print_Image", "Print", &TImageViewForm::Print_ImageClick);
    item(Exit_Image, "Exit_Image", "Exit", &TImageViewForm::Exit_ImageClick);
    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    // The height stays 0 until takeProcessToolBar sets it to the bar's height; FormClose sets it
    // back to 0.
    CoolBar1->setFixedHeight(0);
    layout->addWidget(CoolBar1);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAlignment(Qt::AlignCenter);
    // The label is made without a parent; setWidget below hands it to the scroll area, which owns
    // it from then on.
    ImageViewMap = make<TImage>(static_cast<QWidget*>(nullptr), "ImageViewMap");
    ImageViewMap->setAlignment(Qt::AlignCenter);
    ScrollBox1->setWidget(ImageViewMap);
    // The scroll area does not resize the label, so the label keeps the picture's size and the
    // area scrolls when the picture is larger.
    ScrollBox1->setWidgetResizable(false);
    layout->addWidget(ScrollBox1);
    // Removes any file left at TempImagePath before the first picture is written.
    FormCreate();
}

TImageViewForm::~TImageViewForm() {
    FormDestroy();
}

void TImageViewForm::FormCreate() {
    if (!TempImagePath.isEmpty() && QFile::exists(TempImagePath)) QFile::remove(TempImagePath);
}

void TImageViewForm::FormDestroy() {
    if (!TempImagePath.isEmpty() && QFile::exists(TempImagePath)) QFile::remove(TempImagePath);
}

void TImageViewForm::LoadViewImage(const QString& path, int) {
    // A maximized window is restored first so the fit below can set its size.
    if (isMaximized()) showNormal();
    // With no still the viewer keeps what it showed before.
    if (stills_.StillEmpty()) return;
    if (QFile::exists(path)) QFile::remove(path);
    std::string error;
    const ravo::Image24 picture = ravo::stills::ui::toImage24(stills_.CleanStillPicture());
    // The still is written as a 24-bit BMP that replaces the file; on failure the error is logged
    // and the viewer stays unchanged.
    if (!ravo::writeBmpFile(path.toStdString(), picture, ravo::files::ExistingFile::Replace,
                            &error)) {
        ravo::log::append("Exception Error at LoadViewImage");
        return;
    }
    // Read back with the program's own bounded reader (not the pixmap cache, which knows the
    // scratch file only by its name and time to the second).
    ravo::Image24 back;
    if (!ravo::readBmpFile(path.toStdString(), back, &error)) {
        ravo::log::append("Exception Error at LoadViewImage: " + error);
        return;
    }
    // The QImage wraps back's rows without copying them, as blue-green-red byte triples with
    // back's stride; QPixmap::fromImage converts them into the pixmap, so back may go when this
    // function returns.
    const QPixmap shown = QPixmap::fromImage(
        QImage(back.bits(), back.width(), back.height(), back.stride(), QImage::Format_BGR888));
    ImageViewMap->setPixmap(shown);
    // The label takes the picture's size so that the scroll area can scroll it; FitFormToImage
    // reads this size.
    ImageViewMap->resize(shown.size());
    FitFormToImage();
}

void TImageViewForm::FitFormToImage() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a 1024 x 768 work area is assumed.
    const QSize work = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    // Besides the window's frame, the menu bar stands above the parts sized here.
    const QSize frame =
        frameGeometry().size() - size() + QSize(0, MainMenu1 ? MainMenu1->sizeHint().height() : 0);
    const TToolBar* processBar = stills_.ImageProcessToolBar();
    // The filter tool bar's height is reserved whenever the bar exists, whether or not it sits in
    // the cool bar.
    const int bar = processBar ? processBar->height() : 0;
    const ravo::stills::ui::ViewerFit fit =
        ravo::stills::ui::fitViewerToPicture(ImageViewMap->size(), work, frame, bar);
    // The cool bar is never narrower than the menu bar's preferred width, so the menu's items are
    // not cut off.
    CoolBar1->setFixedWidth(std::max(fit.coolBarWidth, MainMenu1->sizeHint().width()));
    ScrollBox1->setFixedSize(fit.scrollBox);
    // The window goes to the top-left corner; adjustSize then fits it around the fixed-size parts.
    move(0, 0);
    adjustSize();
}

void TImageViewForm::ShowViewImage(const QString& path, int kind) {
    LoadViewImage(path, kind);
    // A viewer that is already visible is only brought to the front.
    if (isVisible()) {
        raise();
        activateWindow();
    } else {
        show();
    }
}

void TImageViewForm::UpdateMenu(bool empty, bool processBarShown, bool modified, bool normalSize) {
    auto enable = [](QAction* a, bool on) {
        // A state is set only when it differs, because this runs on every idle update.
        if (a->isEnabled() != on) a->setEnabled(on);
    };
    enable(Image_Process, !empty && !processBarShown);
    enable(Print_Image, !empty);
    enable(Delete_Image, !empty);
    // Save_Image follows modified only when normalSize is false; otherwise it keeps its last
    // state.
    if (!normalSize) enable(Save_Image, modified);
}

void TImageViewForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TntFormShow();
}

void TImageViewForm::TntFormShow() {
    stills_.ViewerShown();
}

void TImageViewForm::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Only a change that makes this window the active one takes the tool bar.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TImageViewForm::FormActivate() {
    takeProcessToolBar();
}

// The main window's filter tool bar moves into the cool bar while it is shown.
void TImageViewForm::takeProcessToolBar() {
    TToolBar* bar = stills_.ImageProcessToolBar();
    // A missing or hidden filter tool bar leaves the cool bar as it is.
    if (!bar || bar->isHidden()) return;
    // Reparenting hides a widget, so show is called after the move; a bar that is already in the
    // cool bar stays where it is.
    if (bar->parentWidget() != CoolBar1) {
        bar->setParent(CoolBar1);
        bar->move(0, 0);
        bar->show();
    }
    // The cool bar takes the bar's height each time, so the layout makes room for it.
    CoolBar1->setFixedHeight(bar->height());
}

void TImageViewForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TImageViewForm::reject() {
    close();
}

void TImageViewForm::FormClose() {
    // The controller is told first; the tool bar is handed back after.
    stills_.ViewerClosing();
    // The filter tool bar goes back under the main window's still.
    TToolBar* bar = stills_.ImageProcessToolBar();
    if (bar && bar->parentWidget() == CoolBar1) {
        // The visibility is read before setParent, which would otherwise leave the bar hidden.
        const bool shown = !bar->isHidden();
        bar->setParent(stills_.ImageProcessToolBarHome());
        // The editor moves its first edit tool bar to the same spot (400, 364).
        bar->move(400, 364);
        bar->setVisible(shown);
    }
    CoolBar1->setFixedHeight(0);
}

void TImageViewForm::Open_ImageClick() {
    stills_.OpenFileClick();
    // After the controller opens a file, the still is written to TempImagePath again and shown.
    LoadViewImage(TempImagePath, 0);
}

void TImageViewForm::Save_ImageClick() {
    stills_.SaveImage_BtnClick();
}

void TImageViewForm::Delete_ImageClick() {
    stills_.DelViewVideo_BtnClick();
    // The picture is cleared only when the delete left no still.
    if (stills_.StillEmpty()) ImageViewMap->clear();
}

void TImageViewForm::Image_ProcessClick() {
    stills_.ImageProcessClick();
    // If the process mode showed the filter tool bar, the bar moves into this window at once.
    takeProcessToolBar();
}

void TImageViewForm::Print_ImageClick() {
    stills_.PrinterImage_BtnClick();
}

void TImageViewForm::Exit_ImageClick() {
    close();
}
