// The guitar preamp: identity, the sliders, coefficients, the sample chain
// and the saved state, as sections over the runtime.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "effect/cabinet/cabinet_record.h"
#include "effect/cabinet_bar.h"
#include "effect/cabinet_stage.h"
#include "effect/coefficients.h"
#include "effect/controls.h"
#include "effect/output_level.h"
#include "effect/panel_state.h"
#include "effect/peak_meter.h"
#include "effect/preset_bar.h"
#include "effect/sample_chain.h"
#include "effect/tuner.h"
#include "runtime/handover.h"
#include "runtime/signal_tap.h"
#include "runtime/zandrel.h"

// Reported latency in samples for off, 2x, 4x and 8x: Standard's, then
// High's. High's filters delay by Standard's delay plus 10, 11 and 11 whole
// samples, so both line up once trimmed by what they report. The LV2
// description gives its latency port the largest as its maximum.
inline constexpr double kLatencies[8] = {0, 3, 4, 5, 0, 13, 15, 16};

class TZandrelEffect : public TZandrel {
public:
    TZandrelEffect();

    void Reset() override;
    void Resume() override;
    void OnInit() override;
    void OnSlider() override;
    void OnBlock() override;
    void OnSample() override;
    bool ProcessSampleRun(double* left, double* right, std::int32_t frames) override;
    void OnSerialize() override;
    // [ui thread, inside a paint] The front panel.
    void OnGfx() override;

    // [any thread] Derives a complete coefficient set from the sliders and
    // hands it to the audio thread, which adopts it at the start of its next
    // processing call and goes on from the memories it has; a changed output
    // level, input trim or mute glides. Only a set that starts the signal
    // over (the first after open or resume, or one at a new sample rate)
    // clears the high-pass, tone-stack and gate memories and takes its
    // levels at once.
    void update_coefficients();
    // [ui thread] update_coefficients for settings that change all at once
    // (a preset chosen while the signal runs): the audio thread crossfades
    // from the chain as it ran, which goes on with a copy of its memories
    // and its level, to the chain on the new set at its own level, as a
    // quality switch fades. A fade already under way goes on to the new set.
    void crossfade_coefficients();

    // [ui thread, inside a paint] The background, then every control in
    // panel order, each drawn after its press handling and before its drag.
    void draw_panel();
    // One film-strip frame, centred in the rectangle, chosen by position 0..1.
    void draw_frame(double slot, double position, double left, double top, double right, double bottom);
    // What knobs and the switch share: a left press inside grabs the control
    // while no other holds the mouse, a right press inside (even during
    // another drag) or a double click's second press inside (which grabs
    // nothing) restores its default, and the first pass that sees the left
    // button up ends its drag. Every gesture is reported to the host as an
    // edit of the control's slider.
    void control_grab(const Control& control, double& drag_flag, double& drag_start, Shared<double>& value);
    // One whole edit from the panel: the new value, the hand-over to the
    // audio thread, and begin, value and end edit for the host.
    void panel_edit(const Control& control, Shared<double>& value, double new_value);
    // Whether this pass's wheel notches turned over the control, with no
    // control holding the mouse.
    bool wheel_turns(const Control& control) const;
    // A knob turned by the wheel: one panel step per notch (with shift a
    // tenth of it, never finer than the host's step), on that step's grid,
    // within the range; one edit when the value changes.
    void knob_wheel(const Control& control, Shared<double>& value);
    // One knob: grab and reset, the wheel, draw, then the drag from the
    // press point.
    void knob_control(const Control& control, double& drag_flag, double& drag_start, Shared<double>& value);
    // The switch: grab and reset, a toggle for the wheel, draw, then a
    // toggle in the pass of the press.
    void switch_control(const Control& control, double& drag_flag, double& drag_start, Shared<double>& value);
    // A selector: grab and reset, a step per wheel notch, a press on a box
    // choosing its value, then the boxes drawn, the value's lit.
    void selector_control(const Control& control, double& drag_flag, double& drag_start, Shared<double>& value);
    // The controls of a page (kControls indexes) in the order they are
    // operated and drawn.
    static const int* page_order_begin(int page);
    static const int* page_order_end(int page);

    // The rig page (effect/panel_rig.cpp). [ui thread, inside a paint] The
    // meters and the tuner read from the taps, then drawn with the mute's
    // lamp, over the rig's faceplate.
    void draw_rig();
    // [ui thread] The page shown from now on; the readout of the other
    // page's control goes.
    void show_page(int page);
    // The redraw pacing while the rig page shows: above one pass per 16 ms
    // idle tick, so every tick draws.
    static constexpr double kRigFrameRate = 70;

