// An output keeps the take's identity: it is named after the container it
// really holds, and carries the input's broadcast-wave chunk (so a session
// places it where the take was), its texts and its cue points.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <map>

#include "render_support.h"

namespace render_test {
namespace {

// One row: a file name, the container actually written under it, and the output name expected. In
// several rows name and container disagree on purpose.
struct NameCase {
    const char* input;
    int format;
    const char* output;
};

TEST(Metadata, OutputsAreNamedAfterTheContainerTheyHold) {
    const std::vector<NameCase> cases = {
        {"notflac.wav", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "notflac.brumhold.flac"},
        {"notwav.aiff", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "notwav.brumhold.wav"},
        {"noname", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "noname.brumhold.aiff"},
        {"Take.AIF", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "Take.brumhold.AIF"},  // a fitting extension stays
        // pcm24 AIFF is written as plain AIFF, float AIFF as AIFF-C.
        {"take.aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "take.brumhold.aiff"},
        {"float.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "float.brumhold.aifc"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.input);
        TempDir dir;
        // The format decides the content and the name has no say, so notflac.wav really holds
        // FLAC.
        WriteAudio(dir / c.input, Tone(48000, 1, 0.2, c.format));
        RunResult run = RunTool({"-q", "-o", (dir / "out").string() + "/", (dir / c.input).string()});
        ASSERT_EQ(run.status, 0) << run.err;
        // Compares the whole listing of the folder, so a wrong name fails and so does a second
        // file left beside the output.
        EXPECT_EQ(dir.Names(dir / "out"), std::vector<std::string>{c.output});
        // Checks the content as well, since a fitting name on the wrong container would pass the
        // line above.
        EXPECT_EQ(ReadAudio(dir / "out" / c.output).format & SF_FORMAT_TYPEMASK, c.format & SF_FORMAT_TYPEMASK);
    }
}

using Broadcast = SF_BROADCAST_INFO_VAR(1024);

// What a file says about itself, as libsndfile reads it.
struct Described {
    // While this is false, broadcast holds zeros and says nothing about the file.
    bool hasBroadcast = false;
    Broadcast broadcast{};
    // Keyed by libsndfile's SF_STR numbers. A text that the file lacks has no entry, so two files
    // compare equal only if the same kinds are present with the same words.
    std::map<int, std::string> strings;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cues;  // position, sample offset
};

// Reads the description through libsndfile, without the samples. The test applies it to input and
// output alike, so both are seen through the same reader. Throws if the file cannot be opened.
Described Describe(const fs::path& path) {
    // libsndfile wants the format field to be zero when it opens a file for reading, and the empty
    // braces see to that.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    Described described;
    described.hasBroadcast =
        sf_command(file, SFC_GET_BROADCAST_INFO, &described.broadcast, sizeof described.broadcast) == SF_TRUE;
    // sf_get_string returns null for a text that is not there. The words are copied into the map
    // because the pointer belongs to the open file and must not be used after sf_close.
    for (int kind = SF_STR_FIRST; kind <= SF_STR_LAST; ++kind)
        if (const char* text = sf_get_string(file, kind)) described.strings[kind] = text;
    SF_CUES cues{};
    if (sf_command(file, SFC_GET_CUE, &cues, sizeof cues) == SF_TRUE)
        for (std::uint32_t i = 0; i < cues.cue_count; ++i)
            described.cues.emplace_back(cues.cue_points[i].position, cues.cue_points[i].sample_offset);
    sf_close(file);
    return described;
}

// A take as a recorder writes it: at 01:26:48.000 into the session (a time
// reference beyond 32 bits of frames), with texts and two markers.
void WriteTake(const fs::path& path, int format) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error("cannot write " + path.string());
    Broadcast broadcast{};
    std::strcpy(broadcast.description, "Verse DI, take 3");
    std::strcpy(broadcast.originator, "Field recorder");
    std::strcpy(broadcast.originator_reference, "REF0042");
    std::strcpy(broadcast.origination_date, "2024-05-17");
    std::strcpy(broadcast.origination_time, "14:03:09");
    // 5,000,000,000 is 1 times 2^32 plus 705,032,704, so the high half is 1 and the low half
    // 705,032,704. A tool that dropped the high half would be caught by the check for 1u in the
    // test below.
    const std::uint64_t timeReference = 5'000'000'000ull;
    broadcast.time_reference_low = static_cast<std::uint32_t>(timeReference);
    broadcast.time_reference_high = static_cast<std::uint32_t>(timeReference >> 32);
    broadcast.version = 1;
    // Chunk, texts and cues are set before the first samples are written, since libsndfile puts
    // the broadcast chunk into the header ahead of the audio. The result is not checked: in this
    // test AIFF and FLAC end up without the chunk.
    sf_command(file, SFC_SET_BROADCAST_INFO, &broadcast, sizeof broadcast);
    sf_set_string(file, SF_STR_TITLE, "Verse");
    sf_set_string(file, SF_STR_ARTIST, "The Band");
    sf_set_string(file, SF_STR_COMMENT, "Bridge pickup");
    SetTwoCues(file);
    Audio take = Tone(48000, 1, 0.3, format);
    // Counts frames, not single samples; for this mono take the two are equal.
    sf_writef_double(file, take.samples.data(), static_cast<sf_count_t>(take.Frames()));
    sf_close(file);
}

TEST(Metadata, TheTakeKeepsItsPlaceItsTextsAndItsMarkers) {
    for (auto [name, format] : {std::pair{"take.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
                                std::pair{"take.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
                                std::pair{"take.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16}}) {
        SCOPED_TRACE(name);
        TempDir dir;
        WriteTake(dir / name, format);
        RunResult run = RunTool({"-q", "-o", (dir / "out").string() + "/", (dir / name).string()});
        ASSERT_EQ(run.status, 0) << run.err;
        // The output is measured against what the input file really kept, not against what
        // WriteTake asked for, because containers differ in what they can store.
        Described input = Describe(dir / name);
        // Takes the name from the folder's listing; at(0) throws if the run wrote nothing.
        Described output = Describe(dir / "out" / dir.Names(dir / "out").at(0));
        // Makes sure that there is something to carry over. Without it, two files with no texts at
        // all would compare equal below.
        EXPECT_EQ(input.strings.at(SF_STR_TITLE), "Verse");

        // Everything the input's container held, the output holds: all of it in WAV.
        EXPECT_EQ(output.strings, input.strings);
        EXPECT_EQ(output.cues, input.cues);
        ASSERT_EQ(output.hasBroadcast, input.hasBroadcast);
        EXPECT_EQ(input.hasBroadcast, (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV);
        // The remaining checks need the broadcast chunk, which the line above expects in WAV
        // alone.
        if (!input.hasBroadcast) continue;
        // Pins the two markers to real positions, so the equality above cannot rest on two empty
        // lists.
        EXPECT_EQ(input.cues, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1000, 1000}, {2000, 2000}}));
        EXPECT_EQ(output.broadcast.time_reference_low, input.broadcast.time_reference_low);
        EXPECT_EQ(output.broadcast.time_reference_high, 1u);
        EXPECT_STREQ(output.broadcast.description, "Verse DI, take 3");
        EXPECT_STREQ(output.broadcast.originator, "Field recorder");
        EXPECT_STREQ(output.broadcast.originator_reference, "REF0042");
        // The date fills its 10 characters and the time its 8, leaving no room for a terminating
        // zero, so the length is given instead of using a C string comparison.
        EXPECT_EQ(std::string(output.broadcast.origination_date, 10), "2024-05-17");
        EXPECT_EQ(std::string(output.broadcast.origination_time, 8), "14:03:09");
    }
}

}  // namespace
}  // namespace render_test
