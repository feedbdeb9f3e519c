#include "effect/cabinet/convolver.h"

#include <algorithm>
#include <cmath>

#include "effect/cabinet/kernels.h"

namespace cabinet {
namespace {

constexpr int kLevels = 6;  // partitions of 64 to 65536 taps (transforms up to 2^17)

int LevelSize(int level) { return 64 << (2 * level); }
// Where a partition size's partitions count from: the first right after the
// head, every other at twice its size, which leaves one block for its work.
// Partitions before the taps it is given are zero and never multiplied.
std::size_t LevelStart(int level) {
    return level == 0 ? std::size_t{64} : std::size_t{2} * static_cast<std::size_t>(LevelSize(level));
}

std::size_t Blocks(std::size_t taps, int level) {
    const std::size_t size = static_cast<std::size_t>(LevelSize(level));
    return (taps + size - 1) / size;
}

// A measured model of the cost per frame of a partition size: its two
// transforms per block, and a complex product per bin and partition.
double LevelCost(int level, std::size_t partitions) {
    const double log2n = 7 + 2 * level;
    return 20 * log2n + 8 * static_cast<double>(partitions);
}

// Which taps each partition size takes: size l from the end of size l - 1
// (size 0 from the head's end) to ends[l]. The cheapest plan for the taps
// from `from` on, where each size takes the rest or hands over to the next
// at a multiple of the next's size, no earlier than where the next starts.
struct Plan {
    int levels = 0;
    std::size_t ends[kLevels] = {};
};

double Cheapest(int level, std::size_t from, std::size_t taps, Plan& plan) {
    double best = LevelCost(level, Blocks(taps - from, level));
    plan.levels = level + 1;
    plan.ends[level] = taps;
    if (level + 1 >= kLevels) return best;
    for (std::size_t hand = LevelStart(level + 1); hand < taps; hand *= 2) {
        if (hand <= from) continue;
        Plan rest;
        const double cost = LevelCost(level, Blocks(hand - from, level)) + Cheapest(level + 1, hand, taps, rest);
        if (cost < best) {
            best = cost;
            plan = rest;
            plan.ends[level] = hand;
        }
    }
    return best;
}

}  // namespace

std::shared_ptr<const ConvolverIr> ConvolverIr::Make(const std::vector<double>& taps) {
    std::shared_ptr<ConvolverIr> ir(new ConvolverIr);
    ir->taps_ = std::min(taps.size(), kMaxTaps);
    std::vector<double> h(taps.begin(), taps.begin() + static_cast<std::ptrdiff_t>(ir->taps_));
    for (double& t : h)
        if (!std::isfinite(t)) t = 0;
    // Trailing zeros change nothing; leaving them out saves partitions.
    while (!h.empty() && h.back() == 0) h.pop_back();
    const std::size_t length = h.size();

    ir->head_.assign(h.begin(), h.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(length, kHeadTaps)));
    ir->tail_ = ir->head_.size();
    if (length > kHeadTaps) {
        Plan plan;
        Cheapest(0, kHeadTaps, length, plan);
        std::size_t from = kHeadTaps;
        for (int l = 0; l < plan.levels; ++l) {
            Level level;
            level.size = LevelSize(l);
            level.start = LevelStart(l);
            level.first = static_cast<int>((from - level.start) / static_cast<std::size_t>(level.size));
            level.partitions = level.first + static_cast<int>(Blocks(plan.ends[l] - from, l));
            level.spread = l > 0;
            from = plan.ends[l];
            int log2n = 1;
            while ((1 << log2n) < 2 * level.size) ++log2n;
            level.fft = std::make_unique<RealFft>(log2n);
            const RealFft& fft = *level.fft;
            const std::size_t p = static_cast<std::size_t>(level.size);
            const std::size_t used = static_cast<std::size_t>(level.partitions - level.first);
            const std::size_t stride = used * Kernels::kStride;
            level.spectra.assign(fft.Groups() * stride, 0.0);
            std::vector<double> frame(2 * p), wr(fft.WorkSize()), wi(fft.WorkSize());
            // The inverse transform is unscaled: 1 / 2p, a power of two, goes
            // into the partitions exactly.
            const double scale = 1.0 / static_cast<double>(2 * p);
            for (int k = level.first; k < level.partitions; ++k) {
                std::fill(frame.begin(), frame.end(), 0.0);
                const std::size_t tap = level.start + static_cast<std::size_t>(k) * p;
                for (std::size_t t = 0; t < p && tap + t < length; ++t) frame[t] = h[tap + t] * scale;
                double* spectrum = level.spectra.data() + static_cast<std::size_t>(k - level.first) * Kernels::kStride;
                for (int step = 0; step < fft.Steps(); ++step)
                    fft.ForwardStepGrouped(step, 0, 1, frame.data(), spectrum, stride, wr.data(), wi.data());
            }
            // The last input block that reaches the history plays out
            // partitions + 2 blocks later, one more if its work is spread.
            ir->tail_ = std::max(ir->tail_, (static_cast<std::size_t>(level.partitions) + 3) * p);
            ir->levels_.push_back(std::move(level));
        }
    }
    return ir;
}

