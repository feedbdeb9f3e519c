// The built module's editor in a real X11 window, as a host drives it: the
// module loaded and resumed, a top-level window standing for the host's, the
// editor opened into it and idled, pointer and buttons synthesised through
// XTest (in the editor window's pixels), and what the window shows read back.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "host/plugin_instance.h"
#include "platform/gui/backend/x11_image.h"
#include "window/x_display.h"

namespace window_testing {

struct EditorWindow : ::testing::Test {
    // The host's window size; the editor at scale 2 needs a larger one.
    explicit EditorWindow(unsigned width = 800, unsigned height = 400) : hostWidth(width), hostHeight(height) {}

    void SetUp() override {
        display = SharedDisplay();
        REQUIRE_X_DISPLAY(display);
        std::string error;
        module = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
        ASSERT_TRUE(module) << error;
        plugin = host::PluginInstance::Create(module->Entry());
        ASSERT_TRUE(plugin);
        plugin->Open();
        plugin->SetSampleRate(48000.0f);
        plugin->Resume();
        top = MapHostWindow(display, hostWidth, hostHeight);
    }
    void TearDown() override {
        plugin.reset();
        if (display) XDestroyWindow(display, top);
    }

    bool OpenEditor() {
        return plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(top))) == 1;
    }
    void Idle(int times = 20) {
        for (int i = 0; i < times; ++i) {
            plugin->Dispatch(effEditIdle);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The editor's window: the top-level window's only child.
    Window Child() {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display, top, &root, &parent, &children, &count);
        Window child = count ? children[0] : 0;
        if (children) XFree(children);
        return child;
    }
    // The editor window's width and height as the X server has them.
    std::pair<int, int> ChildSize() {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, Child(), &attributes);
        return {attributes.width, attributes.height};
    }
    // The editor's rectangle as effEditGetRect gives it: width and height.
    std::pair<int, int> Rect() {
        ERect* rect = nullptr;
        if (plugin->Dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect) return {0, 0};
        return {rect->right - rect->left, rect->bottom - rect->top};
    }
    std::uint32_t Shown(int x, int y) {
        std::vector<std::uint32_t> pixel = x11_image::ReadWindow(display, Child(), x, y, 1, 1);
        return pixel.empty() ? 0xFFFFFFFFu : pixel[0] & 0xFFFFFFu;
    }
    void Pointer(int x, int y) {
        int rootX = 0, rootY = 0;
        Window unused;
        XTranslateCoordinates(display, Child(), DefaultRootWindow(display), x, y, &rootX, &rootY, &unused);
        XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
        XSync(display, False);
        Idle(8);
    }
    void Button(bool press, unsigned button = 1) {
        XTestFakeButtonEvent(display, button, press ? True : False, CurrentTime);
        XSync(display, False);
        Idle(8);
    }
    // A press and release with no idle call between them: a tap.
    void Tap(unsigned button) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XSync(display, False);
        Idle(8);
    }
    // The edit requests the host received: begin, automate (with the value)
    // and end, in order.
    std::vector<std::pair<VstInt32, float>> Edits(VstInt32 index) {
        std::vector<std::pair<VstInt32, float>> v;
        for (const host::HostRequest& r : plugin->Requests())
            if ((r.opcode == audioMasterBeginEdit || r.opcode == audioMasterAutomate ||
                 r.opcode == audioMasterEndEdit) && r.index == index)
                v.push_back({r.opcode, r.opt});
        plugin->ClearRequests();
        return v;
    }

    unsigned hostWidth, hostHeight;
    Display* display = nullptr;
    Window top = 0;
    std::unique_ptr<host::Module> module;
    std::unique_ptr<host::PluginInstance> plugin;
};

}  // namespace window_testing
