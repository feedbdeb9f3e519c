// The runtime object: the top of the layer chain. It owns the section
// lifecycle, the standard variables filled from the host, the preludes that
// run before effect code, the processing loops and state capture.
//
// The layer chain, one concern per layer, each deriving from the one above:
//
//   CZandrelMemory       runtime/memory.h         the paged effect memory
//   CZandrelHostex       runtime/hostex_link.h    the pointer to the wrapper
//   CZandrelSliders      runtime/sliders.h        slider values and the slider section
//   CZandrelSamples      runtime/samples.h        sample variables, the sample section and its block form
//   CZandrelDescription  runtime/description.h    identity, slider records, editor size
//   CZandrelStrings      runtime/strings.h        string slots, literals and the file table
//   CZandrelFiles        runtime/files.h          file records (record 0 holds the state chunks)
//   CZandrelFonts        graphics/fonts_layer.h   font slots
//   CZandrelGraphics     graphics/graphics_layer.h  drawing variables and image slots
//   CZandrelMouse        graphics/mouse_layer.h   mouse state, snapshot and redraw pacing
//   TZandrel             runtime/zandrel.h        sections with their preludes, processing, state
//
// An effect derives from TZandrel and overrides its sections.
#pragma once

#include <cstdint>

#include "graphics/mouse_layer.h"
#include "runtime/shared_value.h"

class TZandrel : public CZandrelMouse {
public:
    TZandrel();
    virtual ~TZandrel();
    TZandrel(const TZandrel&) = delete;
    TZandrel& operator=(const TZandrel&) = delete;

    // Virtual operations after the sections of the lower layers, in slot order.
    // [ui thread] Host open: drops memory pages (page 0 is made afresh,
    // zero-filled) and string slots, zeroes the redraw clock. Effects add
    // their own part.
    virtual void Reset();
    virtual void Close() {}
    virtual void Suspend() {}
    // [ui thread] Host resume: the initialisation section, then the slider section.
    virtual void Resume();
    // [ui thread] The initialisation section (after the runtime's prelude).
    virtual void OnInit() {}
    // [ui thread] Runs the initialisation section before the first state
    // restore of the object's life only; returns the new restore count.
    virtual std::uint32_t InitOnce();
    // [ui thread, inside a paint] The drawing section.
    virtual void OnGfx() {}
    // [ui thread, window open] Redraw pacing.
    virtual void Idle();
    // [ui thread] The serialization section: FileVar over each saved value.
    virtual void OnSerialize() {}
    // [ui thread] State restore; returns the size given.
    virtual std::int32_t SetChunk(const void* data, std::int32_t byteSize);
    // [ui thread] State capture; the chunk stays valid until the next chunk
    // operation. Returns its byte size, 0 for none.
    virtual std::int32_t GetChunk(void** data);
    // [ui thread, window open] A key the host passes to the editor: its
    // character (0 for none) and, for the keys that edit text, which it is.
    // True when the effect used it.
    enum class EditKey { kNone, kBackspace, kDelete, kReturn, kEscape, kSpace, kOther };
    virtual bool KeyDown(std::int32_t /*character*/, EditKey /*key*/) { return false; }

    // Sections with the runtime's preludes, as the callbacks run them.
    void RunInit();
    void RunSlider();
    void RunBlock();
    // [ui thread, inside a paint] The drawing pass: surface size, a step of
    // the drawing section with drawing muted for each queued mouse transition
    // but the last, then the mouse snapshot, drawing state reset and the
    // drawing section.
    void RunGfx();
    void RunSample() {
        CopyHeldToVisible();
        OnSample();
    }
    // A run of frames through ProcessSampleRun; the standard variables are
    // refreshed once, which is all a sample section that leaves them alone
    // can see of the per-frame refresh.
    bool RunSampleRun(double* left, double* right, std::int32_t frames) {
        CopyHeldToVisible();
        return ProcessSampleRun(left, right, frames);
    }

    // [audio thread] The processing loops over the host's buffers.
    void ProcessReplacing(float** inputs, float** outputs, std::int32_t frames) noexcept;
    void ProcessDoubleReplacing(double** inputs, double** outputs, std::int32_t frames) noexcept;

    // Moves one value between a file record and an effect variable.
    void FileVar(FileRecord& record, double& variable);
    void FileVar(FileRecord& record, Shared<double>& variable);

    // Standard variables: visible to effect code, refreshed from held values.
    Shared<double> sample_rate, channel_count, block_size, tempo, time_sig_numerator, time_sig_denominator;
    Shared<double> transport_state, quarter_position;
    Shared<double> latency_samples;  // written by effect code, reported by the block prelude
    Shared<double> display_request;  // non-zero asks the host to re-read parameters

    // [any thread] Sets the effect's initial delay from latency_samples at
    // once, as the block prelude would at the next block: a host that reads
    // it after a parameter set, a state restore or a resume, before that
    // block, then sees the latency the block will have; a value that differs
    // from the record's is announced to the host (which may call this on the
    // audio thread, for a parameter set it makes there). The prelude's
    // bookkeeping is left to it.
    void ReportLatencyNow() noexcept;

    // Bookkeeping of the block prelude [audio thread].
    double last_reported_latency = 0.0;
    double last_display_check = 0.0;

    std::uint32_t restore_count = 0;

protected:
    // Zeroes every standard, held, bookkeeping and drawing variable; the
    // effect's Reset calls this for its part.
    void ClearEffectVariables() noexcept;

private:
    struct HeldValues {
        Shared<double> sample_rate, channel_count, block_size, tempo, time_sig_numerator, time_sig_denominator;
    };

    void CopyHeldToVisible() noexcept;
    // The drawing state reset and the drawing section, once.
    void RunGfxSection();
    void InitPrelude();
    void BlockPrelude() noexcept;

    HeldValues held_;
};
