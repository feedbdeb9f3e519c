// The rig page's test fixture: a preamp with its editor open on a headless
// window, its clock the test's, driven pass by pass as a user drives it,
// with what the host heard and the pixels drawn read back.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "effect/zandrel_effect.h"
#include "platform/gui/backend/window_backend.h"
#include "platform/gui/frame.h"
#include "plugin/hostex_editor.h"
#include "support/test_effects.h"
#include "support/test_images.h"

namespace rig_page_testing {

using namespace testing_support;

inline std::uint32_t now_ms = 0;
inline std::uint32_t TestClock() { return now_ms; }

inline constexpr double kPageButton[2] = {672, 91};
inline constexpr int kFaceplate[2] = {30, 200};  // clear of every control on both pages

struct RigPage : ::testing::Test {
    void SetUp() override {
        RegisterTestPanelImages();
        previous = CurrentWindowBackendFactory();
        SetWindowBackendFactory(&CreateHeadlessWindowBackend);
        instance->Open();
        instance->SetSampleRate(48000.0f);
        instance->Resume();
        OpenEditor();
        now_ms = 100000;
        instance.effect->clock_ms = &TestClock;
        Pass();
    }
    void TearDown() override { SetWindowBackendFactory(previous); }

    void OpenEditor() {
        ASSERT_EQ(instance->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(1)), 1);
        frame = static_cast<CHostexEditor*>(instance.wrapper->getEditor())->getFrame();
    }
    void Pass() { frame->paint(); }
    void Press(double x, double y, std::int32_t buttons = kLButton) {
        frame->platformMouseDown(CPoint{x, y}, buttons);
        Pass();
    }
    void Move(double x, double y, std::int32_t buttons = kLButton) {
        frame->platformMouseMoved(CPoint{x, y}, buttons);
        Pass();
    }
    void Release(double x, double y) {
        frame->platformMouseUp(CPoint{x, y}, 0);
        Pass();
    }
    void Click(double x, double y, std::int32_t buttons = kLButton) {
        Press(x, y, buttons);
        Release(x, y);
    }
    void TurnPage() { Click(kPageButton[0], kPageButton[1]); }
    double Slider(int slot) { return instance.effect->slider_values[slot].load(); }
    void SetSlider(int slot, double v) { instance.effect->slider_values[slot] = v; }
    std::uint32_t Pixel(int x, int y) { return frame->canvas().at(x, y) & 0xFFFFFFu; }
    // What the host heard since the last call: "b3" begin edit of parameter
    // 3, "a3=0.5" automate with a value, "e3" end edit.
    std::vector<std::string> Heard() {
        std::vector<std::string> v;
        for (const host::HostRequest& r : instance->Requests()) {
            if (r.opcode == audioMasterBeginEdit) v.push_back("b" + std::to_string(r.index));
            if (r.opcode == audioMasterEndEdit) v.push_back("e" + std::to_string(r.index));
            if (r.opcode == audioMasterAutomate) {
                char text[32];
                std::snprintf(text, sizeof text, "a%d=%g", r.index, static_cast<double>(r.opt));
                v.push_back(text);
            }
        }
        instance->ClearRequests();
        return v;
    }
    // Blocks of a tone of that peak (1 kHz unless told) through the audio
    // path.
    void Play(double peak, int frames, double hertz = 1000) {
        std::vector<double> l(480), r(480);
        for (int done = 0; done < frames; done += 480) {
            for (int i = 0; i < 480; ++i)
                l[i] = r[i] = peak * std::sin(2 * std::numbers::pi * hertz * (done + i) / 48000.0);
            double* io[2] = {l.data(), r.data()};
            instance->ProcessDoubleReplacing(io, io, 480);
        }
    }

    WindowBackendFactory previous = nullptr;
    Instance<TZandrelEffect> instance;
    CFrame* frame = nullptr;
};

}  // namespace rig_page_testing
