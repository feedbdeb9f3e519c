// brumhold-render as a user runs it, on takes of a few lengths: the time a
// render takes and the most memory the tool holds, plain and with
// --normalize, which must not grow with the take.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A stereo 24-bit take at 48 kHz of the given minutes, made once.
fs::path Take(int minutes) {
    fs::path path = fs::temp_directory_path() / ("render-bench-" + std::to_string(minutes) + "min.wav");
    if (fs::exists(path)) return path;
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error("cannot write " + path.string());
    std::vector<double> block(2 * 4800);
    for (long frame = 0; frame < 48000L * 60 * minutes; frame += 4800) {
        for (std::size_t i = 0; i < 4800; ++i) {
            double t = static_cast<double>(frame + static_cast<long>(i)) / 48000.0;
            block[2 * i] = block[2 * i + 1] = 0.25 * std::sin(2 * M_PI * 110 * t) * (0.6 + 0.4 * std::sin(t));
        }
        sf_writef_double(file, block.data(), 4800);
    }
    sf_close(file);
    return path;
}

// Runs the tool to completion; returns its largest resident size in bytes.
long Run(const std::vector<std::string>& args) {
    std::vector<std::string> all = {RENDER_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start the tool");
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the render failed");
    return usage.ru_maxrss * 1024L;
}

void BM_Render(benchmark::State& state) {
    const int minutes = static_cast<int>(state.range(0));
    const bool normalize = state.range(1) != 0;
    const fs::path take = Take(minutes);
    const fs::path out = fs::temp_directory_path() / "render-bench-out.wav";
    long rss = 0;
    for (auto _ : state) {
        std::vector<std::string> args = {"-q", "-f", "-p", "Stereo=ON", "-o", out.string(), take.string()};
        if (normalize) args.insert(args.begin(), "--normalize");
        rss = Run(args);
    }
    fs::remove(out);
    state.counters["peak_rss_MiB"] = static_cast<double>(rss) / (1024.0 * 1024.0);
    state.counters["audio_s"] = minutes * 60.0;
}
BENCHMARK(BM_Render)
    ->ArgsProduct({{1, 10}, {0, 1}})
    ->ArgNames({"minutes", "normalize"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
