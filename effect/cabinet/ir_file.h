// The impulse-response file reader: WAV (RIFF/WAVE, PCM 8 to 32 bit, float
// 32 and 64, the extensible header) and AIFF / AIFF-C (PCM, little-endian
// "sowt", float 32 and 64), read from memory or from a file. Runs on the
// thread that loads the file, never on the audio path.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ImpulseAudio {
    double sample_rate = 0;          // the file's own rate, in hertz
    std::vector<double> left, right; // -1..1; right is empty for a mono file
    bool stereo = false;             // two (or more) channels in the file
    std::vector<std::string> notes;  // what was changed on the way in, one sentence each
};

// The longest impulse response kept (longer ones are cut, with a fade-out
// over the last kImpulseFadeSeconds), the sample rates that load, and the
// largest file ReadImpulseFile reads.
inline constexpr double kImpulseMaxSeconds = 2.0;
inline constexpr double kImpulseFadeSeconds = 0.010;
inline constexpr double kImpulseLowestRate = 8000.0, kImpulseHighestRate = 768000.0;
inline constexpr std::size_t kImpulseMaxFileBytes = std::size_t{64} << 20;

// Decodes a whole file held in memory. On success fills `out`; on refusal
// leaves `out` as it was and gives the reason as a short sentence.
bool ReadImpulse(const unsigned char* bytes, std::size_t size, ImpulseAudio& out, std::string& reason);

// The same from a file named by a UTF-8 path (on every system); files
// larger than kImpulseMaxFileBytes are refused.
bool ReadImpulseFile(const std::string& path, ImpulseAudio& out, std::string& reason);
