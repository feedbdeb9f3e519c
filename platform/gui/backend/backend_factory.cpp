#include <atomic>

#include "platform/gui/backend/window_backend.h"

namespace {

std::atomic<WindowBackendFactory> currentFactory{&CreatePlatformWindowBackend};

}  // namespace

WindowBackendFactory CurrentWindowBackendFactory() { return currentFactory.load(); }

// A null factory puts the platform's back.
void SetWindowBackendFactory(WindowBackendFactory factory) {
    currentFactory.store(factory ? factory : &CreatePlatformWindowBackend);
}