void Convolver::Bind(std::shared_ptr<const ConvolverIr> ir) {
    ir_ = std::move(ir);
    levels_.clear();
    ring_size_ = 128;
    if (ir_) {
        for (const ConvolverIr::Level& level : ir_->Levels()) {
            const RealFft& fft = *level.fft;
            const std::size_t p = static_cast<std::size_t>(level.size);
            LevelState s;
            s.history.assign(fft.Groups() * static_cast<std::size_t>(level.partitions) * Kernels::kStride, 0.0);
            s.sum.assign(fft.Groups() * Kernels::kStride, 0.0);
            s.work_re.assign(fft.WorkSize(), 0.0);
            s.work_im.assign(fft.WorkSize(), 0.0);
            s.play.assign(p, 0.0);
            s.next.assign(p, 0.0);
            // Each step in as many parts, and the products in as many parts
            // of four partitions' work, as make about one unit of work per
            // tick of the block.
            const int steps = fft.Steps(), groups = (level.partitions - level.first + 3) / 4;
            const int ticks = level.size / kTick;
            s.parts = level.spread ? std::max(1, ticks / (2 * steps + groups)) : 1;
            s.products = groups * s.parts;
            s.units = 2 * steps * s.parts + s.products;
            levels_.push_back(std::move(s));
            // A block's input stays in the ring for the whole block after it.
            ring_size_ = std::max(ring_size_, 4 * p);
        }
    }
    ring_.assign(2 * ring_size_, 0.0);
    pos_ = 0;
}

void Convolver::Reset() noexcept {
    for (LevelState& s : levels_) {
        std::fill(s.history.begin(), s.history.end(), 0.0);
        std::fill(s.play.begin(), s.play.end(), 0.0);
        std::fill(s.next.begin(), s.next.end(), 0.0);
    }
    std::fill(ring_.begin(), ring_.end(), 0.0);
    pos_ = 0;
}

