// The convolver's audio path neither allocates nor locks, counted by the
// hooks of support/audio_path_hooks.h around Process and Reset only.
#include <gtest/gtest.h>

#include <vector>

#include "cabinet/test_signals.h"
#include "effect/cabinet/convolver.h"
#include "support/audio_path_hooks.h"

namespace {

TEST(CabinetConvolverAudioPath, ProcessAndResetAllocateNothingAndLockNothing) {
    audio_path_hooks::Prepare();
    for (std::size_t taps : {std::size_t{1}, std::size_t{8192}, std::size_t{384000}}) {
        cabinet::Convolver c;
        c.Bind(cabinet::ConvolverIr::Make(cabinet_test::DecayingIr(taps)));
        // The signal outlasts the impulse response by 70000 samples, so even the longest response
        // is run through to its last tap while the hooks count.
        std::vector<double> x = cabinet_test::Noise(taps + 70000, 1);
        audio_path_hooks::Reset();
        audio_path_hooks::armed = true;
        // Each 4096 samples go in as 37 and then 4059, so calls start and end at uneven places. A
        // remainder under 4096 is left out.
        for (std::size_t at = 0; at + 4096 <= x.size(); at += 4096) {
            c.Process(x.data() + at, x.data() + at, 37);
            c.Process(x.data() + at + 37, x.data() + at + 37, 4096 - 37);
        }
        c.Reset();
        // Disarmed before the checks, because a failing EXPECT builds a message and would be
        // counted itself.
        audio_path_hooks::armed = false;
        EXPECT_EQ(audio_path_hooks::allocatorCalls, 0) << taps << " taps";
        EXPECT_EQ(audio_path_hooks::lockCalls, 0) << taps << " taps";
        if (audio_path_hooks::allocatorCalls + audio_path_hooks::lockCalls) audio_path_hooks::PrintFirstCall();
    }
}

}  // namespace
