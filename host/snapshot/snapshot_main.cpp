// brumhold-snapshot: opens a VST 2.4 module's editor in a window of its own,
// as a host does, lets it paint, and saves what the window shows as a PNG.
//   brumhold-snapshot [--plugin PATH] OUTPUT.png
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "host/plugin_instance.h"
#include "platform/gui/backend/x11_image.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "brumhold-snapshot: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string pluginPath = BRUMHOLD_DEFAULT_MODULE;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plugin") == 0 && i + 1 < argc)
            pluginPath = argv[++i];
        else if (argv[i][0] == '-')
            return Fail(std::string("unknown option ") + argv[i] + "\nusage: brumhold-snapshot [--plugin PATH] OUTPUT.png");
        else
            output = argv[i];
    }
    if (output.empty()) return Fail("usage: brumhold-snapshot [--plugin PATH] OUTPUT.png");

    std::string error;
    auto module = host::Module::Load(pluginPath, error);
    if (!module) return Fail(error);
    auto plugin = host::PluginInstance::Create(module->Entry());
    if (!plugin) return Fail(pluginPath + " made no instance");
    if (!(plugin->Effect()->flags & effFlagsHasEditor)) return Fail(pluginPath + " has no editor");
    plugin->Open();
    plugin->SetSampleRate(48000.0f);
    plugin->Resume();

    ERect* rect = nullptr;
    if (!plugin->Dispatch(effEditGetRect, 0, 0, &rect) || !rect) return Fail("the editor gave no size");
    int width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0) return Fail("the editor gave an empty size");

    Display* display = XOpenDisplay(nullptr);
    if (!display) return Fail("cannot open the X display (is DISPLAY set?)");
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event; XNextEvent(display, &event), event.type != MapNotify;) {
    }
    if (plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(window))) != 1)
        return Fail("the editor did not open");
    for (int i = 0; i < 40; ++i) {
        plugin->Dispatch(effEditIdle);
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    std::vector<std::uint32_t> shown = x11_image::ReadWindow(display, window, 0, 0, width, height);
    if (shown.empty()) return Fail("cannot read the window back");
    std::vector<unsigned char> rgb(shown.size() * 3);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        rgb[3 * i] = static_cast<unsigned char>(shown[i] >> 16);
        rgb[3 * i + 1] = static_cast<unsigned char>(shown[i] >> 8);
        rgb[3 * i + 2] = static_cast<unsigned char>(shown[i]);
    }
    plugin->Dispatch(effEditClose);
    plugin->Close();
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    if (!stbi_write_png(output.c_str(), width, height, 3, rgb.data(), width * 3))
        return Fail("cannot write " + output);
    std::printf("%s\n", output.c_str());
    return 0;
}