    // [ui thread] The readout's text for a control (a kControls index): its
    // panel label and its value as the host shows it, with the unit; for
    // the cutoff also the high-pass corner in hertz, "HP CUT 50.00 (639 Hz)".
    std::string readout_text(int control);
    // The control the readout is about in this pass: the one dragged, else
    // the one under the pointer (none under an open list); -1 for none.
    int readout_subject() const;
    // [inside a paint] The readout of the control in hand below the knobs.
    // It shows while the control is hovered or dragged, stays a second
    // after that ends, then fades out over a quarter of a second.
    void draw_readout();

    PanelState panel;
    // What the rig page shows of the signal, read on the editor's thread.
    PeakMeter input_meter, output_meter;
    Tuner tuner;
    // [ui thread] The instance whose taps (and sample rate) the rig page
    // reads: null for this one. An editor that runs on a private instance
    // (LV2's) reads the plug-in's, which outlives it.
    const TZandrelEffect* rig_signal = nullptr;
    // [ui thread] Told the path of each IR file the editor's cabinet list
    // loaded (here, after it loaded): an editor on a private instance passes
    // it on to the plug-in that plays (LV2's, as a patch message). Empty:
    // nobody.
    std::function<void(const std::string& path)> cabinet_file_chosen;

    // Presets (effect/preset_actions.cpp).
    // [ui thread] Loads a preset as a host's state restore does, but with
    // every rig control kept as it is, and names the program after it; the
    // bar takes it as the preset in use. A preset that carries a cabinet
    // sets the cabinet's controls and user IR; one that does not keeps them
    // as they are; one whose cabinet does not read is refused (the reason
    // on the bar). For a format's own preset
    // mechanism: that format then tells its host that every parameter may
    // have changed.
    void load_preset(const presets::Program& program);
    // [ui thread] After the program's settings were set by other means (a
    // format's own program change): the program named, the bar's preset in
    // use, and the program's own values what the changed mark is against.
    void adopt_program(const presets::Program& program);
    // [ui thread] The settings as the 260-byte state a host saves.
    presets::State current_state() const;
    // [ui thread] From the editor: the state's parameters set (the rig
    // controls kept), the program named, and each changed parameter
    // reported to the host as one whole edit, as a reset from the panel is.
    // With a cabinet (a preset or slot that carries one), the cabinet's
    // controls are the state's too and its user IR is set.
    void apply_preset_edits(const presets::State& state, const std::string& name,
                            const cabinet::CabinetRecord* cabinet = nullptr);
    // The bar's list made afresh: the factory library, then the user folder.
    void refresh_preset_items();
    // The next (+1) or previous (-1) usable preset, round the list.
    void step_preset(int direction);
    // Loads list item `item` when it is usable; false otherwise.
    bool choose_preset(int item);
    // A or B (0 or 1): the settings in use go into the slot left, the other
    // slot's come back; a slot not yet filled takes the settings as they are.
    void switch_slot(int slot);
    // The settings in use copied into the other slot.
    void copy_slot();
    // Saving: naming starts with the user preset in use or a free name;
    // finishing writes it and makes it the preset in use.
    void begin_naming();
    void finish_naming();
    // Whether the sound's parameters (all but the rig's) differ from those
    // the preset in use set.
    bool settings_changed() const;
    void take_reference();
    // [ui thread, window open] While a name is typed: characters (code
    // points, kept as UTF-8), Backspace, Return and Escape. A letter the
    // panel's font cannot draw is refused with the reason in the bar. Every
    // other key is left to the host.
    bool KeyDown(std::int32_t character, EditKey key) override;
    // The saved state (effect/cabinet_state.cpp). [ui thread] A host's
    // state capture: the 260-byte chunk, then the cabinet record
    // (effect/cabinet/cabinet_record.h) when a user IR is loaded, and only
    // then, so a state without one is the 260 bytes alone.
    std::int32_t GetChunk(void** data) override;
    // [ui thread] A host's state restore: the chunk's settings; a cabinet
    // record after the chunk sets the user IR and none clears it (the state
    // says everything); a damaged record is refused whole, the user IR kept
    // as it was and the reason shown on the bar, while the chunk's settings
    // still restore. The bar takes the restored settings as unchanged.
    std::int32_t SetChunk(const void* data, std::int32_t byteSize) override;
    // [ui thread] The record of the user IR in use (one saying "none"
    // without one), as a preset that carries its cabinet holds it.
    std::vector<unsigned char> cabinet_record() const;
    // [ui thread] The user IR from the record at the start of `bytes` (the
    // bytes after a chunk): set when the record reads (cleared by a record
    // of none); kept as it is when there is no record or a damaged one (its
    // reason then on the bar). What the reader found.
    cabinet::RecordRead restore_cabinet_record(const unsigned char* bytes, std::size_t size);
    // [ui thread] The user IR from now on (null: none); one equal to the IR
    // in use is left as it is, so nothing is prepared anew and nothing fades.
    void set_user_impulse(std::shared_ptr<const cabinet::UserImpulse> ir);

