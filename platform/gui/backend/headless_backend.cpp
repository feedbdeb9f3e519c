// A window that exists only as far as the frame can tell: it opens inside
// any parent, has no events of its own and shows nothing. Tests drive the
// frame's platform* methods directly and read its canvas.
#include "platform/gui/backend/window_backend.h"

namespace {

class HeadlessWindowBackend final : public WindowBackend {
public:
    bool open(void*, int, int) override {
        open_ = true;
        return true;
    }
    void close() override { open_ = false; }
    void pumpEvents() override {}
    void present(const Canvas&) override {}
    void captureMouse(bool) override {}
    void resize(int, int) override {}
    // Any non-null handle will do while open; this object's address is unique.
    void* nativeWindow() const override { return open_ ? const_cast<HeadlessWindowBackend*>(this) : nullptr; }

private:
    bool open_ = false;
};

}  // namespace

std::unique_ptr<WindowBackend> CreateHeadlessWindowBackend(WindowListener&) {
    return std::make_unique<HeadlessWindowBackend>();
}
