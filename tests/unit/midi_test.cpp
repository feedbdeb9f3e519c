// The MIDI ring filled by the host's event lists, and MIDI sent to the host.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "plugin/hostex_services.h"
#include "support/test_effects.h"

namespace {

using namespace testing_support;

// Builds a short MIDI event. The braces zero every field not set here, so the fourth data byte and
// the note length start at 0. Status bytes of 0x80 and up turn negative where char is signed, so
// code reading them back has to go through unsigned char.
VstMidiEvent Note(int status, int key, int velocity, int delta) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof(VstMidiEvent);
    e.deltaFrames = delta;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(key);
    e.midiData[2] = static_cast<char>(velocity);
    return e;
}

// A host's event list with room for any number of entries.
struct EventList {
    // VstEvents ends in a short fixed array, so the list is laid over a byte buffer with extra
    // room for one pointer per event. Only the pointers are stored: the events themselves must
    // outlive this object.
    explicit EventList(std::vector<VstEvent*> events) : storage(sizeof(VstEvents) + events.size() * sizeof(void*)) {
        auto* list = reinterpret_cast<VstEvents*>(storage.data());
        list->numEvents = static_cast<VstInt32>(events.size());
        for (std::size_t i = 0; i < events.size(); ++i) list->events[i] = events[i];
    }
    VstEvents* get() { return reinterpret_cast<VstEvents*>(storage.data()); }
    std::vector<unsigned char> storage;
};

TEST(MidiQueue, KeepsOnlyMidiEventsInOrder) {
    Instance<RecordingEffect> instance;
    char dump[3] = {1, 2, 3};
    VstMidiSysexEvent sysex{};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof sysex;
    sysex.dumpBytes = 3;
    sysex.sysexDump = dump;
    VstMidiEvent a = Note(0x90, 60, 100, 12), b = Note(0x80, 60, 0, 40);
    // Four entries, of which two are MIDI: the SysEx and the null entry must be skipped without
    // taking a ring slot, hence a write index of 2 below.
    EventList list({reinterpret_cast<VstEvent*>(&sysex), reinterpret_cast<VstEvent*>(&a), nullptr,
                    reinterpret_cast<VstEvent*>(&b)});
    EXPECT_EQ(instance->Dispatch(effProcessEvents, 0, 0, list.get()), 1);
    EXPECT_EQ(instance.wrapper->midiWriteIndex, 2);

    VstInt32 delta, s, k, v;
    ASSERT_EQ(HostexReceiveMidi(instance.wrapper, &delta, &s, &k, &v), 1);
    EXPECT_EQ(std::vector<VstInt32>({delta, s, k, v}), std::vector<VstInt32>({12, 144, 60, 100}));
    ASSERT_EQ(HostexReceiveMidi(instance.wrapper, &delta, &s, &k, &v), 1);
    EXPECT_EQ(std::vector<VstInt32>({delta, s, k, v}), std::vector<VstInt32>({40, 128, 60, 0}));
    // Filled with 9 first, so the zeros below show that a read from an empty ring writes its
    // outputs and does not just return 0.
    delta = s = k = v = 9;
    EXPECT_EQ(HostexReceiveMidi(instance.wrapper, &delta, &s, &k, &v), 0);
    EXPECT_EQ(std::vector<VstInt32>({delta, s, k, v}), std::vector<VstInt32>({0, 0, 0, 0}));
    EXPECT_EQ(instance->Dispatch(effProcessEvents, 0, 0, nullptr), 0);
}

TEST(MidiQueue, OverflowOverwritesTheOldestEntries) {
    Instance<RecordingEffect> instance;
    std::vector<VstMidiEvent> notes;
    // The delta is the entry's serial number, which tells later checks which event a slot holds;
    // the key wraps at 128 to stay a valid data byte.
    for (int i = 0; i < 1001; ++i) notes.push_back(Note(0x90, i % 128, 1, i));
    std::vector<VstEvent*> pointers;
    // Addresses are taken only once notes is complete, since growing the vector could move its
    // elements.
    for (VstMidiEvent& n : notes) pointers.push_back(reinterpret_cast<VstEvent*>(&n));
    EventList list(pointers);
    instance->Dispatch(effProcessEvents, 0, 0, list.get());
    // The ring holds 1000 entries: events 0 to 999 fill it, and event 1000 wraps to slot 0,
    // leaving the write index at 1.
    EXPECT_EQ(instance.wrapper->midiWriteIndex, 1);
    EXPECT_EQ(instance.wrapper->midiQueue[0].deltaFrames, 1000);
    // The write index passed the read index: the reader sees the newest entry
    // at its position and goes on from there.
    VstInt32 delta = 0;
    ASSERT_EQ(HostexReceiveMidi(instance.wrapper, &delta, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(delta, 1000);
    // The read index is now 1, equal to the write index, so the ring counts as empty although
    // slots 1 to 999 were never read.
    EXPECT_EQ(HostexReceiveMidi(instance.wrapper, &delta, nullptr, nullptr, nullptr), 0);
}

TEST(MidiSend, OneEventPerCallHandedToTheHostAtOnce) {
    Instance<RecordingEffect> instance;
    EXPECT_EQ(HostexSendMidi(instance.wrapper, 5, 0xB0, 7, 127), 1);
    ASSERT_EQ(instance->Count(audioMasterProcessEvents), 1);
    std::vector<unsigned char> bytes = instance->LastSentEvent();
    ASSERT_EQ(bytes.size(), sizeof(VstMidiEvent));
    VstMidiEvent sent;
    // Copied into a real struct because the byte vector is not a VstMidiEvent object; the size
    // check above keeps the copy in bounds.
    std::memcpy(&sent, bytes.data(), sizeof sent);
    EXPECT_EQ(sent.type, kVstMidiType);
    EXPECT_EQ(sent.deltaFrames, 5);
    EXPECT_EQ(static_cast<unsigned char>(sent.midiData[0]), 0xB0);
    EXPECT_EQ(sent.midiData[1], 7);
    EXPECT_EQ(sent.midiData[2], 127);
    EXPECT_EQ(sent.midiData[3], 0);
    EXPECT_EQ(sent.noteLength, 0);

    // The host's answer becomes the return value, so a refusing host makes the send report 0.
    instance->Script().processEventsAnswer = 0;
    EXPECT_EQ(HostexSendMidi(instance.wrapper, 0, 0x90, 1, 1), 0);
}

TEST(MidiSend, SysExPointsAtTheCallersBytes) {
    Instance<RecordingEffect> instance;
    const unsigned char dump[4] = {0xF0, 0x7E, 0x01, 0xF7};
    EXPECT_EQ(HostexSendSysEx(instance.wrapper, 3, dump, 4), 1);
    std::vector<unsigned char> bytes = instance->LastSentEvent();
    ASSERT_EQ(bytes.size(), sizeof(VstMidiSysexEvent));
    VstMidiSysexEvent sent;
    std::memcpy(&sent, bytes.data(), sizeof sent);
    EXPECT_EQ(sent.type, kVstSysExType);
    EXPECT_EQ(sent.deltaFrames, 3);
    EXPECT_EQ(sent.dumpBytes, 4);
    // Compared as void pointers so that addresses are checked, not contents: the event carries the
    // caller's own pointer.
    EXPECT_EQ(static_cast<const void*>(sent.sysexDump), static_cast<const void*>(dump));
}

}  // namespace
