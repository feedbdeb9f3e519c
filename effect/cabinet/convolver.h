// Zero-latency convolution of a mono signal with an impulse response (IR):
// the first output sample already holds x[0] * h[0], and the output does
// not depend on how the host cuts the signal into blocks.
//
// The IR is split at fixed boundaries: its first kHeadTaps taps are applied
// directly, sample by sample; the rest in partitions of growing size (64,
// 256, 1024 ... taps; how many of each, by their cost), each size convolved
// through the transform of twice its length. A partition of P taps starts
// no earlier than 2P into the IR, so the work of each of its input blocks
// is cut into parts spread evenly over the 64-frame ticks of the next P
// frames: no call does more than a share of a large transform. The memory
// is about twice the IR's length in doubles for the prepared IR and as
// much again for each convolver bound to it.
//
// Threads: a ConvolverIr is made on any thread but the audio thread and is
// immutable afterwards, so any number of convolvers on any threads may use
// one at once. A Convolver is bound (Bind, Unbind) off the audio thread and
// runs (Process, Reset) on the audio thread; the two must not overlap for
// one convolver, while a second convolver may run, so a player can cross-fade
// from one convolver to another that was bound to a new IR meanwhile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/cabinet/aligned.h"
#include "effect/cabinet/fft.h"

namespace cabinet {

// The prepared IR: the head's taps and each partition size's transformed
// partitions, scaled for the unscaled inverse transform.
class ConvolverIr {
public:
    // Taps the head applies directly; partitions start after them.
    static constexpr int kHeadTaps = 64;
    // IRs longer than this are cut to it: 2^19 taps, over 2.7 s at 192 kHz.
    static constexpr std::size_t kMaxTaps = std::size_t{1} << 19;

    // [any thread but the audio thread] Prepares taps (any length; an empty
    // IR gives silence, non-finite taps count as 0).
    static std::shared_ptr<const ConvolverIr> Make(const std::vector<double>& taps);

    std::size_t Taps() const { return taps_; }
    // Frames after the last nonzero input sample from which the output is
    // exactly zero.
    std::size_t TailFrames() const { return tail_; }

    // One partition size: partitions of `size` taps from IR tap `start`,
    // each the transform of 2 * size points; those before `first` are zero
    // (a smaller size has their taps) and are neither kept nor multiplied.
    // The transforms are kept by group of bins (RealFft's grouped layout):
    // each group's bins of all the partitions, in partition order, next to
    // one another, as the products sweep them.
    struct Level {
        int size = 0;
        std::size_t start = 0;
        int first = 0, partitions = 0;
        bool spread = false;  // its work is spread over the next block
        std::unique_ptr<RealFft> fft;
        AlignedDoubles spectra;  // groups x (partitions - first) x 64
    };
    const std::vector<double>& Head() const { return head_; }
    const std::vector<Level>& Levels() const { return levels_; }

private:
    ConvolverIr() = default;
    std::size_t taps_ = 0, tail_ = 0;
    std::vector<double> head_;
    std::vector<Level> levels_;
};

class Convolver {
public:
    Convolver() = default;
    Convolver(const Convolver&) = delete;
    Convolver& operator=(const Convolver&) = delete;

    // [any thread but the audio thread, never during this convolver's
    // Process] Sizes the running state for an IR and clears it; the IR is
    // kept alive while bound. A null IR unbinds.
    void Bind(std::shared_ptr<const ConvolverIr> ir);
    void Unbind() { Bind(nullptr); }
    const ConvolverIr* Ir() const { return ir_.get(); }

    // [audio thread] The signal so far forgotten, as after Bind (it clears
    // memory in proportion to the IR's length).
    void Reset() noexcept;

    // [audio thread] Convolves frames of input into out; in and out may be
    // the same array. Unbound, the output is silence. Allocates nothing,
    // locks nothing.
    void Process(const double* in, double* out, int frames) noexcept;

private:
    static constexpr int kTick = 64;  // the frames between scheduled work

    // A partition size's running state.
    struct LevelState {
        // The input blocks' transforms, grouped as the IR's: groups x
        // partitions x 64, block b's in slot -b modulo partitions, so that
        // the partitions' inputs follow one another from the newest on.
        AlignedDoubles history;
        AlignedDoubles sum;  // their sum of products with the partitions, groups x 64
        std::vector<double> work_re, work_im;
        std::vector<double> play, next;  // the output being played and the one being made
        int parts = 1;                 // the parts each transform step is done in
        int products = 1;              // the parts the products are done in
        int units = 0;                 // work items per input block
    };

    void Tick() noexcept;
    void RunUnit(const ConvolverIr::Level& level, LevelState& state, int unit, std::int64_t block) noexcept;

    std::shared_ptr<const ConvolverIr> ir_;
    std::vector<LevelState> levels_;
    std::vector<double> ring_;  // the input, twice over: any window of up to ring_size_ frames is contiguous
    std::size_t ring_size_ = 0;
    std::int64_t pos_ = 0;  // frames processed since Bind or Reset
};

}  // namespace cabinet
