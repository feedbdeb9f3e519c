/*
 * Carries footswitch presses from JACK's process thread to the main thread through a ring of fixed
 * size. Receive decodes a message and queues the event; Act takes the events in order and hands
 * them to Do, which changes the effect. written_ and read_ count upwards, and their difference is
 * the number of events waiting. One thread stores each of them, so no lock is needed.
 */
#include "programs/standalone/footswitch.h"

#include "effect/controls.h"
#include "effect/zandrel_effect.h"

namespace standalone {

namespace {

constexpr unsigned char kControlChange = 0xB0;
constexpr unsigned char kProgramChange = 0xC0;
constexpr unsigned char kPressed = 64;  // a controller value from here up is a press

// The host index of Tuner Mute.
constexpr std::int32_t TunerMuteIndex() {
    for (std::size_t i = 0; i < kControls.size(); ++i)
        if (kControls[i].slider == kTunerMuteSlider) return static_cast<std::int32_t>(i);
    return -1;
}
// Searched at compile time, so a control table without Tuner Mute fails to build and Do can use
// the index unchecked.
static_assert(TunerMuteIndex() >= 0);

}  // namespace

bool DecodeFootswitch(const FootswitchSettings& settings, const unsigned char* bytes, std::size_t size,
                      FootswitchEvent& event) noexcept {
    if (!bytes || size < 2) return false;
    const unsigned char status = bytes[0];
    const unsigned char kind = status & 0xF0;
    // The low four bits count channels from 0 and the setting from 1: status 0xB2 is channel 3.
    if (settings.channel != 0 && (status & 0x0F) + 1 != settings.channel) return false;
    for (std::size_t i = 1; i < size; ++i)
        if (bytes[i] & 0x80) return false;  // a data byte is 7 bits
    if (kind == kProgramChange && size == 2) {
        event = {FootswitchEvent::Kind::kProgram, bytes[1]};
        return true;
    }
    // With the default settings, bytes B0 51 7F are controller 81 at 127 and mean next; B0 51 00,
    // the release, is below kPressed and refused.
    if (kind != kControlChange || size != 3 || bytes[2] < kPressed) return false;
    const int controller = bytes[1];
    if (controller == settings.nextCc) {
        event = {FootswitchEvent::Kind::kNext, 0};
    } else if (controller == settings.previousCc) {
        event = {FootswitchEvent::Kind::kPrevious, 0};
    } else if (controller == settings.muteCc) {
        event = {FootswitchEvent::Kind::kToggleMute, 0};
    } else {
        return false;
    }
    return true;
}

void Footswitch::Receive(const unsigned char* bytes, std::size_t size) noexcept {
    FootswitchEvent event;
    if (!DecodeFootswitch(settings_, bytes, size, event)) return;
    const std::size_t at = written_.load(std::memory_order_relaxed);
    // Acquiring read_ pairs with the release store in Act, so a slot is reused after its event has
    // been copied out.
    if (at - read_.load(std::memory_order_acquire) >= kCapacity) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    queue_[at & (kCapacity - 1)] = event;
    // Release makes the event visible before the new count. The mask above puts position 300 in
    // slot 44.
    written_.store(at + 1, std::memory_order_release);
}

void Footswitch::Act(EffectHost& effect, std::vector<std::string>& messages) {
    // The end is fixed here, so events that arrive meanwhile wait for the next call.
    const std::size_t end = written_.load(std::memory_order_acquire);
    std::size_t at = read_.load(std::memory_order_relaxed);
    for (; at != end; ++at) {
        const FootswitchEvent event = queue_[at & (kCapacity - 1)];
        // Frees the slot once the event is copied, so that Receive can reuse it while Do works.
        read_.store(at + 1, std::memory_order_release);
        Do(effect, event, messages);
    }
    // Reads and clears in one step, so a drop counted at this moment is reported now or next time,
    // not lost.
    if (const std::size_t dropped = dropped_.exchange(0, std::memory_order_relaxed); dropped > 0)
        messages.push_back(std::to_string(dropped) + " MIDI message" + (dropped == 1 ? "" : "s") +
                           " dropped: more came at once than the footswitch holds");
}

void Footswitch::Do(EffectHost& effect, const FootswitchEvent& event, std::vector<std::string>& messages) {
    TZandrelEffect* preamp = effect.Preamp().effect();
    if (!preamp) return;
    if (event.kind == FootswitchEvent::Kind::kToggleMute) {
        const std::int32_t index = TunerMuteIndex();
        effect.Preamp().SetPlain(index, effect.Preamp().Plain(index) >= 0.5 ? 0.0 : 1.0);
        return;
    }
    // As a press on the bar's arrows: a name being typed is given up.
    PresetBarState& bar = preamp->preset_bar_state;
    bar.naming = false;
    if (event.kind != FootswitchEvent::Kind::kProgram) {
        preamp->step_preset(event.kind == FootswitchEvent::Kind::kNext ? +1 : -1);
        return;
    }
    // Refreshed before the place is looked up; with 12 presets, places 0 to 11 exist and program
    // 12 leaves a message.
    preamp->refresh_preset_items();
    const std::size_t place = event.program;
    const std::string said = "program change " + std::to_string(place) + ": ";
    if (place >= bar.items.size()) {
        messages.push_back(said + "no preset at that place (the list has " + std::to_string(bar.items.size()) +
                           ", counted from 0)");
    } else if (!bar.items[place].usable) {
        messages.push_back(said + "the preset " + bar.items[place].name + " cannot be used (" +
                           bar.items[place].problem + ")");
    } else {
        preamp->choose_preset(static_cast<int>(place));
    }
}

}  // namespace standalone
