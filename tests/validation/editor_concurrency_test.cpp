// A host's audio thread processing while its user-interface thread does
// everything a user and the host do at once: parameter sets, state saves and
// restores (with the player's IR too), editor paints and knob drags, on both pages. Run in-process on the headless
// window backend so ThreadSanitizer (the tsan tree) sees both threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "effect/cabinet/cabinet_record.h"
#include "effect/zandrel_effect.h"
#include "platform/gui/backend/window_backend.h"
#include "platform/gui/frame.h"
#include "plugin/hostex_editor.h"
#include "support/test_effects.h"
#include "support/test_images.h"

namespace {

using namespace testing_support;

// The host's audio thread: blocks of 64 frames of a loud sine, at least 200
// of them and on until stopped. Stop checks that blocks ran and that every
// output sample stayed finite and within the clip.
class AudioThread {
public:
    explicit AudioThread(Instance<TZandrelEffect>& instance)
        : thread_([this, &instance] {
              std::vector<float> left(64), right(64);
              float* io[2] = {left.data(), right.data()};
              for (int block = 0; block < 1000000 && (block < 200 || !done_.load()); ++block) {
                  for (int i = 0; i < 64; ++i)
                      left[i] = right[i] = 0.9f * static_cast<float>(std::sin(0.1 * (block * 64 + i)));
                  instance->ProcessReplacing(io, io, 64);
                  for (int i = 0; i < 64; ++i)
                      if (!std::isfinite(left[i]) || std::fabs(left[i]) > 0.99f || std::fabs(right[i]) > 0.99f) ++bad_;
                  ++blocks_;
              }
          }) {}
    ~AudioThread() {
        done_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void Stop() {
        done_ = true;
        thread_.join();
        EXPECT_GT(blocks_.load(), 0);
        EXPECT_EQ(bad_.load(), 0);
    }

private:
    std::atomic<bool> done_{false};
    std::atomic<long> blocks_{0}, bad_{0};
    std::thread thread_;
};

TEST(EditorConcurrency, AudioThreadRunsCleanlyWhileTheEditorIsDriven) {
    RegisterTestPanelImages();
    WindowBackendFactory previous = CurrentWindowBackendFactory();
    SetWindowBackendFactory(&CreateHeadlessWindowBackend);
    {
        Instance<TZandrelEffect> instance;
        ASSERT_TRUE(instance.plugin);
        instance->Open();
        instance->SetSampleRate(48000.0f);
        instance->SetBlockSize(64);
        instance->Resume();
        ASSERT_EQ(instance->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(1)), 1);
        CFrame* frame = static_cast<CHostexEditor*>(instance.wrapper->getEditor())->getFrame();
        ASSERT_NE(frame, nullptr);

        AudioThread audio(instance);

        // Knob centres along the row the panel tests drag on, and the switch.
        const double knobs[] = {120, 184, 250, 310, 570};
        std::vector<unsigned char> saved = instance->GetChunk(false);
        for (int round = 0; round < 150; ++round) {
            double x = knobs[round % 5];
            frame->platformMouseDown(CPoint{x, 220}, kLButton);
            frame->paint();
            frame->platformMouseMoved(CPoint{x + (round % 2 ? 40 : -40), 220}, kLButton);
            frame->paint();
            frame->platformMouseUp(CPoint{x, 220}, 0);
            frame->paint();
            if (round % 10 == 0) {
                frame->platformMouseDown(CPoint{640, 200}, kLButton);  // the stereo switch
                frame->platformMouseUp(CPoint{640, 200}, 0);
                frame->paint();
            }
            if (round % 25 == 0) {  // the other page: on the rig the meters and the tuner read the taps
                frame->platformMouseDown(CPoint{672, 91}, kLButton);
                frame->platformMouseUp(CPoint{672, 91}, 0);
                frame->paint();
            }
            instance->SetParameter(round % 10, static_cast<float>(round % 7) / 6.0f);
            instance->Text(effGetParamDisplay, round % 10);
            if (round % 7 == 0) saved = instance->GetChunk(round % 2 == 0);
            if (round % 11 == 0) instance->SetChunk(saved, round % 2 == 1);
            instance->Dispatch(effEditIdle);
        }
        audio.Stop();
        instance->Dispatch(effEditClose);
    }
    SetWindowBackendFactory(previous);
}

// States that carry a user IR, one after another while the audio thread
// runs: each hands its cabinet over without a race, and the output stays
// finite and within the clip.
TEST(EditorConcurrency, StatesWithAUserIrRestoreWhileTheAudioThreadRuns) {
    Instance<TZandrelEffect> instance;
    ASSERT_TRUE(instance.plugin);
    instance->Open();
    instance->SetSampleRate(48000.0f);
    instance->SetBlockSize(64);
    instance->Resume();
    instance->SetParameter(15, 1.0f);  // Cabinet: User
    const std::vector<unsigned char> chunk = instance->GetChunk(false);
    std::vector<std::vector<unsigned char>> states;
    for (float decay : {200.0f, 40.0f}) {
        auto ir = std::make_shared<cabinet::UserImpulse>();
        ir->name = "room.wav";
        ir->sample_rate = 44100;
        for (int i = 0; i < 4000; ++i) ir->left.push_back(std::exp(-static_cast<float>(i) / decay));
        std::vector<unsigned char> state = chunk;
        const std::vector<unsigned char> record = cabinet::EncodeCabinetRecord({ir});
        state.insert(state.end(), record.begin(), record.end());
        states.push_back(state);
    }
    states.push_back(chunk);  // no user IR
    states.push_back(states[0]);
    states.back().back() ^= 1;  // damaged: refused, the IR kept

    AudioThread audio(instance);
    for (int round = 0; round < 40; ++round) {
        instance->SetChunk(states[static_cast<std::size_t>(round) % states.size()], false);
        instance->GetChunk(false);
        instance.effect->cabinet_stage.Collect();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    audio.Stop();
}

}  // namespace
