// Any bytes as a saved state: restored into a running preamp, which then
// processes a loud block in both precisions with finite, clipped output.
#include <string>
#include <vector>

#include "effect/cabinet/cabinet_record.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzzing;
    auto plugin = NewPreamp();
    plugin->Open();
    plugin->SetSampleRate(48000.0f);
    plugin->SetBlockSize(256);
    plugin->Resume();
    // The host's own copy, at the address and size it was given; both kinds.
    std::vector<unsigned char> bytes(data, data + size);
    plugin->Dispatch(effSetChunk, size % 2 ? 1 : 0, static_cast<VstIntPtr>(bytes.size()),
                     bytes.empty() ? nullptr : bytes.data());
    for (VstInt32 i = 0; i < 10; ++i) {
        float value = plugin->GetParameter(i);
        // Beyond 0..1 is allowed (values are not clamped), but always finite.
        if (!std::isfinite(value)) {
            std::fprintf(stderr, "parameter %d reads %g after restore\n", i, static_cast<double>(value));
            std::abort();
        }
        char text[256];
        plugin->Dispatch(effGetParamDisplay, i, 0, text);
    }
    constexpr int kFrames = 256;
    float left[kFrames], right[kFrames];
    for (int i = 0; i < kFrames; ++i) left[i] = right[i] = (i % 32 < 16) ? 1.0f : -1.0f;
    float* io[2] = {left, right};
    plugin->ProcessReplacing(io, io, kFrames);
    CheckOutput(left, kFrames, "float left");
    CheckOutput(right, kFrames, "float right");
    double dleft[kFrames], dright[kFrames];
    for (int i = 0; i < kFrames; ++i) dleft[i] = dright[i] = 0.9 * std::sin(0.2 * i);
    double* dio[2] = {dleft, dright};
    plugin->ProcessDoubleReplacing(dio, dio, kFrames);
    CheckOutput(dleft, kFrames, "double left");
    CheckOutput(dright, kFrames, "double right");
    // What was restored saves again: the chunk, and a whole cabinet record
    // after it when one was restored.
    std::vector<unsigned char> saved = plugin->GetChunk(false);
    cabinet::CabinetRecord record;
    std::size_t used = 0;
    std::string reason;
    if (saved.size() < 260 ||
        (saved.size() > 260 && (cabinet::ReadCabinetRecord(saved.data() + 260, saved.size() - 260, record, used,
                                                           reason) != cabinet::RecordRead::kOk ||
                                used != saved.size() - 260 || !record.user))) {
        std::fprintf(stderr, "saved state has %zu bytes\n", saved.size());
        std::abort();
    }
    plugin->Suspend();
    plugin->Close();
    return 0;
}
