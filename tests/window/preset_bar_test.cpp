// The preset bar of the built module's editor in a real X11 window: the
// test host clicks it with pointer events synthesised through XTest, types
// through effEditKeyDown as a host passes keys, and reads back parameters,
// the program name, the state, the host's edits and the pixels shown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "effect/controls.h"
#include "effect/state_slots.h"
#include "presets/preset_library.h"
#include "window/editor_window.h"
#include "window/extra_keys.h"
#include "window/x_display.h"
#include "platform/gui/backend/x11_image.h"

namespace {

namespace fs = std::filesystem;

// Centres of the bar's elements and of the list's rows, in panel pixels.
constexpr int kPreviousX = 330, kNextX = 618, kNameX = 470, kSaveX = 672, kRowY = 57;
constexpr int kAX = 363, kBX = 401, kCopyX = 450, kSlotY = 91;
constexpr int kOutputX = 584;  // the OUTPUT knob, at y 220
int ListRowY(int row) { return 78 + 16 * row; }

struct PresetBar : window_testing::EditorWindow {
    PresetBar() : EditorWindow(1600, 700) {}  // room for the editor at scale 2
    void SetUp() override {
        folder = fs::temp_directory_path() / ("brumhold-bar-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);  // the module reads it where it lists or saves
        window_testing::EditorWindow::SetUp();
        if (HasFatalFailure() || !display) return;
        ASSERT_TRUE(OpenEditor());
        Idle();
    }
    void TearDown() override {
        window_testing::EditorWindow::TearDown();
        unsetenv("BRUMHOLD_SCALE");
        fs::remove_all(folder);
    }
    // The editor opened again at another scale; positions stay panel pixels.
    void Reopen(int newScale) {
        plugin->Dispatch(effEditClose);
        setenv("BRUMHOLD_SCALE", std::to_string(newScale).c_str(), 1);
        scale = newScale;
        ASSERT_TRUE(OpenEditor());
        Idle();
    }
    void Click(int x, int y) {
        Pointer(x * scale, y * scale);
        Button(true);
        Button(false);
        Idle(8);
    }
    std::string ProgramName() { return plugin->Text(effGetProgramName, 0, '\0'); }
    std::vector<unsigned char> State() { return plugin->GetChunk(false); }
    static std::vector<unsigned char> Bytes(const presets::State& s) { return {s.begin(), s.end()}; }
    const presets::Program& Factory(std::size_t i) { return presets::Factory().at(i); }
    // Begin, one value, end: one whole edit for each parameter the step changed.
    int WholeEditsSince() {
        int begins = 0, automates = 0, ends = 0;
        for (const host::HostRequest& r : plugin->Requests()) {
            begins += r.opcode == audioMasterBeginEdit;
            automates += r.opcode == audioMasterAutomate;
            ends += r.opcode == audioMasterEndEdit;
        }
        plugin->ClearRequests();
        EXPECT_EQ(begins, automates);
        EXPECT_EQ(begins, ends);
        return begins;
    }
    // A short chord-like tone through the preamp: its RMS.
    double ToneRms() {
        constexpr int kFrames = 4800;
        std::vector<float> in(kFrames), outL(kFrames), outR(kFrames), silent(kFrames, 0.0f);
        for (int i = 0; i < kFrames; ++i)
            in[i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 110 * i / 48000.0) +
                                       0.2 * std::sin(2 * M_PI * 1650 * i / 48000.0));
        float* inputs[2] = {in.data(), silent.data()};
        float* outputs[2] = {outL.data(), outR.data()};
        plugin->ProcessReplacing(inputs, outputs, kFrames);
        double sum = 0;
        for (int i = kFrames / 2; i < kFrames; ++i) sum += double(outL[i]) * outL[i];
        return std::sqrt(sum / (kFrames / 2));
    }
    std::vector<std::uint32_t> NameBox() {
        Pointer(4, 4);  // on nothing: no box lit under the pointer
        return x11_image::ReadWindow(display, Child(), 346 * scale, 46 * scale, 256 * scale, 22 * scale);
    }
    void Type(const std::string& text) {
        for (char c : text) Key(c, c == ' ' ? VKEY_SPACE : 0);
    }
    // Saving under a name typed over the one the field starts with.
    void SaveAs(const std::string& name) {
        Click(kSaveX, kRowY);
        for (int i = 0; i < 30; ++i) Key(0, VKEY_BACK);
        Type(name);
        Key(0, VKEY_RETURN);
    }
    // Idles until the program's name is `name` (the editor draws as seldom
    // as once a second while nothing moves); the name at the end.
    std::string NameAfterIdle(const std::string& name) {
        for (int i = 0; i < 60 && ProgramName() != name; ++i) Idle(10);
        return ProgramName();
    }
    fs::path UserFile(const std::string& name) { return folder / "brumhold" / "presets" / (name + ".fxp"); }
    std::vector<unsigned char> FileBytes(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Key(int character, unsigned char virtualKey = 0) {
        plugin->Dispatch(effEditKeyDown, character, virtualKey, nullptr, 0);
        Idle(4);
    }

    fs::path folder;
    int scale = 1;
};

TEST_F(PresetBar, NextAndPreviousStepThroughTheLibraryAsHostEdits) {
    const std::size_t count = presets::Factory().size();
    ASSERT_GE(count, 12u);
    plugin->ClearRequests();
    Click(kNextX, kRowY);  // nothing loaded yet: the first
    EXPECT_EQ(ProgramName(), Factory(0).name);
    EXPECT_EQ(State(), Bytes(Factory(0).state));
    EXPECT_GT(WholeEditsSince(), 0);
    const double first = ToneRms();

    Click(kNextX, kRowY);
    EXPECT_EQ(ProgramName(), Factory(1).name);
    EXPECT_EQ(State(), Bytes(Factory(1).state));
    EXPECT_GT(WholeEditsSince(), 0);
    EXPECT_GT(std::fabs(20 * std::log10(ToneRms() / first)), 0.1) << "the sound changed";

    Click(kPreviousX, kRowY);
    Click(kPreviousX, kRowY);  // round the list: the last
    EXPECT_EQ(ProgramName(), Factory(count - 1).name);
    EXPECT_EQ(State(), Bytes(Factory(count - 1).state));
}

TEST_F(PresetBar, AKnobTurnMarksTheNameChangedAndALoadClearsIt) {
    Click(kNextX, kRowY);
    Idle(20);
    const auto clean = NameBox();
    Pointer(250, 220);  // GAIN, one wheel notch
    Tap(5);
    Idle(20);
    EXPECT_NE(NameBox(), clean);
    Click(kNextX, kRowY);
    Click(kPreviousX, kRowY);  // the same preset again
    Idle(20);
    EXPECT_EQ(NameBox(), clean);
}

TEST_F(PresetBar, ListOpensFromTheNameAndLoadsARow) {
    Click(kNameX, kRowY);
    Click(kNameX, ListRowY(5));
    EXPECT_EQ(ProgramName(), Factory(5).name);
    EXPECT_EQ(State(), Bytes(Factory(5).state));
    // The list closed with the choice: a press below the bar is a knob's again.
    plugin->ClearRequests();
    Pointer(250, 220);
    Tap(3);  // right-click resets GAIN
    Idle(8);
    EXPECT_EQ(plugin->GetParameter(2), 1.0f);
}

TEST_F(PresetBar, AAndBSwitchAndCopy) {
    Click(kNextX, kRowY);  // A: the first preset
    const auto a = State();
    Click(kBX, kSlotY);  // B starts as A is
    EXPECT_EQ(State(), a);
    Click(kNextX, kRowY);  // B: the second
    const auto b = State();
    ASSERT_NE(a, b);
    plugin->ClearRequests();
    Click(kAX, kSlotY);
    EXPECT_EQ(State(), a);
    EXPECT_EQ(ProgramName(), Factory(0).name);
    EXPECT_GT(WholeEditsSince(), 0);
    Click(kBX, kSlotY);
    EXPECT_EQ(State(), b);
    EXPECT_EQ(ProgramName(), Factory(1).name);

    Click(kCopyX, kSlotY);  // B into A
    Click(kAX, kSlotY);
    EXPECT_EQ(State(), b);
}

// Rig settings as the host sets them: parameter index, normalised value and
// the value a state's slot holds.
struct RigSetting {
    int index, slider;
    float normalized;
    double value;
};
using Rig = std::vector<RigSetting>;
// Oversample 2x, Quality High, Input -6 dB; then 4x, Standard, 0 dB.
const Rig kRig = {{9, kOversampleSlider, 1.0f / 3, 1}, {10, kQualitySlider, 1, 1}, {11, kInputSlider, 0.375f, -6}};
const Rig kOtherRig = {{9, kOversampleSlider, 2.0f / 3, 2}, {10, kQualitySlider, 0, 0}, {11, kInputSlider, 0.5f, 0}};

std::vector<unsigned char> WithRig(presets::State state, const Rig& rig) {
    for (const RigSetting& r : rig) state_slots::SetValue(state, r.slider, r.value);
    return {state.begin(), state.end()};
}

// However the bar loads a preset (its arrows, its list, A and B), the sound
// is the preset's and the rig stays as the player set it; the name shows
// unchanged, also when a rig control moves afterwards. A state restore sets
// the rig it holds, and is named after the preset whose sound it is.
TEST_F(PresetBar, LoadingAPresetKeepsTheRig) {
    auto setRig = [&](const Rig& rig) {
        for (const RigSetting& r : rig) plugin->SetParameter(r.index, r.normalized);
        Idle(8);
    };
    setRig(kRig);
    struct Way {
        const char* what;
        std::vector<std::pair<int, int>> clicks;
        std::size_t preset;
    };
    const std::vector<Way> ways = {
        {"next, nothing loaded yet", {{kNextX, kRowY}}, 0},
        {"a row of the list", {{kNameX, kRowY}, {kNameX, ListRowY(5)}}, 5},
        {"previous", {{kPreviousX, kRowY}}, 4},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        for (auto [x, y] : way.clicks) Click(x, y);
        EXPECT_EQ(ProgramName(), Factory(way.preset).name);
        EXPECT_EQ(State(), WithRig(Factory(way.preset).state, kRig));
    }
    // Unchanged: a rig control moved leaves the name as it shows; a sound
    // control moved marks it.
    Idle(20);
    const auto clean = NameBox();
    setRig(kOtherRig);
    Idle(20);
    EXPECT_EQ(NameBox(), clean) << "a rig control marks the preset changed";
    Pointer(kOutputX, 220);
    Tap(5);
    Idle(20);
    EXPECT_NE(NameBox(), clean);
    Pointer(kOutputX, 220);
    Tap(4);
    Idle(20);
    setRig(kRig);

    // A and B: each slot's sound comes back with the rig in use.
    Click(kBX, kSlotY);
    Click(kNextX, kRowY);
    EXPECT_EQ(State(), WithRig(Factory(5).state, kRig));
    setRig(kOtherRig);
    Click(kAX, kSlotY);
    EXPECT_EQ(State(), WithRig(Factory(4).state, kOtherRig));
    setRig(kRig);
    Click(kBX, kSlotY);
    EXPECT_EQ(State(), WithRig(Factory(5).state, kRig));

    // A state restore: the rig it holds, and the preset its sound is named.
    const std::vector<unsigned char> restored = WithRig(Factory(7).state, kOtherRig);
    plugin->SetChunk(restored, false);
    EXPECT_EQ(State(), restored);
    EXPECT_EQ(NameAfterIdle(Factory(7).name), Factory(7).name);
    plugin->SetChunk(WithRig(Factory(8).state, kRig), false);
    EXPECT_EQ(NameAfterIdle(Factory(8).name), Factory(8).name);
}

TEST_F(PresetBar, SavingWritesAUserPresetThatListsAndLoadsBack) {
    Click(kNextX, kRowY);
    Pointer(250, 220);
    Tap(5);  // a setting of the player's own
    Idle(8);
    const auto mine = State();
    EXPECT_EQ(plugin->Dispatch(effEditKeyDown, 'x', 0, nullptr, 0), 0) << "keys are the host's while not naming";

    // Escape gives the name up: nothing is written.
    Click(kSaveX, kRowY);
    Key('x');
    EXPECT_EQ(plugin->Dispatch(effEditKeyDown, 0, VKEY_ESCAPE, nullptr, 0), 1);
    EXPECT_FALSE(fs::exists(folder / "brumhold" / "presets"));
    EXPECT_EQ(plugin->Dispatch(effEditKeyDown, 'x', 0, nullptr, 0), 0);

    Click(kSaveX, kRowY);  // the name starts as a free one; typed over here
    for (int i = 0; i < 6; ++i) Key(0, VKEY_BACK);
    for (char c : std::string("My Tone")) Key(c, c == ' ' ? VKEY_SPACE : 0);
    Key(0, VKEY_RETURN);
    const fs::path file = folder / "brumhold" / "presets" / "My Tone.fxp";
    ASSERT_TRUE(fs::exists(file));
    presets::Program saved;
    std::string error;
    ASSERT_TRUE(presets::ReadProgramFile(file, saved, error)) << error;
    EXPECT_EQ(Bytes(saved.state), mine);
    EXPECT_EQ(saved.name, "My Tone");
    EXPECT_EQ(ProgramName(), "My Tone");

    // On a factory preset, saved without typing: the free default name.
    Click(kNextX, kRowY);  // round from "My Tone" to the first factory preset
    EXPECT_EQ(ProgramName(), Factory(0).name);
    Click(kSaveX, kRowY);
    Click(kSaveX, kRowY);
    EXPECT_TRUE(fs::exists(folder / "brumhold" / "presets" / "User 1.fxp"));
    EXPECT_EQ(ProgramName(), "User 1");

    // A damaged file is listed after them and never loaded.
    std::ofstream(folder / "brumhold" / "presets" / "Zz Broken.fxp") << "CcnK not a preset";
    Click(kNextX, kRowY);  // from "User 1", the broken one skipped, round to the first
    EXPECT_EQ(ProgramName(), Factory(0).name);
    Click(kPreviousX, kRowY);  // and back
    EXPECT_EQ(ProgramName(), "User 1");
    Click(kNameX, kRowY);
    // Sixteen presets in fourteen rows: the wheel scrolls the list to its end.
    const int first_user = static_cast<int>(presets::Factory().size()), scrolled = first_user + 3 - 14;
    Pointer(kNameX, ListRowY(3));
    for (int i = 0; i < 4; ++i) Tap(5);
    Click(kNameX, ListRowY(first_user + 2 - scrolled));  // the broken one: nothing loads, the list stays
    EXPECT_EQ(ProgramName(), "User 1");
    Click(kNameX, ListRowY(first_user - scrolled));  // "My Tone"
    EXPECT_EQ(State(), mine);
    EXPECT_EQ(ProgramName(), "My Tone");
}

// Typed on the keyboard into the editor's own window, which takes the keys
// while a name is typed: letters beyond ASCII are kept; a letter the panel's
// font has not is refused, the bar saying why; the name saved is the one
// typed, and so is the file's.
TEST_F(PresetBar, ANameTypedIntoTheWindowKeepsLettersBeyondAscii) {
    constexpr KeySym kHan = 0x1006f22;  // U+6F22, a letter the panel's font has not
    window_testing::ExtraKeys extra(display, {XK_udiaeresis, XK_ssharp, kHan});
    ASSERT_EQ(extra.count(), 3u);
    plugin->Dispatch(effEditClose);  // a window of a new connection, which sees the new keys
    ASSERT_TRUE(OpenEditor());
    Idle();
    auto press = [&](KeySym symbol, bool shift = false) {
        const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L), key = XKeysymToKeycode(display, symbol);
        if (shift) XTestFakeKeyEvent(display, shiftKey, True, CurrentTime);
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(display, shiftKey, False, CurrentTime);
        XSync(display, False);
        Idle(2);
    };
    // The message's place right of the copy button and the box that opens
    // under the bar for a longer one.
    auto status = [&] { return x11_image::ReadWindow(display, Child(), 346, 80, 356, 150); };
    const auto quiet = status();
    Click(kSaveX, kRowY);
    for (int i = 0; i < 6; ++i) press(XK_BackSpace);  // the free name, "User 1"
    press(XK_g, true);
    for (KeySym k : {XK_r, XK_udiaeresis, XK_ssharp}) press(k);
    press(kHan);
    Idle(8);
    EXPECT_NE(status(), quiet) << "the bar says why the letter is refused";
    press(XK_e);
    press(XK_space);
    press(XK_t, true);
    for (KeySym k : {XK_o, XK_n, XK_e, XK_Return}) press(k);
    const fs::path file = folder / "brumhold" / "presets" / "Gr\u00fc\u00dfe Tone.fxp";
    ASSERT_TRUE(fs::exists(file));
    presets::Program saved;
    std::string error;
    ASSERT_TRUE(presets::ReadProgramFile(file, saved, error)) << error;
    EXPECT_EQ(saved.name, "Gr\u00fc\u00dfe Tone");
    EXPECT_EQ(ProgramName(), "Gr\u00fc\u00dfe Tone");
    // Named, the window gives the keyboard focus back to where it was.
    Idle(4);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    EXPECT_NE(focus, Child());
}

TEST_F(PresetBar, SavingOverAUserPresetAsksFirst) {
    Click(kNextX, kRowY);
    SaveAs("My Tone");
    const auto first = FileBytes(UserFile("My Tone"));
    ASSERT_FALSE(first.empty());
    const auto before = State();
    Pointer(kOutputX, 220);
    Tap(5);  // other settings
    Idle(8);
    const auto mine = State();
    ASSERT_NE(mine, before);

    // The field starts with the preset in use: Return asks, Escape keeps it.
    Click(kSaveX, kRowY);
    Key(0, VKEY_RETURN);
    EXPECT_EQ(FileBytes(UserFile("My Tone")), first) << "replaced without asking";
    EXPECT_EQ(plugin->Dispatch(effEditKeyDown, 0, VKEY_ESCAPE, nullptr, 0), 1) << "the name is still being typed";
    EXPECT_EQ(FileBytes(UserFile("My Tone")), first);

    // Another case of the name is the same preset; a second Return replaces it.
    SaveAs("my tone");
    EXPECT_EQ(FileBytes(UserFile("My Tone")), first);
    Key(0, VKEY_RETURN);
    presets::Program saved;
    std::string error;
    ASSERT_TRUE(presets::ReadProgramFile(UserFile("My Tone"), saved, error)) << error;
    EXPECT_EQ(Bytes(saved.state), mine);
    EXPECT_EQ(presets::ListUser(folder / "brumhold" / "presets").size(), 1u);

    // A factory preset's name is refused: nothing is written.
    SaveAs("LEAD");
    EXPECT_FALSE(fs::exists(UserFile("LEAD")));
    EXPECT_EQ(presets::ListUser(folder / "brumhold" / "presets").size(), 1u);
}

// A message shows whole at either scale: in lines no wider than its box,
// none of them cut at the box's edge; and a name typed past the field's
// limit is refused with a message.
TEST_F(PresetBar, MessagesShowWholeAtEitherScale) {
    struct Case {
        const char* what;
        std::string typed;
        bool unwritable;   // the presets folder a file, so nothing can be written there
        bool submit;       // Return after typing; else the message is the typing's own
        std::size_t lines;  // at least
    };
    const Case cases[] = {
        {"a name no file may have", "AC:DC Rhythm", false, true, 2},
        {"a folder that cannot be written", "My Tone", true, true, 1},
        {"a name past the limit", std::string(30, 'x'), false, false, 1},
    };
    for (int atScale : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(atScale));
            Reopen(atScale);
            fs::remove_all(folder / "brumhold");
            if (c.unwritable) {
                fs::create_directories(folder / "brumhold");
                std::ofstream(folder / "brumhold" / "presets") << "a file, not a folder";
            }
            // The grille from the second row down to where the box can end.
            const int left = 346 * scale, grilleTop = 80 * scale, width = 356 * scale, height = 150 * scale;
            Click(kSaveX, kRowY);
            for (int i = 0; i < 30; ++i) Key(0, VKEY_BACK);
            Idle(20);
            const auto before = x11_image::ReadWindow(display, Child(), left, grilleTop, width, height);
            Type(c.typed);
            if (c.submit) Key(0, VKEY_RETURN);
            Idle(20);
            const auto after = x11_image::ReadWindow(display, Child(), left, grilleTop, width, height);
            ASSERT_EQ(after.size(), before.size());
            // The message's letters: what changed to the text's cream.
            std::vector<int> rows(height, 0);
            int rightmost = -1;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t p = after[std::size_t(y) * width + x];
                    const bool cream = ((p >> 16) & 0xFF) > 0xD0 && ((p >> 8) & 0xFF) > 0xB0;
                    if (p == before[std::size_t(y) * width + x] || !cream) continue;
                    ++rows[y];
                    rightmost = std::max(rightmost, x);
                }
            std::size_t lines = 0;
            for (int y = 0; y < height; ++y) lines += rows[y] > 0 && (y == 0 || rows[y - 1] == 0);
            EXPECT_GE(lines, c.lines) << "the message is not shown in lines";
            // Text runs up to 6 panel pixels inside the box's right edge
            // (702): a line reaching that margin is one cut there.
            EXPECT_LT(rightmost, (356 - 6) * scale - 2 * scale) << "a line runs into the edge";
            if (!c.submit) {
                Key(0, VKEY_RETURN);
                EXPECT_TRUE(fs::exists(UserFile(std::string(presets::kNameChars, 'x'))));
            }
            Click(kNameX, 112);  // the message put away
            Idle(4);
        }
    }
}

