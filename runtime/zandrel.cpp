#include "runtime/zandrel.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/os/os.h"
#include "plugin/hostex_services.h"
#include "runtime/conventions.h"

namespace {

constexpr float kChunkMarker = -1000.0f;
constexpr double kDisplayCheckSeconds = 0.25;

double FiniteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

}  // namespace

TZandrel::TZandrel() { TZandrel::Reset(); }

TZandrel::~TZandrel() = default;

void TZandrel::Reset() {
    ClearMemory();
    string_slots.clear();
    string_count = 0.0;
    last_redraw_ticks = 0;
}

void TZandrel::ClearEffectVariables() noexcept {
    for (Shared<double>* v : {&sample_rate, &channel_count, &block_size, &tempo, &time_sig_numerator,
                              &time_sig_denominator, &transport_state, &quarter_position, &latency_samples,
                              &display_request, &held_.sample_rate, &held_.channel_count, &held_.block_size,
                              &held_.tempo, &held_.time_sig_numerator, &held_.time_sig_denominator})
        *v = 0.0;
    last_reported_latency = 0.0;
    last_display_check = 0.0;
    ClearDrawingVariables();
}

void TZandrel::Resume() {
    RunInit();
    RunSlider();
}

std::uint32_t TZandrel::InitOnce() {
    if (restore_count == 0) RunInit();
    return ++restore_count;
}

void TZandrel::Idle() { RedrawCheck(); }

void TZandrel::CopyHeldToVisible() noexcept {
    sample_rate = held_.sample_rate;
    channel_count = held_.channel_count;
    block_size = held_.block_size;
    tempo = held_.tempo;
    time_sig_numerator = held_.time_sig_numerator;
    time_sig_denominator = held_.time_sig_denominator;
}

void TZandrel::InitPrelude() {
    frame_rate = 30.0;
    color_r = color_g = color_b = color_a = 0.0;
    held_.sample_rate = FiniteOrZero(HostexGetSampleRate(wrapper));
    held_.channel_count = FiniteOrZero(HostexGetNumInputs(wrapper));
    held_.block_size = FiniteOrZero(HostexGetBlockSize(wrapper));
    held_.tempo = FiniteOrZero(HostexGetTempo(wrapper));
    held_.time_sig_numerator = FiniteOrZero(held_.time_sig_numerator);
    held_.time_sig_denominator = FiniteOrZero(held_.time_sig_denominator);
    CopyHeldToVisible();
}

void TZandrel::RunInit() {
    InitPrelude();
    OnInit();
}

void TZandrel::RunSlider() {
    CopyHeldToVisible();
    OnSlider();
}

void TZandrel::BlockPrelude() noexcept {
    if (os::WallClockSeconds() - last_display_check > kDisplayCheckSeconds) {
        if (!IsEqual(display_request, 0.0)) {
            display_request = 0.0;
            HostexUpdateDisplay(wrapper);
        }
        last_display_check = os::WallClockSeconds();
    }
    double latency = latency_samples;
    if (!IsEqual(latency, last_reported_latency)) {
        last_reported_latency = latency;
        HostexSetInitialDelay(wrapper, ToInt(latency));
    }
    // Without a host record the held values keep what the last block had.
    double hostTempo = held_.tempo, numerator = held_.time_sig_numerator, denominator = held_.time_sig_denominator;
    if (HostexGetTempoAndTimeSig(wrapper, &hostTempo, &numerator, &denominator)) {
        held_.tempo = hostTempo;
        held_.time_sig_numerator = numerator;
        held_.time_sig_denominator = denominator;
    }
    transport_state = (HostexIsPlaying(wrapper) ? 1.0 : 0.0) + (HostexIsRecording(wrapper) ? 4.0 : 0.0);
    quarter_position = HostexGetPpqPos(wrapper);
    CopyHeldToVisible();
}

void TZandrel::ReportLatencyNow() noexcept { HostexChangeInitialDelay(wrapper, ToInt(latency_samples)); }

void TZandrel::RunBlock() {
    BlockPrelude();
    OnBlock();
}

void TZandrel::FileVar(FileRecord& record, double& variable) {
    auto at = static_cast<std::size_t>(record.position);
    if (record.mode == FileRecord::kWriting) {
        if (record.data.size() < at + 1) record.data.resize(at + 1, 0.0f);
        record.data[at] = static_cast<float>(variable);
        ++record.position;
    } else if (record.mode == FileRecord::kReading && at < record.data.size()) {
        variable = static_cast<double>(record.data[at]);
        ++record.position;
    }
}

void TZandrel::FileVar(FileRecord& record, Shared<double>& variable) {
    double value = variable;
    FileVar(record, value);
    variable = value;
}

static_assert(sizeof(float) == 4, "chunks hold 32-bit floats");
static_assert(std::endian::native == std::endian::little, "chunks are little-endian; the buffer is the chunk");

std::int32_t TZandrel::GetChunk(void** data) {
    FileRecord& buffer = file_records[0];
    CloseRecord(buffer);
    buffer.mode = FileRecord::kWriting;
    buffer.data.assign(1, kChunkMarker);
    buffer.position = 1;
    OnSerialize();
    if (buffer.data.size() <= 1) return 0;
    if (data) *data = buffer.data.data();
    return static_cast<std::int32_t>(4 * buffer.data.size());
}

std::int32_t TZandrel::SetChunk(const void* data, std::int32_t byteSize) {
    FileRecord& buffer = file_records[0];
    CloseRecord(buffer);
    buffer.mode = FileRecord::kReading;
    std::size_t count = data && byteSize >= 4 ? static_cast<std::size_t>(byteSize / 4) : 0;
    buffer.data.resize(count);
    if (count) std::memcpy(buffer.data.data(), data, count * sizeof(float));
    if (buffer.data.empty()) return byteSize;
    buffer.position = 1;
    if (!(buffer.data[0] == kChunkMarker)) return byteSize;
    InitOnce();
    OnSerialize();
    RunSlider();
    return byteSize;
}
