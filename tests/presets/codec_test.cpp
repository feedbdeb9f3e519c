// The preset library through its own interface: the embedded factory
// library is the files in presets/, and the codec and the user folder keep
// every damaged or foreign file out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <tuple>

#include "effect/cabinet/cabinet_record.h"
#include "presets/preset_library.h"

namespace {

namespace fs = std::filesystem;

// The stream is binary, so the bytes arrive unchanged on Windows too. A missing file gives an
// empty vector, which DecodeProgram refuses as damaged.
std::vector<unsigned char> ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller lists or reads it. The folder must exist already, since ofstream creates the
// file alone.
void WriteAll(const fs::path& p, const std::vector<unsigned char>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

// A folder for one test, removed by the destructor. That also runs when an ASSERT returns early
// from the test body.
struct TempFolder {
    TempFolder() {
        path = fs::temp_directory_path() /
               ("brumhold-presets-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        // A folder left by a run that was killed could carry the same clock count, and its files
        // would upset the listings, so it is cleared before use.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

TEST(FactoryLibrary, IsTheFilesInPresetsInTheirListedOrder) {
    std::ifstream list(BRUMHOLD_SOURCE_DIR "/presets/library.txt");
    // One file name without its extension per line. The line order is the index order expected of
    // the library, so moving a line in library.txt moves the preset.
    std::vector<std::string> stems;
    for (std::string line; std::getline(list, line);)
        if (!line.empty()) stems.push_back(line);
    const auto& library = presets::Factory();
    // Two empty lists would agree with each other, so a minimum is asked for first. The size check
    // after it must stop the test, because the loop indexes the library by the position of the
    // stem.
    ASSERT_GE(library.size(), 12u);
    ASSERT_EQ(library.size(), stems.size());
    std::set<std::string> names;
    for (std::size_t i = 0; i < stems.size(); ++i) {
        SCOPED_TRACE(stems[i]);
        presets::Program onDisk;
        std::string problem;
        ASSERT_EQ(presets::DecodeProgram(ReadAll(fs::path(BRUMHOLD_SOURCE_DIR "/presets") / (stems[i] + ".fxp")),
                                         onDisk, problem),
                  presets::DecodeResult::kOk)
            << problem;
        EXPECT_EQ(library[i].name, onDisk.name);
        EXPECT_EQ(library[i].state, onDisk.state);
        EXPECT_LE(onDisk.name.size(), 23u) << "a host's program name holds 23 characters";
        EXPECT_EQ(presets::StateSlot(onDisk.state, 21), 0.0) << "Standard quality";
        EXPECT_EQ(presets::StateSlot(onDisk.state, 20), 3.0) << "8x";
        names.insert(onDisk.name);
    }
    EXPECT_EQ(names.size(), library.size()) << "every name once";
    // Other tests rely on such names: "LEAD" is looked up in a folder that holds no such file, and
    // "crunch" is refused as a user preset's name.
    EXPECT_NE(names.count("Clean"), 0u);
    EXPECT_NE(names.count("Crunch"), 0u);
    EXPECT_NE(names.count("Lead"), 0u);
}

TEST(PresetCodec, AProgramRoundTripsAndEveryBrokenFileIsRefused) {
    const presets::Program original = presets::Factory().at(0);
    const std::vector<unsigned char> good = presets::EncodeProgram(original);
    presets::Program back;
    std::string problem;
    ASSERT_EQ(presets::DecodeProgram(good, back, problem), presets::DecodeResult::kOk);
    EXPECT_EQ(back.name, original.name);
    EXPECT_EQ(back.state, original.state);

    // Works on a copy, so each case departs from the good file in one place alone. The offset must
    // lie inside the file.
    auto with = [&](std::size_t at, unsigned char value) {
        auto b = good;
        b[at] = value;
        return b;
    };
    auto cut = [&](std::size_t size) { return std::vector<unsigned char>(good.begin(), good.begin() + size); };
    auto longer = good;
    longer.push_back(0);
    // The offsets follow the fxp layout: the magic at 0, the kind at 8 to 11, the plug-in's id at
    // 16 to 19, the name at 28 to 55, the chunk size at 56 to 59 and the chunk from 60. So a cut
    // at 30 ends two bytes into the name, and 'B' at 9 turns 'FPCh' into the bank kind 'FBCh'. An
    // intact file of another kind or plug-in is foreign, anything broken is damaged.
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        presets::DecodeResult expected;
    } cases[] = {
        {"empty", {}, presets::DecodeResult::kDamaged},
        {"cut in the header", cut(30), presets::DecodeResult::kDamaged},
        {"cut in the state", cut(good.size() - 1), presets::DecodeResult::kDamaged},
        {"a byte past its size", longer, presets::DecodeResult::kDamaged},
        {"another magic", with(0, 'X'), presets::DecodeResult::kDamaged},
        {"a bank's kind", with(9, 'B'), presets::DecodeResult::kForeign},
        {"another plug-in's", with(19, '8'), presets::DecodeResult::kForeign},
        {"an unknown kind", with(9, 'x'), presets::DecodeResult::kForeign},
        {"no marker", with(60 + 3, 0), presets::DecodeResult::kDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a valid program, so that a decoder writing its output before the last check
        // would show up in the state.
        presets::Program untouched = original;
        EXPECT_EQ(presets::DecodeProgram(c.bytes, untouched, problem), c.expected);
        if (c.expected != presets::DecodeResult::kOk) {
            EXPECT_FALSE(problem.empty());
            EXPECT_EQ(untouched.state, original.state) << "nothing taken half-way";
        }
    }
    // A parameter program ('FxCk') of the preamp is foreign: it holds no state.
    auto params = good;
    // All four letters are set, because changing byte 9 alone gives 'FxCh', the unknown kind tried
    // above.
    params[8] = 'F', params[9] = 'x', params[10] = 'C', params[11] = 'k';
    EXPECT_EQ(presets::DecodeProgram(params, back, problem), presets::DecodeResult::kForeign);
}

// A preset that carries its cabinet: the record after the state comes back
// as it was written, and a preset whose record does not read whole is
// refused as damaged.
TEST(PresetCodec, APresetCarriesItsCabinetWholeOrIsRefused) {
    auto ir = std::make_shared<cabinet::UserImpulse>();
    ir->name = "room.wav";
    ir->sample_rate = 48000;
    ir->left = {1.0f, 0.5f, -0.25f};
    presets::Program original = presets::Factory().at(0);
    original.cabinet = cabinet::EncodeCabinetRecord({ir});
    const std::vector<unsigned char> good = presets::EncodeProgram(original);
    // 60 bytes of header, 260 of state, then the record directly behind them with no padding or
    // length of its own in between.
    ASSERT_EQ(good.size(), 60 + 260 + original.cabinet.size());
    presets::Program back;
    std::string problem;
    ASSERT_EQ(presets::DecodeProgram(good, back, problem), presets::DecodeResult::kOk) << problem;
    EXPECT_EQ(back.state, original.state);
    EXPECT_EQ(back.cabinet, original.cabinet);

    auto flipped = good;
    // Six bytes before the end lies inside the record. The file's length and its size fields still
    // agree, so only the reading of the record can notice the change.
    flipped[good.size() - 6] ^= 1;
    // The extra zero goes in before encoding, so the header counts it and the sizes agree. What
    // gives it away is that the record ends one byte before the chunk does.
    auto padded = presets::EncodeProgram({original.name, original.state, [&] {
                                              auto r = original.cabinet;
                                              r.push_back(0);
                                              return r;
                                          }()});
    auto noRecord = presets::EncodeProgram({original.name, original.state, {'j', 'u', 'n', 'k'}});
    auto sizeOff = good;
    // The size is stored big-endian, so byte 59 is its lowest and flipping bit 0 moves the size by
    // one.
    sizeOff[59] ^= 1;  // the chunk size no longer the file's
    // All four are damaged, so the result alone could not tell which check refused them. The word
    // looked for in the problem text ties each case to its own check.
    for (const auto& [what, bytes, says] : {std::tuple{"a flipped byte in the cabinet", flipped, "cabinet"},
                                            std::tuple{"padded after the cabinet", padded, "padded"},
                                            std::tuple{"no cabinet after the state", noRecord, "wrong size"},
                                            std::tuple{"a chunk size that is not the file's", sizeOff, "wrong size"}}) {
        SCOPED_TRACE(what);
        // A different preset from the encoded one, and one without a cabinet, so a cabinet taken
        // from a refused file would be seen.
        presets::Program untouched = presets::Factory().at(1);
        EXPECT_EQ(presets::DecodeProgram(bytes, untouched, problem), presets::DecodeResult::kDamaged);
        EXPECT_NE(problem.find(says), std::string::npos) << problem;
        EXPECT_TRUE(untouched.cabinet.empty());
    }

    TempFolder folder;
    std::string error;
    ASSERT_TRUE(presets::SaveUser("With Cab", original.state, original.cabinet, error, folder.path)) << error;
    const auto listed = presets::ListUser(folder.path);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_TRUE(listed[0].usable) << listed[0].problem;
    EXPECT_EQ(listed[0].program.cabinet, original.cabinet);
}

TEST(UserPresets, AreListedByFileNameWithTheBrokenOnesMarked) {
    TempFolder folder;
    const presets::State state = presets::Factory().at(3).state;
    std::string error;
    ASSERT_TRUE(presets::SaveUser("my tone", state, error, folder.path)) << error;
    ASSERT_TRUE(presets::SaveUser("Bright", state, error, folder.path)) << error;
    ASSERT_TRUE(presets::SaveUser("My Tone", presets::Factory().at(4).state, error, folder.path));  // the same, replaced
    WriteAll(folder.path / "Cut.fxp", std::vector<unsigned char>(100, 0));
    auto other = presets::EncodeProgram({"x", state});
    // The last byte of the plug-in's id, changed after encoding, which makes an intact file that
    // belongs to something else.
    other[19] = '9';
    // The upper-case extension must be recognised on systems whose file names are case-sensitive
    // too.
    WriteAll(folder.path / "Other.FXP", other);
    WriteAll(folder.path / "notes.txt", {'h', 'i'});
    fs::create_directory(folder.path / "Folder.fxp");

    const auto entries = presets::ListUser(folder.path);
    // Bright, Cut, my tone and Other: the second save of the tone adds no entry, and the text file
    // and the folder named like a preset are passed over. The order ignores case, since by byte
    // value "Other" would come before "my tone".
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "Bright");
    EXPECT_EQ(entries[1].name, "Cut");
    EXPECT_FALSE(entries[1].usable);
    EXPECT_FALSE(entries[1].problem.empty());
    EXPECT_EQ(entries[2].name, "my tone");  // the file kept its first name
    EXPECT_TRUE(entries[2].usable);
    EXPECT_EQ(entries[2].program.state, presets::Factory().at(4).state);
    EXPECT_EQ(entries[3].name, "Other");
    EXPECT_EQ(entries[3].problem, "made for another plug-in");
    EXPECT_TRUE(fs::exists(folder.path / "notes.txt"));

    // Asking for a name does not reserve it. "User 1" stays free until a file takes it, and then
    // "User 2" is next.
    EXPECT_EQ(presets::FreeUserName(folder.path), "User 1");
    ASSERT_TRUE(presets::SaveUser("User 1", state, error, folder.path));
    EXPECT_EQ(presets::FreeUserName(folder.path), "User 2");

    // The lookup ignores case and covers both sources: "LEAD" comes from the factory library,
    // "bright" from the folder.
    EXPECT_TRUE(presets::FindByName("LEAD", folder.path));
    EXPECT_TRUE(presets::FindByName("bright", folder.path));
    EXPECT_FALSE(presets::FindByName("Cut", folder.path)) << "a damaged file never loads";
    EXPECT_FALSE(presets::FindByName("nothing", folder.path));
    for (const fs::directory_entry& e : fs::directory_iterator(folder.path))
        EXPECT_NE(e.path().filename().string().front(), '.') << "no temporary file is left";
}

TEST(UserPresets, NamesThatCannotBeFilesAreRefused) {
    TempFolder folder;
    const presets::State state = presets::Factory().at(0).state;
    // The rules are the same on each system: a backslash or a question mark is fine in a Linux
    // file name but not in a Windows one, and Windows drops trailing dots and spaces. The last
    // name has 28 characters, which would fill the fxp name field and leave no room for its
    // closing zero.
    for (const char* bad : {"", "crunch", "a/b", "a\\b", "what?", " lead", "lead ", "..", "dots.", "tab\there",
                            "a name of twenty-eight chars"}) {
        std::string error;
        EXPECT_FALSE(presets::SaveUser(bad, state, error, folder.path)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(presets::ListUser(folder.path).empty());
    std::string error;
    // A plain file stands where a folder is needed, so the save fails both below it and on it,
    // without depending on access rights.
    WriteAll(folder.path / "file", {'x'});
    EXPECT_FALSE(presets::SaveUser("ok", state, error, folder.path / "file" / "below")) << "a folder that cannot be made";
    EXPECT_FALSE(presets::SaveUser("ok", state, error, folder.path / "file"));
    EXPECT_NE(error.find("ok"), std::string::npos);
}

// A save that fails says which preset file and why, never the temporary
// file; the editor shows the folder by its last two parts.
TEST(UserPresets, AFailedSaveNamesTheFileAndWhyWithTheFolderShortened) {
    TempFolder folder;
    WriteAll(folder.path / "file", {'x'});
    const fs::path blocked = folder.path / "file" / "presets";  // under a file: no folder can be made
    std::string error;
    ASSERT_FALSE(presets::SaveUser("My Tone", presets::Factory().at(0).state, error, blocked));
    // Joined with the path operators, so the expected text has the separators of the system the
    // test runs on.
    const std::string file = (blocked / "My Tone.fxp").string();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with the text.
    EXPECT_EQ(error.rfind("cannot write " + file + ": ", 0), 0u) << error;
    EXPECT_GT(error.size(), ("cannot write " + file + ": ").size()) << "the reason";
    EXPECT_EQ(error.find(".part"), std::string::npos) << error;
    // The reason is the system's own wording and differs between systems, so it is cut from the
    // message and reused below instead of being spelled out.
    const std::string reason = error.substr(("cannot write " + file + ": ").size());
    // The separator is a wide character on Windows. Both possible values are plain ASCII, so the
    // narrowing loses nothing.
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    // With Linux separators, the folder's path up to "/file/presets" becomes ".../file/presets",
    // while the file name and the reason stay whole.
    EXPECT_EQ(presets::ShortenFolder(error, blocked),
              "cannot write ..." + sep + "file" + sep + "presets" + sep + "My Tone.fxp: " + reason);
    EXPECT_EQ(presets::ShortenFolder("a message without it", blocked), "a message without it");
}

// The environment as the system's user folder reads it.
void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    // The 1 makes setenv replace a value that is already there. Without it the second
    // XDG_DATA_HOME below would be dropped and "/data/home" would stay.
    setenv(name, value.c_str(), 1);
#endif
}

TEST(UserPresets, TheFolderFollowsTheSystemsDataHome) {
#ifdef _WIN32
    SetVariable("APPDATA", "C:\\Users\\player\\AppData\\Roaming");
    EXPECT_EQ(presets::UserFolder(), fs::path(L"C:\\Users\\player\\AppData\\Roaming\\Brumhold\\Presets"));
#else
    SetVariable("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(presets::UserFolder(), fs::path("/data/home/brumhold/presets"));
    // The folder is worked out again on each call. A result kept from the first call would fail
    // the comparison below.
    SetVariable("XDG_DATA_HOME", "relative");  // not absolute: ignored, as the base directory rules say
    // With XDG_DATA_HOME ignored, the folder falls back to .local/share under HOME.
    SetVariable("HOME", "/home/player");
    EXPECT_EQ(presets::UserFolder(), fs::path("/home/player/.local/share/brumhold/presets"));
#endif
}

}  // namespace
