// The preamp session: made and opened as the module makes it, closed once,
// and a restore that takes states of this preamp alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effect/controls.h"
#include "effect/zandrel_effect.h"
#include "plugin/session/preamp_session.h"
#include "plugin/session/saved_state.h"
#include "runtime/parameters.h"

namespace {

// Answers 0 to every request, the version query included, which is the answer that makes Open fail
// below.
VstIntPtr VSTCALLBACK RefusingHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float) { return 0; }

// Copies the saved bytes into a vector, so that states of different sessions can be compared by
// value and altered byte by byte.
std::vector<unsigned char> Saved(const PreampSession& session) {
    const auto chunk = session.Save();
    return {chunk.begin(), chunk.end()};
}

TEST(PreampSession, OpensAsTheModuleAndWithoutAnInstanceDoesNothing) {
    PreampSession session;
    EXPECT_FALSE(session.Open(RefusingHost));  // the host makes no instance
    EXPECT_EQ(session.record(), nullptr);
    EXPECT_EQ(session.Dispatch(effGetVendorVersion), 0);
    EXPECT_EQ(session.Latency(), 0);
    EXPECT_TRUE(session.Save().empty());
    EXPECT_FALSE(session.Restore(nullptr, 0));

    // The same session object is opened again after the failed attempt, so a refusal must leave it
    // reusable. The address of this local is what the record has to carry as its user pointer.
    int user = 0;
    ASSERT_TRUE(session.Open(PreampSession::QuietHost, &user, 48000.0f, PreampSession::kNominalBlock));
    ASSERT_NE(session.record(), nullptr);
    EXPECT_EQ(session.record()->user, &user);
    EXPECT_EQ(session.Save().size(), 260u);
    session.Activate();
    EXPECT_TRUE(session.Active());
    session.Close();  // suspends, then closes
    EXPECT_FALSE(session.Active());
    EXPECT_EQ(session.record(), nullptr);
    // Closing twice must be harmless: by now there is no record left to suspend or close.
    session.Close();
}

TEST(PreampSession, RestoresTheChunkAloneOrWithTheBypassTailAndRefusesAnythingElse) {
    PreampSession source;
    ASSERT_TRUE(source.Open(PreampSession::QuietHost));
    // Moves one parameter so that this chunk differs from a fresh session's. Without it a restore
    // that did nothing would look like one that worked.
    source.record()->setParameter(source.record(), 0, 0.8f);
    const std::vector<unsigned char> chunk = Saved(source);
    ASSERT_EQ(chunk.size(), 260u);

    // The tail follows the 260 bytes of the chunk, so in the combined state byte 260 falls in the
    // tail's tag and byte 264 is its bypass value. The cases below alter exactly those two.
    auto withTail = [&](bool bypass) {
        std::vector<unsigned char> bytes = chunk;
        unsigned char tail[saved_state::kTailSize];
        saved_state::WriteTail(tail, bypass);
        bytes.insert(bytes.end(), tail, tail + sizeof tail);
        return bytes;
    };
    // Takes the bytes by value, so each case alters its own copy and the chunk stays intact for
    // the others.
    auto changed = [](std::vector<unsigned char> bytes, std::size_t at, unsigned char value) {
        bytes[at] = value;
        return bytes;
    };
    std::vector<unsigned char> shortChunk(chunk.begin(), chunk.end() - 1);
    std::vector<unsigned char> extraByte = chunk;
    extraByte.push_back(0);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool taken;
    };
    const Case cases[] = {
        {"the chunk alone", chunk, true},
        {"the chunk and a tail with the bypass on", withTail(true), true},
        {"the chunk and a tail with the bypass off", withTail(false), true},
        {"no marker", changed(chunk, 3, 0x44), false},
        {"a byte short", shortChunk, false},
        {"a byte more", extraByte, false},
        {"a tail of another tag", changed(withTail(false), 260, 'X'), false},
        {"a tail with a bypass of 2", changed(withTail(false), 264, 2), false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreampSession target;
        ASSERT_TRUE(target.Open(PreampSession::QuietHost));
        // Each case has a fresh target, and its state beforehand is kept to show that a refused
        // restore changes nothing.
        const std::vector<unsigned char> before = Saved(target);
        ASSERT_NE(before, chunk);
        // The check and the restore itself must agree on every input.
        EXPECT_EQ(target.IsState(c.bytes.data(), c.bytes.size()), c.taken);
        EXPECT_EQ(target.Restore(c.bytes.data(), c.bytes.size()), c.taken);
        // An accepted state saves back as the bare chunk, even if it came with a tail.
        EXPECT_EQ(Saved(target), c.taken ? chunk : before);
    }
}

// Notes edits and latency notices in one list, so that their order relative to each other is
// tested too.
struct RecordedEvents final : PreampEvents {
    std::vector<std::string> seen;
    bool editBegin(std::int32_t index) override { return note("begin", index); }
    bool editValue(std::int32_t index) override { return note("value", index); }
    bool editEnd(std::int32_t index) override { return note("end", index); }
    void latencyChanged() override { seen.push_back("latency"); }
    bool note(const char* what, std::int32_t index) {
        seen.push_back(std::string(what) + " " + std::to_string(index));
        return true;
    }
};

// A parameter's index is its control's position in kControls; -1 means that no control has this
// slider.
std::int32_t IndexOf(int slider) {
    for (std::size_t i = 0; i < kControls.size(); ++i)
        if (kControls[i].slider == slider) return static_cast<std::int32_t>(i);
    return -1;
}

// The set-up's latency is read by the host after it: only a setting that
// changes the latency afterwards is a notice. The editor's edits arrive as
// gestures of the parameter's index.
TEST(PreampSession, TellsItsEventsOfEditsAndOfLatencyChangesOutsideTheSetUp) {
    RecordedEvents events;
    PreampSession session;
    ASSERT_TRUE(session.Open(&events, 48000.0f, 256));
    session.Activate();
    const std::int32_t latency = session.Latency();
    // A second set-up at another rate and block size, made while inactive, must stay as quiet as
    // the first.
    session.Deactivate();
    session.Configure(96000.0f, 512);
    session.Activate();
    EXPECT_TRUE(events.seen.empty());

    const std::int32_t oversample = IndexOf(kOversampleSlider);
    ASSERT_GE(oversample, 0);
    // Set through the record, the parameter yields a latency notice alone and no edit gesture.
    session.record()->setParameter(session.record(), oversample, 0.0f);  // no oversampling, no latency
    ASSERT_NE(session.Latency(), latency);
    // One report, given by slider number, arrives as begin, value and end under the parameter
    // index.
    ReportEdit(*session.runtime(), kBassSlider);
    const std::string bass = std::to_string(IndexOf(kBassSlider));
    EXPECT_EQ(events.seen, (std::vector<std::string>{"latency", "begin " + bass, "value " + bass, "end " + bass}));
}

}  // namespace