    // The bar on the panel (effect/panel_presets.cpp): presses on it and on
    // its open list, taken before the controls see them; then its drawing,
    // over everything else.
    void preset_bar_input();
    void draw_preset_bar();
    int preset_list_row_at(double x, double y) const;
    // Whether the open list lies over that point (false while it is shut).
    bool preset_list_covers(double x, double y) const;
    // Its messages (effect/panel_notice.cpp): a message for the bar, the
    // user folder in it shortened; one that asks stays while its question
    // stands, any other for a time that grows with its length.
    void say_on_bar(const std::string& text, bool asks = false);
    // [inside a paint] The message in its place when it fits, else whole in
    // lines in a box under the bar.
    void draw_preset_notice();
    // [inside a paint] Text in the panel's font: its width in panel pixels;
    // the text with suffix, cut with "..." before the suffix to fit width;
    // the text in lines no wider than width, broken at spaces (and inside a
    // word too wide for a line).
    double bar_text_width(const std::string& text);
    std::string fitted_text(const std::string& text, const std::string& suffix, double width);
    std::vector<std::string> wrapped_lines(const std::string& text, double width);

    // Matching (effect/preset_matching.cpp). [ui thread] Whether the sound's
    // parameters (all but the rig's) equal the state's, as far as a state's
    // floats hold them.
    bool settings_equal(const presets::State& state) const;
    // Each pass of the bar: whenever the settings equal a listed preset's,
    // however they got there (a load, a host's preset or state, the knobs
    // turned back), the bar names that preset, unchanged: the one named
    // already when it is one of them, else the first in the list.
    void match_preset();
    // For a format that keeps the name beside the state (the standalone
    // program): the program's name and the settings its changed mark is
    // against, as a state. Restoring them after the state brings back the
    // name with its mark.
    struct PresetInUse {
        std::string name;
        presets::State reference{};
    };
    PresetInUse preset_in_use() const;
    void restore_preset_in_use(const PresetInUse& in_use);

    PresetBarState preset_bar_state;

    // The cabinet list on the rig page (effect/panel_cabinet.cpp, its
    // actions in effect/cabinet_actions.cpp). [ui thread, inside a paint]
    // Presses on it and on its open list, taken before the controls see
    // them; then its drawing, over the page.
    void cabinet_bar_input();
    void draw_cabinet_bar();
    int cabinet_list_row_at(double x, double y) const;
    bool cabinet_list_covers(double x, double y) const;
    // The reason under the open list: the hovered entry's that cannot be
    // played, else the one pressed last; empty for none.
    std::string cabinet_reason_shown() const;
    // [ui thread] The Cabinet control's choice, 0 (Off) to cabinet::kUserChoice.
    int cabinet_choice() const;
    // What the name box shows: Off, a built-in's name, or the user IR in
    // use by its name.
    std::string cabinet_name() const;
    // The list made afresh: Off, the built-ins, the files of the cabinet
    // folder (each read once), and the IR in use when no file has its name.
    void refresh_cabinet_items();
    // The entry of the cabinet in use, -1 for none (User with no IR).
    int cabinet_current_item() const;
    // Chooses an entry: Off or a built-in sets the Cabinet as one host edit;
    // a file is read and becomes the user IR, and the Cabinet is set to
    // User in one edit. False for an entry that cannot be played (a file
    // that fails now is marked so), which then shows its reason.
    bool choose_cabinet(int item);
    // The next (+1) or previous (-1) entry that can be chosen, round the
    // list; the list is made first when it never was, or when the IR in use
    // changed since.
    void step_cabinet(int direction);

    CabinetBarState cabinet_bar_state;

    // The string literals the effect stores, by their place after the
    // runtime's first literal slot.
    enum Literal : int { kFontFaceLiteral = 0 };
    // The font slot the panel's text is drawn in, and its size.
    static constexpr double kPanelFontSlot = 0;
    static constexpr double kPanelFontSize = 11.05;

