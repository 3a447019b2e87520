// The main window's side of the capture tools: the Tools-menu wiring and the published
// handler names, each a forward to the tools' controller.
#include "app/MainForm.h"
#include "tools/ToolsController.h"

// Hands all nine menu pointers to the controller with SetMenus before any handler is connected.
// Only the four Tool items get triggered handlers here; VideoCompress, JPG_Quality and the three
// quality items are passed only to the controller.
void TMainForm::WireToolHandlers() {
    ToolsMenus menus;
    menus.TimingCapture_Tool = TimingCapture_Tool;
    menus.Vid2Img_Tool = Vid2Img_Tool;
    menus.Img2Vid_Tool = Img2Vid_Tool;
    menus.InfoStatus_Tool = InfoStatus_Tool;
    menus.VideoCompress = VideoCompress;
    menus.JPG_Quality = JPG_Quality;
    menus.NHeight_Q = NHeight_Q;
    menus.NMiddle_Q = NMiddle_Q;
    menus.NLow_Q = NLow_Q;
    Tools().SetMenus(menus);
    connect(TimingCapture_Tool, &QAction::triggered, this, [this] { TimingCapture_ToolClick(); });
    connect(Vid2Img_Tool, &QAction::triggered, this, [this] { Vid2Img_ToolClick(); });
    connect(Img2Vid_Tool, &QAction::triggered, this, [this] { Img2Vid_ToolClick(); });
    connect(InfoStatus_Tool, &QAction::triggered, this, [this] { InfoStatus_ToolClick(); });
}

// Each handler below forwards to the controller returned by Tools(), with its arguments unchanged.
void TMainForm::TimingCapture_ToolClick() {
    Tools().TimingCapture_ToolClick();
}
void TMainForm::Vid2Img_ToolClick() {
    Tools().Vid2Img_ToolClick();
}
void TMainForm::Img2Vid_ToolClick() {
    Tools().Img2Vid_ToolClick();
}
void TMainForm::InfoStatus_ToolClick() {
    Tools().InfoStatus_ToolClick();
}
// The start flag is passed through as given.
void TMainForm::TimingCaptureCom(bool start) {
    Tools().TimingCaptureCom(start);
}
void TMainForm::TimingCapture_TimerTimer() {
    Tools().TimingCapture_TimerTimer();
}
void TMainForm::ToolActions_Update() {
    Tools().ToolActions_Update();
}
void TMainForm::ToolInformation_InfoSet() {
    Tools().ToolInformation_InfoSet();
}
void TMainForm::StopToolThreads() {
    Tools().StopToolThreads();
}
void TMainForm::CloseToolStatusWindow() {
    Tools().CloseToolStatusWindow();
}
