// A seam adapter's hold on the controller it serves. The window makes the adapters before
// the controllers that call them (a controller is built over its seams), so an adapter
// holds the window's owner of the controller and reaches the controller through it once
// the window has made it.
#pragma once

#include <memory>

namespace ravo::app {

template <class Controller>
class ControllerRef {
public:
    explicit ControllerRef(const std::unique_ptr<Controller>& owner) : owner_(owner) {}

    Controller& operator*() const { return *owner_; }
    Controller* operator->() const { return owner_.get(); }

private:
    const std::unique_ptr<Controller>& owner_;
};

}  // namespace ravo::app
