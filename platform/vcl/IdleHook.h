// Runs a routine whenever the UI thread is about to wait for events, the way
// the window framework runs a form's idle update. Re-entrant calls (the routine
// itself causing the dispatcher to block) are ignored.
#pragma once

#include <QObject>
#include <functional>

namespace ravo::vcl {

class IdleHook : public QObject {
    Q_OBJECT
public:
    IdleHook(std::function<void()> routine, QObject* parent = nullptr);
    ~IdleHook() override;
    void runNow();

private:
    std::function<void()> routine_;
    bool running_ = false;
};

}  // namespace ravo::vcl
