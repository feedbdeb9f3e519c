// The LV2 editor as a user meets it: jalv (its GTK host, which embeds the
// plug-in's X11 editor) runs the bundle against a dummy JACK server of the
// test's own, under the virtual X display the test runs in. What the
// editor's window shows there must be the panel: pixel for pixel what the
// VST module's editor shows in a window of the test's own at the same
// settings, and its background the panel's art. jalv's own generic controls
// restore a state naming the cabinet file and show its path.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "host/plugin_instance.h"
#include "host/vst_module.h"
#include "platform/gui/backend/x11_image.h"
#include "standalone/jack_fixture.h"
#include "window/x_display.h"

namespace {

constexpr int kWidth = 736, kHeight = 312;
using Pixels = std::vector<std::uint32_t>;

// The editor's window in the tree under root: the viewable window of the
// panel's size that offers itself for embedding (_XEMBED_INFO); 0 if none.
Window FindEditor(Display* display, Window root) {
    const Atom embedInfo = XInternAtom(display, "_XEMBED_INFO", True);
    if (embedInfo == None) return 0;
    std::function<Window(Window)> search = [&](Window window) -> Window {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
            attributes.width == kWidth && attributes.height == kHeight) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(display, window, embedInfo, 0, 2, False, AnyPropertyType, &type, &format, &count,
                               &after, &data);
            if (data) XFree(data);
            if (type != None) return window;
        }
        Window rootReturn, parent, *children = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (XQueryTree(display, window, &rootReturn, &parent, &children, &n))
            for (unsigned i = 0; i < n && !found; ++i) found = search(children[i]);
        if (children) XFree(children);
        return found;
    };
    return search(root);
}

// The VST module's editor at its defaults in a window of the test's own,
// away from where jalv's window opens; what it shows once it has painted.
Pixels ModuleEditorPanel(Display* display) {
    std::string error;
    auto module = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
    if (!module) return {};
    auto plugin = host::PluginInstance::Create(module->Entry());
    if (!plugin) return {};
    plugin->Open();
    plugin->SetSampleRate(48000.0f);
    plugin->Resume();
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 1000, 600, kWidth, kHeight, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event; XNextEvent(display, &event), event.type != MapNotify;) {
    }
    Pixels shown;
    if (plugin->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(window))) == 1) {
        for (int i = 0; i < 40; ++i) {
            plugin->Dispatch(effEditIdle);
            XSync(display, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        shown = x11_image::ReadWindow(display, window, 0, 0, kWidth, kHeight);
        plugin->Dispatch(effEditClose);
    }
    plugin->Close();
    XDestroyWindow(display, window);
    XSync(display, False);
    return shown;
}

std::size_t Differing(const Pixels& a, const Pixels& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) count += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
    return count;
}

void WritePng(const std::string& path, const Pixels& pixels) {
    std::vector<unsigned char> rgb;
    for (std::uint32_t p : pixels)
        for (int shift : {16, 8, 0}) rgb.push_back(static_cast<unsigned char>(p >> shift));
    if (pixels.size() == static_cast<std::size_t>(kWidth) * kHeight)
        stbi_write_png(path.c_str(), kWidth, kHeight, 3, rgb.data(), kWidth * 3);
}

using JalvEditor = standalone_test::JackFixture;

TEST_F(JalvEditor, ShowsThePanelWithItsArt) {
    Display* display = window_testing::SharedDisplay();
    REQUIRE_X_DISPLAY(display);
    const Pixels expected = ModuleEditorPanel(display);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kWidth) * kHeight) << "the module's editor did not open";

    // jalv takes the bundle from LV2_PATH, the server from the environment
    // the fixture set, and the display from the test's.
    standalone_test::Child jalv({BRUMHOLD_JALV, "urn:brumhold:preamp"},
                                {"LV2_PATH=" BRUMHOLD_LV2_DIR, "NO_AT_BRIDGE=1", "GTK_A11Y=none"},
                                (dir_ / "jalv.log").string());
    ASSERT_TRUE(jalv.Running());
    Window editor = 0;
    Pixels shown;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!editor) editor = FindEditor(display, DefaultRootWindow(display));
        if (!editor) continue;
        shown = x11_image::ReadWindow(display, editor, 0, 0, kWidth, kHeight);
        if (Differing(shown, expected) == 0) break;  // painted
    }
    const auto log = standalone_test::ReadBytes(dir_ / "jalv.log");
    ASSERT_NE(editor, 0u) << "no editor window in jalv; its output:\n" << std::string(log.begin(), log.end());
    // Kept beside the tests' work folders for a look.
    const std::string picture = BRUMHOLD_TEST_WORK "/jalv_editor.png";
    std::filesystem::create_directories(BRUMHOLD_TEST_WORK);
    WritePng(picture, shown);
    EXPECT_EQ(Differing(shown, expected), 0u) << "see " << picture;

    // Both are the panel's art, not two black panels alike.
    int width = 0, height = 0, channels = 0;
    stbi_uc* skin = stbi_load(BRUMHOLD_SOURCE_DIR "/res/skin2.png", &width, &height, &channels, 3);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (auto [x, y] : {std::pair{30, 30}, std::pair{400, 120}, std::pair{700, 290}}) {
        const stbi_uc* p = skin + 3 * (y * width + x);
        const std::uint32_t art = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        EXPECT_EQ(shown[static_cast<std::size_t>(y * width + x)] & 0xFFFFFFu, art) << x << "," << y;
    }
    stbi_image_free(skin);
}

