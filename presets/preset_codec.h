// A preset file of the preamp: a VST 2.4 program file (.fxp) of the
// opaque kind ('FPCh') whose chunk is the preamp's 260-byte state, followed
// in a preset that carries its cabinet by a cabinet record
// (effect/cabinet/cabinet_record.h). Every format and tool reads and writes
// presets through these two functions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace presets {

// The preamp's state: the marker -1000.0, then slider slots 1 to 64, as
// little-endian 32-bit floats.
constexpr std::size_t kStateBytes = 260;
using State = std::array<unsigned char, kStateBytes>;

// The preamp's unique ID, which its program files name it by ("KZ47").
constexpr std::uint32_t kPreampId = 0x4B5A3437;

// The longest name a program file holds (its 28-byte field, terminated).
constexpr std::size_t kNameChars = 27;

struct Program {
    std::string name;
    State state{};
    // The cabinet record after the state, checked whole; empty for a preset
    // that carries no cabinet (loading it keeps the cabinet as it is).
    std::vector<unsigned char> cabinet{};
};

enum class DecodeResult {
    kOk,
    kDamaged,  // not a whole program file: cut short, sizes that do not add up, no state of the preamp, a damaged cabinet record
    kForeign,  // a whole program file of another plug-in, or one that holds parameters, not a state
};

// Decodes a whole file; on anything but kOk, program is left as it was and
// problem names what is wrong, in a few words.
DecodeResult DecodeProgram(const std::vector<unsigned char>& bytes, Program& program, std::string& problem);
// The file for a program, its name cut to kNameChars.
std::vector<unsigned char> EncodeProgram(const Program& program);

// The state's slider slot (1..64) as its float; 0 for a slot out of range.
double StateSlot(const State& state, int slot);
// Whether the state begins with the preamp's marker.
bool IsPreampState(const State& state);
// A state with the preamp's marker and every slot 0.
State MarkedState();
// Stores the value as slot's (1..64) float; a slot out of range is left.
void SetStateSlot(State& state, int slot, double value);

}  // namespace presets
