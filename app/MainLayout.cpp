// The main window's form layout: menu bar, button row, views, list tabs and tool bars.
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTabBar>
#include <functional>

#include "app/MainForm.h"
#include "common/PaintedIcon.h"
#include "common/ProgramPicture.h"
#include "core/Log.h"
#include "platform/system/ProgramFolder.h"
#include "platform/system/WorkWithProgress.h"

using ravo::vcl::make;

namespace {
// Glyphs of the mode buttons, drawn here so the bar needs no picture files.
using ravo::common::paintedIcon;
}  // namespace

// Creates a menu item, gives it an English caption and an optional short-cut, and appends it to
// the menu unless that is null. A null menu leaves the item unplaced, so the caller must add it to
// the menu bar itself. The English caption only lasts until UpdateInterface relabels every
// TTntMenuItem from the language file.
TTntMenuItem* TMainForm::addItem(QMenu* menu, TTntMenuItem*& field, const char* name,
                                 const char* caption, const QKeySequence& shortcut) {
    field = make<TTntMenuItem>(this, name);
    field->setText(QString::fromUtf8(caption));
    // An empty key sequence means no short-cut. Items such as 1280*720 pass QKeySequence() and so
    // get no short-cut, context or repeat setting.
    if (!shortcut.isEmpty()) {
        field->setShortcut(shortcut);
        // The short-cut works anywhere in the main window while it is active, even when its menu
        // is closed.
        field->setShortcutContext(Qt::WindowShortcut);
        // A held short-cut acts once, like a click.
        field->setAutoRepeat(false);
    }
    if (menu) menu->addAction(field);
    return field;
}

// Makes a separator item. The menu is used without a null check, so it must not be null.
// Relabelling keeps it a separator only while the language file gives its caption as "-"; any
// other text turns it into a plain item.
TTntMenuItem* TMainForm::addSeparator(QMenu* menu, TTntMenuItem*& field, const char* name) {
    field = make<TTntMenuItem>(this, name);
    field->setSeparator(true);
    menu->addAction(field);
    return field;
}

