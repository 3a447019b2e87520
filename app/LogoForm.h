// TLogoForm: the splash window. Created first, it owns the life of the program:
// its one-second timer hands over to the main window on the fourth tick and,
// once the main window has closed, closes the splash, which ends the program.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "platform/vcl/Components.h"

class TLogoForm : public QWidget {
    Q_OBJECT
public:
    explicit TLogoForm(QWidget* parent = nullptr);

    void FormCreate();
    // One tick of LogoTimer (public so the tick machine can be driven by hand).
    void LogoTimerTimer();
    void TntFormClose();

    TImage* Image1 = nullptr;
    TTntLabel* VersionInfo_Lab = nullptr;
    QTimer* LogoTimer = nullptr;
    std::int32_t SplashTickCount = 0;
    // The splash window was closed: the program is ending (also when that happened before
    // the event loop ran, which then is not entered).
    bool Closed = false;

protected:
    void closeEvent(QCloseEvent* event) override;
};

extern TLogoForm* LogoForm;
