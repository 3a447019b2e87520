#include "platform/vcl/IdleHook.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include "platform/vcl/Application.h"

namespace ravo::vcl {

IdleHook::IdleHook(std::function<void()> routine, QObject* parent)
    : QObject(parent), routine_(std::move(routine)) {
    if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &IdleHook::runNow,
                Qt::DirectConnection);
    }
}

IdleHook::~IdleHook() = default;

void IdleHook::runNow() {
    if (running_ || !routine_) return;
    running_ = true;
    runGuarded(routine_);
    running_ = false;
}

}  // namespace ravo::vcl
