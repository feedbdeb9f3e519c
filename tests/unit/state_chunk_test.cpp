// State capture and restore through the host's chunk requests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/test_effects.h"

namespace {

using namespace testing_support;

// Packs the floats back to back, four bytes each, and fills the extra bytes with 0xAB. One value
// and 3 extra bytes give 4 + 3 = 7. memcpy keeps the machine's byte order, so the result matches
// the chunk layout on a little-endian machine.
std::vector<unsigned char> FloatsToBytes(std::initializer_list<float> values, std::size_t extraBytes = 0) {
    std::vector<unsigned char> bytes(values.size() * 4 + extraBytes, 0xAB);
    std::memcpy(bytes.data(), values.begin(), values.size() * 4);
    return bytes;
}

TEST(StateChunk, CaptureWritesTheMarkerThenEveryValueAsLittleEndianFloats) {
    Instance<RecordingEffect> instance;
    instance.effect->slider_values[1] = 0.123456789;
    instance.effect->slider_values[64] = -7.5;
    std::vector<unsigned char> chunk = instance->GetChunk(false);
    // Marker plus 64 sliders: (1 + 64) * 4 = 260 bytes. Slider n therefore starts at byte 4 * n,
    // slider 1 at 4 and slider 64 at 256.
    ASSERT_EQ(chunk.size(), 260u);
    const unsigned char marker[4] = {0x00, 0x00, 0x7A, 0xC4};  // -1000.0f
    EXPECT_EQ(std::memcmp(chunk.data(), marker, 4), 0);
    float first, last;
    std::memcpy(&first, &chunk[4], 4);
    std::memcpy(&last, &chunk[256], 4);
    EXPECT_EQ(first, 0.123456789f);
    EXPECT_EQ(last, -7.5f);
}

TEST(StateChunk, RoundTripRestoresSinglePrecisionValuesThenRunsTheSliderSection) {
    Instance<RecordingEffect> source;
    // These values have more digits than a float holds, so the comparison below has to go through
    // float and back.
    for (int slot = 1; slot <= 64; ++slot) source.effect->slider_values[slot] = slot * 0.1 + 0.123456789;
    std::vector<unsigned char> chunk = source->GetChunk(true);

    Instance<RecordingEffect> target;
    EXPECT_EQ(target->SetChunk(chunk, true), 260);
    for (int slot = 1; slot <= 64; ++slot)
        EXPECT_EQ(target.effect->slider_values[slot].load(), static_cast<double>(static_cast<float>(slot * 0.1 + 0.123456789)));
    EXPECT_EQ(target.effect->Order(), "IZS");  // first restore: initialisation first
    EXPECT_EQ(target->SetChunk(chunk, false), 260);
    // The second restore adds only ZS, because initialisation has already run.
    EXPECT_EQ(target.effect->Order(), "IZSZS");
    EXPECT_EQ(target.effect->restore_count, 2u);
}

TEST(StateChunk, ShortOrForeignChunksRestoreNothing) {
    Instance<RecordingEffect> instance;
    instance.effect->slider_values[1] = 0.5;

    // Marker and three stray bytes: sections run, no value is read.
    EXPECT_EQ(instance->SetChunk(FloatsToBytes({-1000.0f}, 3), false), 7);
    EXPECT_EQ(instance.effect->Order(), "IZS");
    EXPECT_EQ(instance.effect->slider_values[1].load(), 0.5);

    // Full length but with the marker's sign flipped, so the marker alone turns it away. The
    // return value still echoes the size given, here and in the calls below.
    std::vector<unsigned char> positive = FloatsToBytes({1000.0f});
    positive.resize(260, 0);
    EXPECT_EQ(instance->SetChunk(positive, false), 260);
    EXPECT_EQ(instance->SetChunk(FloatsToBytes({std::nanf("")}), false), 4);
    EXPECT_EQ(instance->SetChunk({1, 2, 3}, false), 3);
    EXPECT_EQ(instance->SetChunk({}, false), 0);
    // SetChunk takes its size from a vector and cannot pass a negative one, so this goes straight
    // to the dispatcher.
    EXPECT_EQ(instance->Dispatch(effSetChunk, 0, -8, positive.data()), -8);
    EXPECT_EQ(instance.effect->Order(), "IZS");  // none of these ran a section
    EXPECT_EQ(instance.effect->slider_values[1].load(), 0.5);
}

TEST(StateChunk, ShorterChunkLeavesTheRemainingValuesAlone) {
    Instance<RecordingEffect> instance;
    instance.effect->slider_values[2] = 9.0;
    // Eight bytes hold the marker and slider 1. Reading stops there and does not fill slider 2
    // with zeros.
    instance->SetChunk(FloatsToBytes({-1000.0f, 0.25f}), false);
    EXPECT_EQ(instance.effect->slider_values[1].load(), 0.25);
    EXPECT_EQ(instance.effect->slider_values[2].load(), 9.0);
}

TEST(StateChunk, AnEffectThatSavesNothingGivesTheHostNoChunk) {
    Instance<RecordingEffect> instance;
    instance.effect->serialize_values = false;
    void* data = nullptr;
    EXPECT_EQ(instance->Dispatch(effGetChunk, 0, 0, &data), 0);
    EXPECT_EQ(data, nullptr);
    // A host that passes no place for the pointer gets 0 as well.
    EXPECT_EQ(instance->Dispatch(effGetChunk, 0, 0, nullptr), 0);
}

}  // namespace
