// The footswitch: MIDI messages from the JACK MIDI input that choose the
// preset and toggle the tuner's mute. JACK's process thread only picks out
// the messages it uses and queues them, without allocating, locking or
// waiting; the main thread takes them and acts through the effect's preset
// bar, as a press on the bar would.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "programs/standalone/effect_host.h"

namespace standalone {

struct FootswitchSettings {
    bool enabled = true;  // false: --no-midi, no MIDI port at all
    int channel = 0;      // 1 to 16; 0 for every channel (omni)
    int nextCc = 81;      // a value of 64 and up steps to the next preset
    int previousCc = 80;  // ... to the previous one
    int muteCc = 82;      // ... toggles Tuner Mute
};

// A message the footswitch acts on.
struct FootswitchEvent {
    enum class Kind : std::uint8_t { kProgram, kNext, kPrevious, kToggleMute };
    Kind kind = Kind::kNext;
    std::uint8_t program = 0;  // kProgram: the place in the preset list, 0 to 127
};

// [any thread] What one MIDI message means to the footswitch: false for a
// message it does not use (another channel or controller, a release below
// 64, anything malformed).
bool DecodeFootswitch(const FootswitchSettings& settings, const unsigned char* bytes, std::size_t size,
                      FootswitchEvent& event) noexcept;

class Footswitch {
public:
    explicit Footswitch(const FootswitchSettings& settings) : settings_(settings) {}
    Footswitch(const Footswitch&) = delete;
    Footswitch& operator=(const Footswitch&) = delete;

    const FootswitchSettings& Settings() const { return settings_; }

    // [audio thread] One MIDI message from the port: queued when the
    // footswitch uses it; dropped, and counted, when the queue is full.
    void Receive(const unsigned char* bytes, std::size_t size) noexcept;

    // [main thread] Acts on the messages queued so far, in order: a program
    // change loads the preset at that place of the bar's list (factory
    // presets, then the user's), next and previous step round the list as
    // the bar's arrows do, the mute controller toggles Tuner Mute as a
    // parameter edit. A place past the list's end, an unusable preset and
    // dropped messages each leave a line in messages.
    void Act(EffectHost& effect, std::vector<std::string>& messages);

private:
    // One producer (the process thread), one consumer (the main thread).
    static constexpr std::size_t kCapacity = 256;
    static_assert((kCapacity & (kCapacity - 1)) == 0);
    static_assert(std::atomic<std::size_t>::is_always_lock_free);

    void Do(EffectHost& effect, const FootswitchEvent& event, std::vector<std::string>& messages);

    const FootswitchSettings settings_;
    std::array<FootswitchEvent, kCapacity> queue_{};
    std::atomic<std::size_t> written_{0};  // by the producer only
    std::atomic<std::size_t> read_{0};     // by the consumer only
    std::atomic<std::size_t> dropped_{0};
};

}  // namespace standalone
