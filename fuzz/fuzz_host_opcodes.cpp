// A byte stream decoded into a host's life with one instance: open first,
// rate and block size only while suspended, resume and suspend, processing
// of decoded sizes and samples, parameter sets, chunks and text requests,
// close last. Every processed block must be finite and within the clip level.
#include <vector>

#include "fuzz_support.h"

namespace {

using namespace fuzzing;

// Bounds both the decoded block sizes and the buffers; taking a 16-bit value modulo one more than
// this gives 0 to 4096, so empty blocks occur too.
constexpr int kMaxFrames = 4096;

template <class Sample>
void ProcessDecoded(host::PluginInstance& plugin, Reader& in, bool inPlace) {
    // Static, so each sample type allocates its buffers once and reuses them for every later block
    // and input.
    static std::vector<Sample> left(kMaxFrames), right(kMaxFrames), outLeft(kMaxFrames), outRight(kMaxFrames);
    const int frames = static_cast<int>(in.U16() % (kMaxFrames + 1));
    // A short pattern of decoded samples, repeated over the block.
    Sample pattern[8];
    // Float reinterprets four raw bytes, so NaN, infinities and huge values reach the preamp. All
    // eight are read whatever the period turns out to be.
    for (Sample& s : pattern) s = static_cast<Sample>(in.Float());
    const unsigned period = 1 + in.Byte() % 8;
    for (int i = 0; i < frames; ++i) {
        left[i] = pattern[static_cast<unsigned>(i) % period];
        // Starting three places further on makes the channels differ, except for periods 1 and 3,
        // where the shift lands on the same sample.
        right[i] = pattern[(static_cast<unsigned>(i) + 3) % period];
    }
    Sample* inputs[2] = {left.data(), right.data()};
    Sample* outputs[2] = {outLeft.data(), outRight.data()};
    Sample** out = inPlace ? inputs : outputs;
    if constexpr (sizeof(Sample) == sizeof(float))
        plugin.ProcessReplacing(inputs, out, frames);
    else
        plugin.ProcessDoubleReplacing(inputs, out, frames);
    CheckOutput(out[0], frames, "left");
    CheckOutput(out[1], frames, "right");
}

}  // namespace

// Each step takes one byte modulo 12 as its action, for at most 256 steps. The reader returns
// zeros past the end, so a step cut short still completes. Two of the twelve values lead to
// processing, which also runs while suspended.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in{data, size};
    auto plugin = NewPreamp();
    plugin->Open();
    bool resumed = false;
    std::vector<unsigned char> saved;
    for (int step = 0; step < 256 && !in.Empty(); ++step) {
        switch (in.Byte() % 12) {
            case 0:
                if (!resumed) {
                    static const float rates[] = {8000, 22050, 44100, 48000, 96000, 192000, 384000};
                    unsigned pick = in.Byte();
                    // Bytes 0 to 6 pick a listed rate; the others give 8000 plus 0 to 376000, so
                    // the top is again 384000.
                    float rate = pick < 7 ? rates[pick] : 8000.0f + static_cast<float>(in.U32() % 376001);
                    plugin->SetSampleRate(rate);
                }
                break;
            case 1:
                if (!resumed) plugin->SetBlockSize(static_cast<VstInt32>(in.U16() % (kMaxFrames + 1)));
                break;
            case 2:
                plugin->Resume();
                resumed = true;
                break;
            case 3:
                plugin->Suspend();
                resumed = false;
                break;
            case 4:
            case 5: {
                // Bit 0 chooses double precision and bit 1 in-place processing: 3 means both.
                unsigned how = in.Byte();
                if (how & 1)
                    ProcessDecoded<double>(*plugin, in, how & 2);
                else
                    ProcessDecoded<float>(*plugin, in, how & 2);
                break;
            }
            case 6: {
                auto index = static_cast<VstInt32>(static_cast<std::int8_t>(in.Byte()));  // mostly out of range
                float value = in.Float();
                plugin->SetParameter(index, value);
                float read = plugin->GetParameter(index);
                // The value set may be NaN or infinite and the index negative, yet what reads back
                // has to be finite.
                if (!std::isfinite(read)) {
                    std::fprintf(stderr, "parameter %d reads %g\n", index, static_cast<double>(read));
                    std::abort();
                }
                break;
            }
            case 7:
                // Keeps to the ten parameters and to 0..1, so that ordinary settings come up
                // often: byte 255 gives exactly 1.
                plugin->SetParameter(static_cast<VstInt32>(in.Byte() % 10), static_cast<float>(in.Byte()) / 255.0f);
                break;
            case 8:
                // Kept for later steps, so a restore can follow any number of other actions.
                saved = plugin->GetChunk(in.Byte() & 1);
                break;
            case 9: {
                std::vector<unsigned char> bytes = saved;
                // At most one byte of the saved state is changed. The right side of an assignment
                // is evaluated first, so the new byte comes before its position in the stream.
                if (!bytes.empty() && (in.Byte() & 1)) bytes[in.U16() % bytes.size()] = static_cast<unsigned char>(in.Byte());
                plugin->SetChunk(bytes, in.Byte() & 1);
                break;
            }
            case 10: {
                static const VstInt32 opcodes[] = {effGetParamName, effGetParamLabel, effGetParamDisplay,
                                                   effGetProgramName, effGetEffectName, effGetVendorString,
                                                   effGetProductString, effGetProgramNameIndexed};
                char text[256];
                // Nonzero filling with a zero at the end leaves a valid string even if the call
                // writes nothing; the check below fails when that zero is overwritten and no other
                // is left.
                std::memset(text, 0x7F, sizeof text);
                text[255] = 0;
                VstInt32 opcode = opcodes[in.Byte() % 8];
                auto index = static_cast<VstInt32>(static_cast<std::int8_t>(in.Byte()));
                plugin->Dispatch(opcode, index, 0, text);
                if (std::memchr(text, 0, sizeof text) == nullptr) std::abort();
                break;
            }
            case 11: {
                VstEvents events{};
                // Bytes 128 to 255 give a count of -1 and the rest 0, so no event pointers have to
                // be supplied.
                events.numEvents = static_cast<VstInt32>(static_cast<std::int8_t>(in.Byte())) < 0 ? -1 : 0;
                plugin->Dispatch(effProcessEvents, 0, 0, &events);
                break;
            }
        }
    }
    if (resumed) plugin->Suspend();
    plugin->Close();
    return 0;
}
