// TImageViewForm (object ImageViewForm): a separate window showing the main
// window's still at its own pixel size, with scroll bars when it does not fit the
// screen. Its menu runs the still commands of the stills controller; while
// image-process mode is on it hosts the main window's filter tool bar. The picture comes through
// the scratch file TempImagePath. Created once at start, it lives until the
// program ends; closing it only hides it.
#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

class QMenuBar;
class StillsController;
class QScrollArea;
class QWidget;
class TImage;
class TTntMenuItem;

namespace ravo::stills::ui {

// Sizes of the viewer for a W x H picture on a work area of AW x AH: the window's
// frame takes frameW x frameH (window size minus client size) and the filter tool
// bar T pixels of height. The scroll box shows the picture plus a 4-pixel margin,
// plus 16 for a scroll bar the other direction will need, and never more than fits.
struct ViewerFit {
    int coolBarWidth = 0;
    QSize scrollBox;
};
ViewerFit fitViewerToPicture(QSize picture, QSize workArea, QSize frame, int toolBarHeight);

}  // namespace ravo::stills::ui

class TImageViewForm : public QDialog {
    Q_OBJECT
public:
    // stills: the still shown and the commands of the menu.
    explicit TImageViewForm(StillsController& stills, QWidget* parent = nullptr);
    ~TImageViewForm() override;

    // Writes the still to path (always TempImagePath) and shows it, or focuses the
    // window when it is shown already. kind is passed on and not used.
    void ShowViewImage(const QString& path, int kind);
    void LoadViewImage(const QString& path, int kind);
    void FitFormToImage();
    // The idle update of the menu: Image_Process, Print_Image, Delete_Image and Save_Image.
    void UpdateMenu(bool empty, bool processBarShown, bool modified, bool normalSize);

    void FormCreate();
    void FormDestroy();
    void TntFormShow();
    void FormActivate();
    void FormClose();
    void Open_ImageClick();
    void Save_ImageClick();
    void Delete_ImageClick();
    void Image_ProcessClick();
    void Print_ImageClick();
    void Exit_ImageClick();

    QWidget* CoolBar1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TImage* ImageViewMap = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    TTntMenuItem *Open_Image = nullptr, *Save_Image = nullptr, *Delete_Image = nullptr,
                 *Image_Process = nullptr, *Print_Image = nullptr, *Exit_Image = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Esc closes the window as its close box does (a dialog would only hide).
    void reject() override;
    void changeEvent(QEvent* event) override;

private:
    void takeProcessToolBar();
    StillsController& stills_;
};

extern TImageViewForm* ImageViewForm;