// Fills the menu bar in order: File, Setting, Window, Tool and Language menus, then three bare
// items (About, the magnification caption and the field-of-view text). Every item is kept in a
// TMainForm field, and the language code reads those fields later.
void TMainForm::BuildMainMenu() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // Keeps the bar inside the window rather than in a platform-wide menu bar, so the bare items
    // at its end stay visible beside the menus.
    MainMenu1->setNativeMenuBar(false);

    // Each top-level entry is an item with a sub-menu named after it plus "Menu" (File gives
    // FileMenu). The menu is created with the window as parent, so collectOwned still reaches its
    // items.
    auto topMenu = [this](TTntMenuItem*& field, const char* name, const char* caption,
                          QMenu*& menu) {
        addItem(nullptr, field, name, caption);
        menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(name) + QStringLiteral("Menu"));
        // The item opens the menu; adding the item to the bar is what shows the menu's title
        // there.
        field->setMenu(menu);
        MainMenu1->addAction(field);
    };

    topMenu(File, "File", "File", FileMenu);
    addItem(FileMenu, OpenFile, "OpenFile", "Open File", QKeySequence(Qt::CTRL | Qt::Key_O));
    addItem(FileMenu, SaveFile, "SaveFile", "Save File", QKeySequence(Qt::CTRL | Qt::Key_S));
    addSeparator(FileMenu, NDash1, "NDash1");
    addItem(FileMenu, PrintSet, "PrintSet", "Printer Setting");
    addItem(FileMenu, PrintImage, "PrintImage", "Print...", QKeySequence(Qt::CTRL | Qt::Key_P));
    addSeparator(FileMenu, NDash2, "NDash2");
    addItem(FileMenu, Exit, "Exit", "Exit", QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(Exit, &QAction::triggered, this, [this] { ExitClick(); });
    ravo::sys::Job::letThrough(Exit);  // a quit while a clip is finished behind the window

    topMenu(Setting, "Setting", "Setting", SettingMenu);
    addItem(SettingMenu, DevicesEnum, "DevicesEnum", "Devices");
    // The Devices sub-menu is left empty here.
    DevicesMenu = new QMenu(this);
    DevicesMenu->setObjectName(QStringLiteral("DevicesEnumMenu"));
    DevicesEnum->setMenu(DevicesMenu);
    addItem(SettingMenu, VideoFormat, "VideoFormat", "Video Format");
    addItem(SettingMenu, VideoSource, "VideoSource", "Video Sourec");
    addItem(SettingMenu, VideoCompress, "VideoCompress", "Video Compress");
    addSeparator(SettingMenu, NDash3, "NDash3");
    addItem(SettingMenu, JPG_Quality, "JPG_Quality", "JPG Quility");
    JpgQualityMenu = new QMenu(this);
    JpgQualityMenu->setObjectName(QStringLiteral("JPG_QualityMenu"));
    JPG_Quality->setMenu(JpgQualityMenu);
    // A QActionGroup is exclusive by default, so checking one quality unchecks the other two.
    JpgQualityGroup = new QActionGroup(this);
    for (auto [field, name, caption] :
         {std::tuple{&NHeight_Q, "NHeight_Q", "Height"},
          std::tuple{&NMiddle_Q, "NMiddle_Q", "Middle"}, std::tuple{&NLow_Q, "NLow_Q", "Low"}}) {
        addItem(JpgQualityMenu, *field, name, caption);
        (*field)->setCheckable(true);
        JpgQualityGroup->addAction(*field);
    }
    // Middle is the quality checked at start.
    NMiddle_Q->setChecked(true);
    addSeparator(SettingMenu, NDash4, "NDash4");
    addItem(SettingMenu, AutoSave, "AutoSave", "Auto Save");
    AutoSave->setCheckable(true);
    addItem(SettingMenu, SetMJPGPreview, "SetMJPGPreview", "MJPG Preview");
    SetMJPGPreview->setCheckable(true);

    topMenu(WindowSize, "WindowSize", "Window", WindowSizeMenu);
    // Exclusive as well: only one window size is checked at a time.
    WindowSizeGroup = new QActionGroup(this);
    struct SizeItem {
        TTntMenuItem** field;
        const char* name;
        const char* caption;
        QKeySequence key;
    };
    const SizeItem sizes[] = {
        {&NNormal_Screen, "NNormal_Screen", "Normal", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {&N640_480_Screen, "N640_480_Screen", "640*480", QKeySequence(Qt::CTRL | Qt::Key_F1)},
        {&N800_600_Screen, "N800_600_Screen", "800*600", QKeySequence(Qt::CTRL | Qt::Key_F2)},
        {&N1024_576_Screen, "N1024_576_Screen", "1024*576(16:9)",
         QKeySequence(Qt::CTRL | Qt::Key_F3)},
        {&N1024_768_Screen, "N1024_768_Screen", "1024*768", QKeySequence(Qt::CTRL | Qt::Key_F4)},
        {&N1280_720_Screen, "N1280_720_Screen", "1280*720(16:9)", QKeySequence()},
        {&N1280_800_Screen, "N1280_800_Screen", "1280*800", QKeySequence(Qt::CTRL | Qt::Key_F5)},
        {&N1280_960_Screen, "N1280_960_Screen", "1280*960", QKeySequence(Qt::CTRL | Qt::Key_F6)},
        {&N1600_1200_Screen, "N1600_1200_Screen", "1600*1200", QKeySequence(Qt::CTRL | Qt::Key_F7)},
        {&NFull_Screen_4_3, "NFull_Screen_4_3", "Full Screen (4:3)",
         QKeySequence(Qt::CTRL | Qt::Key_F8)},
        {&NFull_Screen, "NFull_Screen", "Full Screen", QKeySequence(Qt::CTRL | Qt::Key_F9)},
        {&NBy_Resolution, "NBy_Resolution", "By Resolution", QKeySequence(Qt::CTRL | Qt::Key_R)},
    };
    // Each size item is checkable and joins the exclusive group. Only the entries with a key
    // sequence get a short-cut (Ctrl+N, Ctrl+F1 and so on).
    for (const SizeItem& s : sizes) {
        addItem(WindowSizeMenu, *s.field, s.name, s.caption, s.key);
        (*s.field)->setCheckable(true);
        WindowSizeGroup->addAction(*s.field);
    }
    addSeparator(WindowSizeMenu, NDash5, "NDash5");
    addItem(WindowSizeMenu, NDevCtrlToolbar, "NDevCtrlToolbar", "Device Control Toolbar",
            QKeySequence(Qt::CTRL | Qt::Key_D));
    NDevCtrlToolbar->setCheckable(true);
    // The toolbar item joins the size group, so checking it clears the checked size, and checking
    // a size clears it.
    WindowSizeGroup->addAction(NDevCtrlToolbar);
    // Normal is the size checked at start.
    NNormal_Screen->setChecked(true);

    topMenu(Tool, "Tool", "Tool", ToolMenu);
    addItem(ToolMenu, OpenDirector, "OpenDirector", "Open Director");
    OpenDirectorMenu = new QMenu(this);
    OpenDirectorMenu->setObjectName(QStringLiteral("OpenDirectorMenu"));
    OpenDirector->setMenu(OpenDirectorMenu);
    addItem(OpenDirectorMenu, BmpDir, "BmpDir", "BMP Director", QKeySequence(Qt::CTRL | Qt::Key_B));
    addItem(OpenDirectorMenu, JpgDir, "JpgDir", "JPG Director", QKeySequence(Qt::CTRL | Qt::Key_J));
    addItem(OpenDirectorMenu, AviDir, "AviDir", "AVI Director", QKeySequence(Qt::CTRL | Qt::Key_A));
    addItem(ToolMenu, RestoreDefaultPath, "RestoreDefaultPath", "Restore Default Path");
    addSeparator(ToolMenu, NDash6, "NDash6");
    addItem(ToolMenu, MotionCapture_Tool, "MotionCapture_Tool", "Motion Capture");
    addItem(ToolMenu, TimingCapture_Tool, "TimingCapture_Tool", "Timing  Capture");
    addItem(ToolMenu, Vid2Img_Tool, "Vid2Img_Tool", "Video to Image");
    addItem(ToolMenu, Img2Vid_Tool, "Img2Vid_Tool", "Image to Video");
    addSeparator(ToolMenu, NDash7, "NDash7");
    addItem(ToolMenu, InfoStatus_Tool, "InfoStatus_Tool", "Information Status");
    addItem(ToolMenu, MeasurementInfo_Tool, "MeasurementInfo_Tool", "Measurement Info");
    addItem(ToolMenu, ImageViewer_Tool, "ImageViewer_Tool", "Image Viewer");

    // The language items use the same order as the language table in MainLanguage.cpp. That code
    // offers a language only while its item exists and is visible.
    topMenu(Language, "Language", "Language", LanguageMenu);
    LanguageGroup = new QActionGroup(this);
    struct LangItem {
        TTntMenuItem** field;
        const char* name;
        const char* caption;
    };
    const LangItem langs[] = {
        {&Lang_English, "Lang_English", "English"},
        {&Lang_ChineseTradition, "Lang_ChineseTradition", "Chinese (Traditional)"},
        {&Lang_ChineseSimplified, "Lang_ChineseSimplified", "Chinese (Simplified)"},
        {&Lang_Japanese, "Lang_Japanese", "Japanese"},
        {&Lang_German, "Lang_German", "German"},
        {&Lang_Russian, "Lang_Russian", "Russian"},
        {&Lang_Korean, "Lang_Korean", "Korean"},
        {&Lang_Polish, "Lang_Polish", "Polish"},
        {&Lang_Spanish, "Lang_Spanish", "Spanish"},
        {&Lang_French, "Lang_French", "French"},
        {&Lang_Portuguese, "Lang_Portuguese", "Portuguese"},
    };
    // Checkable items in one exclusive group, so SetCheckedLang checking one clears the check of
    // the language used before.
    for (const LangItem& l : langs) {
        addItem(LanguageMenu, *l.field, l.name, l.caption);
        (*l.field)->setCheckable(true);
        LanguageGroup->addAction(*l.field);
    }

    // About sits straight on the bar, with no menu.
    addItem(nullptr, About, "About", "About");
    MainMenu1->addAction(About);
    // Disabled, so it only shows text: UpdateInterface replaces "nX" with
    // Globals.MagnificationCaption.
    addItem(nullptr, mmMagniShow, "mmMagniShow", "nX");
    mmMagniShow->setEnabled(false);
    MainMenu1->addAction(mmMagniShow);
    // Starts with no text.
    addItem(nullptr, mmFovDistInfo, "mmFovDistInfo", "");
    MainMenu1->addAction(mmFovDistInfo);
}

// Lays out the central widget in fixed pixel positions: a button row on top, the still view on the
// right, the list tabs at the bottom, and a hidden log list with its timer. It needs
// centralWidget() to be set already.
void TMainForm::BuildComponents() {
    QWidget* client = centralWidget();

    // The button row: ten 80 x 60 slots, each a grey twin picture under its button.
    const char* panelNames[] = {"Panel1_Bitbtn", "Panel2_Bitbtn", "Panel3_Bitbtn", "Panel4_Bitbtn",
                                "Panel5_Bitbtn", "Panel6_Bitbtn", "Panel7_Bitbtn", "Panel8_Bitbtn",
                                "Panel9_Bitbtn", "Panel10_Bitbtn"};
    const char* imageNames[] = {"Image1_Bitbtn", "Image2_Bitbtn", "Image3_Bitbtn", "Image4_Bitbtn",
                                "Image5_Bitbtn", "Image6_Bitbtn", "Image7_Bitbtn", "Image8_Bitbtn",
                                "Image9_Bitbtn", "Image10_Bitbtn"};
    TTntBitBtn** buttons[] = {&Connect_Btn,     &CaptureImage_Btn, &SaveImage_Btn,
                              &EditorImage_Btn, &DelViewVideo_Btn, &RecordVideo_Btn,
                              &PlayVideo_Btn,   &ImageProcess_Btn, &PrinterImage_Btn,
                              &Exit_Btn};
    const char* buttonNames[] = {"Connect_Btn",     "CaptureImage_Btn", "SaveImage_Btn",
                                 "EditorImage_Btn", "DelViewVideo_Btn", "RecordVideo_Btn",
                                 "PlayVideo_Btn",   "ImageProcess_Btn", "PrinterImage_Btn",
                                 "Exit_Btn"};
    // Slot i sits at x = 80 * i, so the ten slots fill 0 to 800 (slot 9 starts at 720). In each
    // panel the picture is created before the button, so the button is stacked above it. Flat
    // buttons let the picture show through. BtnLanguage_HintSet gives each picture the same
    // tooltip as its button.
    for (int i = 0; i < 10; ++i) {
        PanelBitbtn[i] = make<TPanel>(client, panelNames[i]);
        PanelBitbtn[i]->setGeometry(80 * i, 0, 80, 60);
        ImageBitbtn[i] = make<TImage>(PanelBitbtn[i], imageNames[i]);
        ImageBitbtn[i]->setGeometry(0, 0, 80, 60);
        *buttons[i] = make<TTntBitBtn>(PanelBitbtn[i], buttonNames[i]);
        (*buttons[i])->setGeometry(0, 0, 80, 60);
        (*buttons[i])->setIconSize(QSize(80, 60));
        (*buttons[i])->setFlat(true);
    }
    // Exit_Btn is allowed through a running job, as the Exit menu item is.
    connect(Exit_Btn, &QPushButton::clicked, this, [this] { Exit_BtnClick(); });
    ravo::sys::Job::letThrough(Exit_Btn);

    // The logo picture of the form; moved onto the logo panel by the constructor.
    Image = make<TImage>(client, "Image");
    Image->hide();

    // Still view.
    Panel1 = make<TPanel>(client, "Panel1");
    // Right half under the button row: x 400 to 800, y 64 to 364. The tool bars start where it
    // ends, at y 364.
    Panel1->setGeometry(400, 64, 400, 300);
    Panel1->setFrameShape(QFrame::StyledPanel);
    // The placeholder of the empty still view: the program's logo, faded, under the still.
    LogoImage_RW = make<TImage>(Panel1, "LogoImage_RW");
    LogoImage_RW->setGeometry(0, 0, 400, 300);
    LogoImage_RW->setAlignment(Qt::AlignCenter);
    {
        // When the logo cannot be loaded, the placeholder stays empty.
        const QPixmap logo = ravo::common::loadProgramPicture(ravo::sys::programFolder() +
                                                              QStringLiteral("Bitmap/Logo.bmp"));
        if (!logo.isNull()) {
            // The logo is drawn at 35% opacity over the panel's background colour, which fades it
            // toward that colour.
            QPixmap faded(logo.size());
            faded.fill(Panel1->palette().color(QPalette::Window));
            QPainter p(&faded);
            p.setOpacity(0.35);
            p.drawPixmap(0, 0, logo);
            p.end();
            LogoImage_RW->setPixmap(faded);
            LogoImage_RW->setScaledContents(true);
        }
    }
    // Created after the logo with the same geometry, so the still is stacked above the
    // placeholder.
    ViewImage_RW = make<TImage>(Panel1, "ViewImage_RW");
    ViewImage_RW->setGeometry(0, 0, 400, 300);
    ViewImage_RW->setAlignment(Qt::AlignCenter);

    // List tabs.
    PageControl1 = make<TTntPageControl>(client, "PageControl1");
    // Begins at y 400, below the tool-bar rows, and is 801 wide.
    PageControl1->setGeometry(0, 400, 801, 153);
    // The tab row shares its line with the mode bar at x 277: narrow tab margins keep
    // the three tab names of every language left of it.
    PageControl1->tabBar()->setStyleSheet(
        QStringLiteral("QTabBar::tab { padding: 2px 5px; margin-right: 1px;"
                       " border: 1px solid palette(mid); border-bottom: none;"
                       " border-top-left-radius: 3px; border-top-right-radius: 3px;"
                       " background: palette(button); }"
                       "QTabBar::tab:selected { background: palette(base); }"));
    // The sheets are created with no parent; addTab then places them inside the tab widget, which
    // is how setTabSheetCaption finds it by walking up the parents. Their names (TabSheet1 to
    // TabSheet3) differ from the field names.
    BmpTabSheet = make<TTntTabSheet>(static_cast<QWidget*>(nullptr), "TabSheet1");
    JpgTabSheet = make<TTntTabSheet>(static_cast<QWidget*>(nullptr), "TabSheet2");
    AviTabSheet = make<TTntTabSheet>(static_cast<QWidget*>(nullptr), "TabSheet3");
    PageControl1->addTab(BmpTabSheet, QStringLiteral("BMP  Image"));
    PageControl1->addTab(JpgTabSheet, QStringLiteral("JPG  Image"));
    PageControl1->addTab(AviTabSheet, QStringLiteral("AVI  Video"));
    // Index 1, the JPG tab, is shown first.
    PageControl1->setCurrentIndex(1);
    // Thumbnails, page labels, steppers, folder buttons, the pop-up menu and the
    // still-file commands (app/MainStillsBars.cpp).
    BuildListTabs();

    // Hidden log list and the list timer.
    Memo2 = make<TMemo>(client, "Memo2");
    Memo2->hide();
    Memo2->setReadOnly(true);
    // Only its last lines are kept: a loaded table logs every cell, and a long run logs on.
    Memo2->setMaximumBlockCount(ravo::log::kListLines);
    // Starts at once and calls ListImage_TimerTimer every 500 ms, twice a second, for as long as
    // the window lives.
    ListImage_Timer = new QTimer(this);
    ListImage_Timer->setObjectName(QStringLiteral("ListImage_Timer"));
    ListImage_Timer->setInterval(500);
    connect(ListImage_Timer, &QTimer::timeout, this, [this] { ListImage_TimerTimer(); });
    ListImage_Timer->start();
}

// Places the tool bars. Each bar is created only when its field is still null, so a second call
// only resets positions and visibility. The mode bar and the video-control controls are also built
// only once.
void TMainForm::BuildToolBars() {
    QWidget* client = centralWidget();
    // Every bar is 29 high and starts hidden. Left-hand bars share x 0, y 364, and right-hand ones
    // share x 400, so the bars in each group overlap one another.
    auto bar = [&](TToolBar*& field, const char* name, int left, int top, int width) {
        if (!field) field = make<TToolBar>(client, name);
        field->setGeometry(left, top, width, 29);
        field->hide();
    };
    bar(Compare_ToolBar, "Compare_ToolBar", 0, 364, 400);
    bar(Cross_ToolBar, "Cross_ToolBar", 0, 364, 400);
    bar(VideoCtrl_ToolBar, "VideoCtrl_ToolBar", 0, 364, 400);
    bar(DrawRuler_ToolBar, "DrawRuler_ToolBar", 0, 364, 400);
    bar(SceneMode_ToolBar, "SceneMode_ToolBar", 0, 364, 400);
    bar(SceneControl_ToolBar, "SceneControl_ToolBar", 0, 364, 400);
    bar(MideaPlay_ToolBar, "MideaPlay_ToolBar", 0, 364, 400);
    bar(ToolBar_ImageEdit1, "ToolBar_ImageEdit1", 400, 364, 401);
    bar(ToolBar_ImageEdit2, "ToolBar_ImageEdit2", 400, 392, 401);
    bar(ToolBar_ImageProcess, "ToolBar_ImageProcess", 400, 364, 400);
    bar(CompareProcess_ToolBar, "CompareProcess_ToolBar", 400, 364, 400);
    bar(QZ32_DevCtrl_ToolBar, "QZ32_DevCtrl_ToolBar", 0, 364, 400);

    if (!ChangeMode_ToolBar) {
        ChangeMode_ToolBar = make<TToolBar>(client, "ChangeMode_ToolBar");
        // Mode buttons are 24 pixels apart (x 1, 25, 49, 73, 97), checkable and flat until
        // hovered.
        auto button = [&](TTntToolButton*& field, const char* name, int x) {
            field = make<TTntToolButton>(ChangeMode_ToolBar, name);
            field->setGeometry(x, 2, 24, 25);
            field->setCheckable(true);
            field->setAutoRaise(true);
        };
        // Scene control and device control share the last place; one of them is shown.
        button(ChangeModeTB_Compare, "ChangeModeTB_Compare", 1);
        button(ChangeModeTB_Cross, "ChangeModeTB_Cross", 25);
        button(ChangeModeTB_VideoCtrl, "ChangeModeTB_VideoCtrl", 49);
        button(ChangeModeTB_Draw, "ChangeModeTB_Draw", 73);
        button(ChangeModeTB_SceneCtrl, "ChangeModeTB_SceneCtrl", 97);
        button(ChangeModeTB_DeviceCtrl, "ChangeModeTB_DeviceCtrl", 97);
        // For slider i the knob is at x 5 + 5 * ((2i) mod 3) + 1: i = 0 gives 6, i = 1 gives 16, i
        // = 2 gives 11, on lines at y 5, 10 and 15. Video control and scene control share this
        // icon.
        const QIcon controls = paintedIcon([](QPainter& p) {  // three sliders
            for (int i = 0; i < 3; ++i) {
                const int y = 5 + 5 * i;
                p.drawLine(3, y, 17, y);
                p.setBrush(QColor(40, 170, 160));
                p.drawEllipse(QPointF(5 + 5 * ((i * 2) % 3) + 1, y), 2.2, 2.2);
            }
        });
        ChangeModeTB_VideoCtrl->setIcon(controls);
        ChangeModeTB_SceneCtrl->setIcon(controls);
        ChangeModeTB_Compare->setIcon(paintedIcon([](QPainter& p) {  // picture over picture
            p.drawRect(QRectF(2, 3, 11, 9));
            p.setBrush(QColor(40, 170, 160, 150));
            p.drawRect(QRectF(7, 8, 11, 9));
        }));
        ChangeModeTB_DeviceCtrl->setIcon(paintedIcon([](QPainter& p) {  // camera head and lens
            p.drawRect(QRectF(5, 2, 10, 8));
            p.setBrush(QColor(40, 170, 160));
            p.drawPolygon(
                QPolygonF({QPointF(6, 10), QPointF(14, 10), QPointF(12, 16), QPointF(8, 16)}));
            p.drawLine(QPointF(10, 16), QPointF(10, 19));
        }));
        ChangeModeTB_Cross->setIcon(paintedIcon([](QPainter& p) {  // cross-hair
            p.drawEllipse(QRectF(4, 4, 12, 12));
            p.drawLine(10, 1, 10, 19);
            p.drawLine(1, 10, 19, 10);
        }));
        ChangeModeTB_Draw->setIcon(paintedIcon([](QPainter& p) {  // ruler and line
            p.drawRect(QRectF(2, 12, 16, 6));
            for (int x = 5; x < 18; x += 3) p.drawLine(x, 12, x, 15);
            p.drawLine(3, 9, 17, 2);
        }));
    }
    // Width 123 holds the five places (the last ends at 97 + 24 = 121). Starting at 277, the bar
    // ends at x 400, where the still view begins.
    ChangeMode_ToolBar->setGeometry(277, 392, 123, 29);
    ChangeMode_ToolBar->show();
    // At 97 only device control is shown; scene control stays hidden.
    ChangeModeTB_SceneCtrl->hide();
    ChangeModeTB_Compare->show();
    ChangeModeTB_VideoCtrl->show();
    ChangeModeTB_DeviceCtrl->show();
    ChangeModeTB_Cross->show();
    ChangeModeTB_Draw->show();
    if (QZ32_DevCtrl_LensType) QZ32_DevCtrl_LensType->show();  // on the head bar
    // Hidden items are still created. For the language items alone, hiding decides whether a
    // language is offered.
    MotionCapture_Tool->setVisible(false);
    NDash5->setVisible(true);
    NDevCtrlToolbar->setVisible(true);
    // The two 16:9 sizes are hidden but stay in the exclusive group.
    N1024_576_Screen->setVisible(false);
    N1280_720_Screen->setVisible(false);
    QZ32_DevCtrl_ToolBar->resize(400, 29);

    // Video-control bar: three track bars and their dividers.
    if (!VideoCtrlTB_BrightnessTKB) {
        auto track = [&](TTntTrackBar*& field, const char* name) {
            field = make<TTntTrackBar>(VideoCtrl_ToolBar, name);
        };
        auto divider = [&](TTntToolButton*& field, const char* name) {
            field = make<TTntToolButton>(VideoCtrl_ToolBar, name);
            field->setEnabled(false);
        };
        track(VideoCtrlTB_BrightnessTKB, "VideoCtrlTB_BrightnessTKB");
        divider(VideoCtrlTB_TabDiv3, "VideoCtrlTB_TabDiv3");
        track(VideoCtrlTB_ContrastTKB, "VideoCtrlTB_ContrastTKB");
        divider(VideoCtrlTB_TabDiv4, "VideoCtrlTB_TabDiv4");
        track(VideoCtrlTB_ExposureTKB, "VideoCtrlTB_ExposureTKB");
        divider(VideoCtrlTB_TabDiv5, "VideoCtrlTB_TabDiv5");
        VideoCtrlTB_WhiteBlanceSet =
            make<TTntToolButton>(VideoCtrl_ToolBar, "VideoCtrlTB_WhiteBlanceSet");
        divider(VideoCtrlTB_TabDiv6, "VideoCtrlTB_TabDiv6");
    }
    // Brightness covers 123 to 195 and its divider 195 to 199. The 23-pixel gap up to 222 is kept
    // for a button, and the same holds after 298 up to the exposure bar at 321.
    VideoCtrlTB_BrightnessTKB->setGeometry(123, 2, 72, 25);
    VideoCtrlTB_TabDiv3->setGeometry(195, 2, 4, 25);  // the contrast button follows
    VideoCtrlTB_ContrastTKB->setGeometry(222, 2, 72, 25);
    VideoCtrlTB_TabDiv4->setGeometry(294, 2, 4, 25);  // the exposure button follows
    VideoCtrlTB_ExposureTKB->setGeometry(321, 2, 72, 25);
    // The last divider runs 393 to 400, so the row ends at the bar's 400-pixel width.
    VideoCtrlTB_TabDiv5->setGeometry(393, 2, 7, 25);
    // The white-balance button and its divider are created but kept hidden.
    VideoCtrlTB_WhiteBlanceSet->hide();
    VideoCtrlTB_TabDiv6->hide();
}