std::string Base64(const std::vector<unsigned char>& bytes) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (left > 2 ? std::uint32_t{bytes[i + 2]} : 0);
        text += kDigits[(n >> 18) & 63];
        text += kDigits[(n >> 12) & 63];
        text += left > 1 ? kDigits[(n >> 6) & 63] : '=';
        text += left > 2 ? kDigits[n & 63] : '=';
    }
    return text;
}

// A state folder as jalv saves one: the settings (Cabinet at User) and the
// cabinet file, a response of one sample, beside it.
void WriteCabinetState(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::ofstream ir(folder / "ir.wav", std::ios::binary);
    const unsigned char wav[] = {'R', 'I', 'F', 'F', 38, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                 1, 0, 1, 0, 0x80, 0xBB, 0, 0, 0, 0x77, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 2, 0,
                                 0, 0, 0, 0x10};
    ir.write(reinterpret_cast<const char*>(wav), sizeof wav);
    std::string error;
    auto module = host::Module::Load(BRUMHOLD_MODULE_PATH, error);
    ASSERT_TRUE(module) << error;
    auto plugin = host::PluginInstance::Create(module->Entry());
    ASSERT_TRUE(plugin);
    plugin->Open();
    plugin->SetParameter(15, 1.0f);  // Cabinet: User
    const std::vector<unsigned char> chunk = plugin->GetChunk(false);
    plugin->Close();
    std::ofstream(folder / "manifest.ttl")
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
           "<state.ttl> a pset:Preset ; lv2:appliesTo <urn:brumhold:preamp> ; rdfs:seeAlso <state.ttl> .\n";
    std::ofstream(folder / "state.ttl")
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
           "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
           "<> a pset:Preset ;\n  lv2:appliesTo <urn:brumhold:preamp> ;\n"
           "  lv2:port [ lv2:symbol \"cabinet\" ; pset:value 5.0 ] ;\n"
           "  state:state [\n    <urn:brumhold:preamp:cabinet_file> <ir.wav> ;\n"
           "    <urn:brumhold:preamp:state> [ a <urn:brumhold:chunk> ; rdf:value \""
        << Base64(chunk) << "\"^^xsd:base64Binary ]\n  ] .\n";
}

// jalv's generic controls list the cabinet file (a file chooser, in the
// picture kept for a look) and, restoring a state that names it, hear the
// plug-in answer its patch:Get with the file's path, made absolute by jalv.
TEST_F(JalvEditor, GenericControlsRestoreAndShowTheCabinetFile) {
    Display* display = window_testing::SharedDisplay();
    REQUIRE_X_DISPLAY(display);
    const std::filesystem::path state = dir_ / "state";
    WriteCabinetState(state);
    ASSERT_FALSE(HasFatalFailure());
    // Its dump line by line, so the log shows each message as it comes.
    standalone_test::Child jalv({"/usr/bin/stdbuf", "-oL", BRUMHOLD_JALV, "-g", "-d", "-l", state.string(),
                                 "urn:brumhold:preamp"},
                                {"LV2_PATH=" BRUMHOLD_LV2_DIR, "NO_AT_BRIDGE=1", "GTK_A11Y=none"},
                                (dir_ / "jalv.log").string());
    ASSERT_TRUE(jalv.Running());
    const std::string told = "patch:value <file://" + (state / "ir.wav").string() + ">";
    std::string log;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(30) &&
           log.find(told) == std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto bytes = standalone_test::ReadBytes(dir_ / "jalv.log");
        log.assign(bytes.begin(), bytes.end());
    }
    EXPECT_NE(log.find("patch:property <urn:brumhold:preamp:cabinet_file>"), std::string::npos) << log;
    EXPECT_NE(log.find(told), std::string::npos) << log;
    EXPECT_EQ(log.find("refused"), std::string::npos) << log;

    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // painted
    XWindowAttributes root{};
    XGetWindowAttributes(display, DefaultRootWindow(display), &root);
    const Pixels screen = x11_image::ReadWindow(display, DefaultRootWindow(display), 0, 0, root.width, root.height);
    std::vector<unsigned char> rgb;
    for (std::uint32_t p : screen)
        for (int shift : {16, 8, 0}) rgb.push_back(static_cast<unsigned char>(p >> shift));
    std::filesystem::create_directories(BRUMHOLD_TEST_WORK);
    if (screen.size() == static_cast<std::size_t>(root.width) * static_cast<std::size_t>(root.height))
        stbi_write_png(BRUMHOLD_TEST_WORK "/jalv_cabinet_file.png", root.width, root.height, 3, rgb.data(),
                       root.width * 3);
}

}  // namespace
