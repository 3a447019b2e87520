// Window TToolInfoDlg (object ToolInfoDlg), created once at start and living until the program
// ends. The tool status window: one tab per capture tool with its progress, folder buttons,
// Enable/Disable and Close. Non-modal and on top; hidden, never destroyed, when closed.
#pragma once

#include <QDialog>
#include <cstdint>

#include "platform/vcl/Components.h"

class TTntLabeledEdit;
class ToolsController;
class QProgressBar;

class TToolInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit TToolInfoDlg(ToolsController& tools, QWidget* parent = nullptr);

    void ShowInfoForm();
    void CloseInfoForm();
    void HideInfoForm();
    void TITC_InfoUpdate();
    void UpdateFuncStatus();
    void TIVI_SetProgressRange(std::int32_t maximum, std::int32_t minimum);
    void TIVI_SetProgress(std::int32_t position);
    void TIVI_SetStatus(const QString& text);
    void TIIV_SetProgressRange(std::int32_t maximum, std::int32_t minimum);
    void TIIV_SetProgress(std::int32_t position);
    void TIIV_SetStatus(const QString& text);

    void TITC_SavingFolder_BtnClick();
    void TITC_Enable_BtnClick();
    void TIVI_SourceFolder_BtnClick();
    void TIVI_SavingFolder_BtnClick();
    void TIVI_EnDis_BtnClick();
    void TIIV_SourceFolder_BtnClick();
    void TIIV_SavingFolder_BtnClick();
    void TIIV_EnDis_BtnClick();

    // Esc hides the window as its Close buttons do: it is no longer shown by the program.
    void reject() override;

    std::uint8_t InfoShown = 0;
    std::uint8_t HideOnClose = 0;

    TTntPageControl* Tool_Info_PC = nullptr;
    TTntTabSheet *TITC_Info_TS = nullptr, *TIVI_Info_TS = nullptr, *TIIV_Info_TS = nullptr;
    TTntLabeledEdit *TITC_FileType_LE = nullptr, *TITC_FileNum_LE = nullptr,
                    *TITC_StartTime_LE = nullptr, *TITC_IntervalTime_LE = nullptr,
                    *TITC_RecTime_LE = nullptr, *TITC_TotalTime_LE = nullptr,
                    *TITC_FuncStatus_LE = nullptr;
    TTntBitBtn *TITC_SavingFolder_Btn = nullptr, *TITC_Enable_Btn = nullptr,
               *TITC_Close_Btn = nullptr;
    TTntLabel *TIVI_Status_Lab = nullptr, *TIIV_Status_Lab = nullptr;
    QProgressBar *TIVI_ConvertStatus_PB = nullptr, *TIIV_ConvertStatus_PB = nullptr;
    TTntStaticText *TIVI_StatusInfo_ST = nullptr, *TIIV_StatusInfo_ST = nullptr;
    TTntBitBtn *TIVI_SourceFolder_Btn = nullptr, *TIVI_SavingFolder_Btn = nullptr,
               *TIVI_EnDis_Btn = nullptr, *TIVI_Close_Btn = nullptr;
    TTntBitBtn *TIIV_SourceFolder_Btn = nullptr, *TIIV_SavingFolder_Btn = nullptr,
               *TIIV_EnDis_Btn = nullptr, *TIIV_Close_Btn = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Return and Enter act on the focused button only: the window has no default button.
    void keyPressEvent(QKeyEvent* e) override;

private:
    ToolsController& tools_;
};