// Block `block` of a partition size (its input frames block*P to (block+1)*P
// - 1, all in the ring) goes through: the transform of its last 2P input
// frames into the history, one product per partition, and the inverse
// transform, whose second half is the output to play.
void Convolver::RunUnit(const ConvolverIr::Level& level, LevelState& s, int unit, std::int64_t block) noexcept {
    const RealFft& fft = *level.fft;
    const int steps = fft.Steps(), parts = s.parts;
    const std::int64_t partitions = level.partitions;
    const std::size_t stride = static_cast<std::size_t>(partitions) * Kernels::kStride;
    auto slot = [&](std::int64_t b) {
        const std::int64_t r = -b % partitions;
        return static_cast<std::size_t>(r < 0 ? r + partitions : r);
    };
    if (unit < steps * parts) {
        const std::size_t mask = ring_size_ - 1;
        const double* frame = ring_.data() + (static_cast<std::size_t>((block - 1) * level.size) & mask);
        double* x = s.history.data() + slot(block) * Kernels::kStride;
        fft.ForwardStepGrouped(unit / parts, unit % parts, parts, frame, x, stride, s.work_re.data(),
                               s.work_im.data());
        return;
    }
    unit -= steps * parts;
    // The products, a share of the groups of bins each, every group over
    // all the partitions; partition k's input is that of block
    // block - first - k, in the slots from that of block - first on.
    if (unit < s.products) {
        const std::size_t groups = fft.Groups(), full = groups - 1;
        const std::size_t g0 = groups * static_cast<std::size_t>(unit) / static_cast<std::size_t>(s.products);
        const std::size_t g1 = groups * static_cast<std::size_t>(unit + 1) / static_cast<std::size_t>(s.products);
        const std::size_t used = static_cast<std::size_t>(level.partitions - level.first);
        const std::size_t r0 = slot(block - level.first), n0 = static_cast<std::size_t>(partitions) - r0;
        const Kernels& kernels = ActiveKernels();
        for (std::size_t g = g0; g < std::min(g1, full); ++g) {
            const double* x = s.history.data() + g * stride;
            kernels.multiply_sum(x + r0 * Kernels::kStride, n0, x, level.spectra.data() + g * used * Kernels::kStride,
                                 used, s.sum.data() + g * Kernels::kStride);
        }
        if (g0 <= full && full < g1) {  // the Nyquist bin, alone in the last group, as multiply_sum adds
            const double* x = s.history.data() + full * stride;
            const double* h = level.spectra.data() + full * used * Kernels::kStride;
            constexpr std::size_t kImag = Kernels::kGroup;
            double r = 0, i = 0;
            for (std::size_t k = 0; k < used; ++k, h += Kernels::kStride) {
                const double* xk = x + (k < n0 ? r0 + k : k - n0) * Kernels::kStride;
                const double pr = xk[0] * h[0] - xk[kImag] * h[kImag], pi = xk[0] * h[kImag] + xk[kImag] * h[0];
                r = k == 0 ? pr : r + pr;
                i = k == 0 ? pi : i + pi;
            }
            s.sum[full * Kernels::kStride] = r;
            s.sum[full * Kernels::kStride + kImag] = i;
        }
        return;
    }
    unit -= s.products;
    std::vector<double>& out = level.spread ? s.next : s.play;
    fft.InverseStepGroupedHalf(unit / parts, unit % parts, parts, s.sum.data(), Kernels::kStride, out.data(),
                               s.work_re.data(), s.work_im.data());
}

// At every 64th frame: each partition size whose block just ended starts
// on it, and each busy one does its share of the block's work.
void Convolver::Tick() noexcept {
    const std::vector<ConvolverIr::Level>& levels = ir_->Levels();
    for (std::size_t l = 0; l < levels.size(); ++l) {
        const ConvolverIr::Level& level = levels[l];
        LevelState& s = levels_[l];
        if (pos_ < level.size) continue;
        const std::int64_t block = pos_ / level.size - 1;
        if (!level.spread) {
            for (int u = 0; u < s.units; ++u) RunUnit(level, s, u, block);
            continue;
        }
        const int ticks = level.size / kTick, tick = static_cast<int>(pos_ % level.size) / kTick;
        if (tick == 0) s.play.swap(s.next);
        const int from = (tick * s.units + ticks - 1) / ticks, to = ((tick + 1) * s.units + ticks - 1) / ticks;
        for (int u = from; u < to; ++u) RunUnit(level, s, u, block);
    }
}

void Convolver::Process(const double* in, double* out, int frames) noexcept {
    if (frames <= 0 || !in || !out) return;
    if (!ir_ || ir_->Head().empty()) {
        std::fill(out, out + frames, 0.0);
        return;
    }
    const std::vector<double>& head = ir_->Head();
    const std::size_t taps = head.size(), mask = ring_size_ - 1;
    const Kernels& kernels = ActiveKernels();
    while (frames > 0) {
        const int phase = static_cast<int>(pos_ & (kTick - 1));
        if (phase == 0) Tick();
        // The frames up to the next tick: contiguous in the ring and in
        // every output being played, whose sizes are multiples of a tick.
        const int count = std::min(frames, kTick - phase);
        const std::size_t at = static_cast<std::size_t>(pos_) & mask;
        std::copy(in, in + count, ring_.data() + at);
        std::copy(in, in + count, ring_.data() + at + ring_size_);
        // The head, tap by tap over the frames: each output adds its
        // products in tap order, however the frames were cut.
        double acc[kTick];
        const double* window = ring_.data() + (static_cast<std::size_t>(pos_ - (kTick - 1)) & mask) + (kTick - 1);
        kernels.head(head.data(), taps, window, acc, count);
        for (const LevelState& s : levels_) {
            const double* play = s.play.data() + (static_cast<std::size_t>(pos_) & (s.play.size() - 1));
            for (int n = 0; n < count; ++n) acc[n] += play[n];
        }
        std::copy(acc, acc + count, out);
        pos_ += count;
        in += count;
        out += count;
        frames -= count;
    }
}

}  // namespace cabinet