    // [audio thread] The set the sample chain runs on, and its output level.
    const Coefficients& ActiveCoefficients() const { return active_.k; }
    const OutputLevel& Level() const { return level_; }
    // The input trim's gain, applied before the chain (and the input tap),
    // and the tuner mute's, applied after it; each glides as the output
    // level does (the mute over kMuteSeconds).
    const OutputLevel& InputLevel() const { return input_level_; }
    const OutputLevel& MuteLevel() const { return mute_level_; }
    static constexpr double kMuteSeconds = 0.005;
    const ChannelState& Channel(int c) const { return c == 0 ? left_ : right_; }

    // The cabinet stage, between the output level and the clip. [ui thread]
    // Its voices are prepared at the session's rate in the initialisation section; the
    // player's IR is set through it (Stage::SetUserImpulse), and the Cabinet
    // slider chooses what plays.
    cabinet::Stage cabinet_stage;
    // [ui thread] Loads an IR file as the player's cabinet; false with the
    // reason, the cabinet as it was, when the file is refused. The Cabinet
    // control is then the editor's (or the tool's) to set to User.
    bool load_cabinet_file(const std::string& path, std::string& reason);

    // What the editor shows of the signal (meters, the tuner), copied by the
    // audio thread as it passes: the input as the chain takes it, and the
    // output.
    SignalTap input_tap, output_tap;

    // Constants of the initialisation section; zero until it runs.
    Shared<double> tone_c1, tone_c2, tone_c3, tone_r1, tone_r2, tone_r3, tone_r4;
    Shared<double> bass_taper, db_divisor;
    Shared<double> latency_table;  // memory index of the latency table
    Shared<double> os_index_prev;  // the latency table entry reported last: oversampling + 4 for High

private:
    // The slider slots a saved state holds after its marker: 1 to 64.
    static constexpr int kSavedSlots = 64;
    // What GetChunk returned last: the chunk, then the record of
    // saved_impulse_ when there is one (kept, so a state saved again with
    // the same IR does not encode it again).
    std::vector<unsigned char> saved_state_;
    std::shared_ptr<const cabinet::UserImpulse> saved_impulse_;

    CoefficientInputs GatherInputs() const;
    // [audio thread] One frame in the sample variables, or a run of frames
    // in place, through the chain (and the quality fade while it runs).
    void run_frame() noexcept;
    void run_block(double* left, double* right, std::int32_t frames) noexcept;
    // [audio thread] Adopts a newer coefficient set, if one waits; true
    // when the signal starts over with it.
    bool adopt_set(bool& adopted) noexcept;
    // The cabinet's settings in a set.
    static cabinet::StageSettings CabinetSettings(const Coefficients& k) noexcept;
    // [audio thread] Mixes frames of the chain fading out (from) into the
    // outputs of the chain fading in, one step of the fade per frame.
    void mix_fade(const double* from_left, const double* from_right, double* left, double* right,
                  int frames) noexcept;
    // [audio thread] A switch back while a fade runs: the chain fading out
    // (which ran on with its memories) and the one fading in change places,
    // and the fade turns round where it stands. `before` is the set the
    // chain fading in ran on.
    void reverse_fade(const Coefficients& before) noexcept;

    // A published set, with the count of signal starts (open and resume)
    // that had happened when it was derived.
    struct PublishedSet {
        Coefficients k;
        std::uint32_t starts = 0;
        std::uint32_t crossfades = 0;  // the count of crossfade_coefficients calls before it
    };

    Handover<PublishedSet> handover_;
    std::atomic<std::uint32_t> starts_{0};
    std::atomic<std::uint32_t> crossfades_{0};
    // Audio thread only.
    PublishedSet active_;
    OutputLevel level_, input_level_, mute_level_;
    ChannelState left_, right_;

    // A quality switch while the signal runs fades over kFadeFrames from the
    // chain as it ran before, which goes on with its own memories, to the
    // chain with the new quality, whose oversampling levels start from
    // silence: unheard for the first kFadeWarmup frames, while they fill,
    // then rising in a straight line. A switch back during the fade turns
    // it round (reverse_fade). Everything is held here, so the fade
    // allocates nothing.
    static constexpr int kFadeFrames = 1024, kFadeWarmup = 64;
    struct QualityFade {
        Coefficients k;
        OutputLevel level;
        ChannelState left, right;
        int frames_left = 0;
    };
    QualityFade fade_;
};
