// Any bytes as an impulse-response file: read from memory and from a file,
// which must agree; a load keeps every promise of ImpulseAudio and a refusal
// leaves the caller's impulse response as it was.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "effect/cabinet/ir_file.h"

namespace {

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

const std::string& TempPath() {
    static const std::string path = "/tmp/brumhold_fuzz_ir_" + std::to_string(getpid()) + ".wav";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ImpulseAudio audio;
    audio.sample_rate = -1;
    audio.notes = {"before"};
    std::string reason;
    const bool loaded = ReadImpulse(data, size, audio, reason);
    if (!loaded) {
        if (reason.empty()) Broken("a refusal without a reason");
        if (audio.sample_rate != -1 || !audio.left.empty() || audio.notes.size() != 1) Broken("a refusal changed the output");
    } else {
        if (!(audio.sample_rate >= kImpulseLowestRate && audio.sample_rate <= kImpulseHighestRate)) Broken("rate");
        if (audio.left.empty() || static_cast<double>(audio.left.size()) > kImpulseMaxSeconds * audio.sample_rate)
            Broken("length");
        if (audio.right.size() != (audio.stereo ? audio.left.size() : 0)) Broken("channels");
        bool heard = false;
        for (std::size_t i = 0; i < audio.left.size(); ++i) {
            const double l = audio.left[i], r = audio.stereo ? audio.right[i] : 0;
            if (!std::isfinite(l) || !std::isfinite(r)) Broken("a sample that is not a number");
            heard = heard || l != 0 || r != 0;
        }
        if (!heard) Broken("a silent load");
    }
    // The file path reads the same bytes: it must agree with the memory one.
    if (size < 4096) {
        if (std::FILE* file = std::fopen(TempPath().c_str(), "wb")) {
            std::fwrite(data, 1, size, file);
            std::fclose(file);
            ImpulseAudio fromFile;
            std::string fileReason;
            const bool fileLoaded = ReadImpulseFile(TempPath(), fromFile, fileReason);
            std::remove(TempPath().c_str());
            if (fileLoaded != loaded || fileReason != reason) Broken("the file and memory readers disagree");
            if (loaded && (fromFile.left != audio.left || fromFile.right != audio.right || fromFile.notes != audio.notes))
                Broken("the file and memory readers decode differently");
        }
    }
    return 0;
}