// The bar names the settings after the preset they equal, however they got
// there: the host's parameters, a host's state restore with the editor open
// or closed, a user preset's values.
TEST_F(PresetBar, SettingsThatEqualAPresetShowItsName) {
    const int count = plugin->Effect()->numParams;
    auto parameters = [&] {
        std::vector<float> p(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) p[std::size_t(i)] = plugin->GetParameter(i);
        return p;
    };
    Click(kNameX, kRowY);
    Click(kNameX, ListRowY(3));
    ASSERT_EQ(ProgramName(), Factory(3).name);
    const auto third = parameters();
    const auto thirdShown = NameBox();
    Click(kNextX, kRowY);
    ASSERT_EQ(ProgramName(), Factory(4).name);

    for (int i = 0; i < count; ++i) plugin->SetParameter(i, third[std::size_t(i)]);
    EXPECT_EQ(NameAfterIdle(Factory(3).name), Factory(3).name) << "the host's parameters";
    EXPECT_EQ(NameBox(), thirdShown);
    Click(kNextX, kRowY);  // stepping goes on from it
    EXPECT_EQ(ProgramName(), Factory(4).name);

    plugin->SetChunk(Bytes(Factory(6).state), false);
    EXPECT_EQ(NameAfterIdle(Factory(6).name), Factory(6).name) << "a state restore";

    plugin->Dispatch(effEditClose);
    plugin->SetChunk(Bytes(Factory(2).state), false);
    ASSERT_TRUE(OpenEditor());
    EXPECT_EQ(NameAfterIdle(Factory(2).name), Factory(2).name) << "a state restored before the editor opens";

    Pointer(kOutputX, 220);
    Tap(5);
    Idle(8);
    SaveAs("Mine");
    const auto mine = parameters();
    Click(kNextX, kRowY);
    for (int i = 0; i < count; ++i) plugin->SetParameter(i, mine[std::size_t(i)]);
    EXPECT_EQ(NameAfterIdle("Mine"), "Mine") << "a user preset's values";

    // A knob turned away shows the changed mark; turned back, the name alone.
    const auto clean = NameBox();
    Pointer(kOutputX, 220);
    Tap(5);
    Idle(8);
    EXPECT_NE(NameBox(), clean);
    Pointer(kOutputX, 220);
    Tap(4);
    Idle(8);
    EXPECT_EQ(NameBox(), clean);
    EXPECT_EQ(ProgramName(), "Mine");
}

}  // namespace
