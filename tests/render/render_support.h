// Running brumhold-render as a user would, and the small file helpers its
// tests share: temporary folders, audio files, preset bytes, and a fresh
// instance of the module to check what a preset restores.
#pragma once

#include <sndfile.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/plugin_instance.h"
#include "host/vst_module.h"

namespace render_test {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& Path() const { return path_; }
    // Every entry's name, hidden ones included, sorted.
    std::vector<std::string> Names(const fs::path& folder) const;
    // Whether the folder holds a hidden file (the tool's temporary outputs are).
    bool AnyHidden(const fs::path& folder) const;

private:
    fs::path path_;
};

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
    // The error output's lines (without the final newline).
    std::vector<std::string> ErrLines() const;
};

// Runs the tool to completion with the given arguments.
RunResult RunTool(const std::vector<std::string>& args);
// The same with stderr on a terminal (a pseudo-terminal), as an interactive
// user runs it; err holds what the terminal received. meanwhile runs while
// the tool does, with its process ID.
RunResult RunOnTerminal(const std::vector<std::string>& args, const std::function<void(pid_t)>& meanwhile);
// Starts the tool without waiting; stdout and stderr go to the log file.
pid_t Start(const std::vector<std::string>& args, const fs::path& log);
// Waits for a started tool; returns its exit status (or 128 + signal).
int Wait(pid_t pid);

struct Audio {
    int format = 0;  // libsndfile's format word
    int rate = 48000;
    int channels = 1;
    std::vector<double> samples;  // interleaved
    std::size_t Frames() const { return samples.size() / static_cast<std::size_t>(channels); }
    double At(std::size_t frame, int channel = 0) const {
        return samples[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)];
    }
};

void WriteAudio(const fs::path& path, const Audio& audio);
Audio ReadAudio(const fs::path& path);
// A mono or stereo test signal: a decaying guitar-like tone at about -12 dBFS.
Audio Tone(int rate, int channels, double seconds, int format);
// Sets two cue points, at frames 1000 and 2000 of the data, on a file being
// written.
void SetTwoCues(SNDFILE* file);

std::vector<unsigned char> ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes);

// A big-endian preset field at a byte offset.
std::int32_t BigEndianAt(const std::vector<unsigned char>& bytes, std::size_t offset);

// A fresh, opened instance of the built module, with a program (.fxp) or
// bank (.fxb) file's opaque chunk handed over through effSetChunk.
class FreshPlugin {
public:
    FreshPlugin();
    void Restore(const fs::path& presetFile);
    float Param(int index) { return instance_->GetParameter(index); }
    std::string Display(int index);
    host::PluginInstance& Instance() { return *instance_; }

private:
    std::unique_ptr<host::Module> module_;
    std::unique_ptr<host::PluginInstance> instance_;
};

}  // namespace render_test
