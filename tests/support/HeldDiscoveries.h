// Holds up every clip discovery of the media detector, on whatever thread it runs, until
// the test lets them go: a clip that takes the framework's whole time-out to answer. A
// held discovery also ends when its reader calls it off (the detector's stop token), and
// counts that; as a last resort it ends by itself after a minute, so that a program
// waiting on it shows up as a failed test, not as a hung one.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

#include "platform/media/MediaDetector.h"

namespace ravo::test {

class HeldDiscoveries {
public:
    HeldDiscoveries() {
        media::MediaDetector::setDiscoveryWatcher(
            [this](const QString&, std::stop_token stop) { hold(stop); });
    }
    ~HeldDiscoveries() {
        media::MediaDetector::setDiscoveryWatcher({});
        release();
        // A discovery let go may still be on its way out of hold().
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return inside_ == 0; });
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        wake_.notify_all();
    }
    // Discoveries from now on are held again.
    void holdAgain() {
        std::lock_guard lock(mutex_);
        released_ = false;
    }
    int started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }
    int calledOff() const {
        std::lock_guard lock(mutex_);
        return calledOff_;
    }

private:
    void hold(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        ++started_;
        ++inside_;
        wake_.wait_for(lock, stop, std::chrono::minutes(1), [this] { return released_; });
        if (stop.stop_requested() && !released_) ++calledOff_;
        --inside_;
        wake_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    bool released_ = false;
    int started_ = 0, calledOff_ = 0, inside_ = 0;
};

}  // namespace ravo::test
