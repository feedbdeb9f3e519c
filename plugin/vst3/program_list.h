// The programs the VST 3 plug-in offers its host: one program list in the
// root unit, the factory library in its browsing order, then the user
// presets that could be used when the instance was made, and the
// program-change parameter that chooses among them.
//
// The list is made once per instance, before the first process call, and
// never changes afterwards: the program-change parameter's step count is
// part of what the host holds about it. A user preset saved later is
// offered by the editor's preset bar and by instances made afterwards.
//
// Choosing a program on the host's thread loads it as the editor's preset
// bar does: its state restored, the rig controls kept. Choosing one from the
// audio thread's parameter queue sets the program's slider values but the
// rig's and runs the slider section once, the part of a load that is safe
// there (no allocation, no lock); the rest (the program's name, the host's
// notice, the editor's reference) is finished on the host's thread at its
// next call (finishAudioChoice).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vst3/units.h"
#include "presets/preset_codec.h"

class TZandrel;

class ProgramList {
public:
    static constexpr vst3::ParamID kParamId = 1001;
    static constexpr vst3::ProgramListID kListId = 1;

    // [ui thread, before the audio thread runs] The factory library, then
    // the usable user presets; allocates. No program is current yet.
    void build();

    // [any thread after build] The number of programs (at least one for a
    // built list, 0 before).
    std::int32_t count() const { return static_cast<std::int32_t>(programs_.size()); }
    // The program at index, or null.
    const presets::Program* at(std::int32_t index) const;
    // The program a normalised value of the parameter chooses (rounded to
    // the nearest; clamped), or -1 for none (an empty list, not a number).
    std::int32_t indexOf(double normalized) const;
    double normalizedOf(std::int32_t index) const;
    // [ui thread] The first program with exactly this state's sound (the
    // rig controls aside), or -1.
    std::int32_t findState(const presets::State& state) const;
    // [ui thread] The first program with this name, or -1.
    std::int32_t findName(const std::string& name) const;

    // [any thread] The program last chosen or restored, or -1 for none (the
    // parameter then shows the first). Choosing the current program again
    // loads nothing, so a host that sends the value it holds once more
    // never undoes the player's changes.
    std::int32_t current() const { return current_.load(); }
    void select(std::int32_t index) { current_.store(index); }
    // [ui thread] Makes index current when the current program is still
    // `seen` (the audio thread may have chosen another meanwhile).
    bool follow(std::int32_t seen, std::int32_t index) { return current_.compare_exchange_strong(seen, index); }

    // [audio thread] The queue's value for the parameter: a program other
    // than the current one gets its slider values and becomes current, and
    // is left for finishAudioChoice. Allocates nothing, takes no lock.
    void chooseOnAudioThread(TZandrel& runtime, double normalized) noexcept;
    // [ui thread] The program chosen on the audio thread since the last
    // call, or -1.
    std::int32_t takeAudioChoice() { return pending_.exchange(-1); }

    // [ui thread] The parameter's description: a list of the program names
    // in the root unit, flagged as the program change.
    void describe(vst3::ParameterInfo& info) const;

private:
    std::vector<presets::Program> programs_;
    // Per program, slider slots 1 to 64 as the state holds them.
    std::vector<std::array<double, 64>> slots_;
    std::atomic<std::int32_t> current_{-1};
    std::atomic<std::int32_t> pending_{-1};
};
