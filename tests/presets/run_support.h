// Running the tools from the tests: a command line of quoted words, its
// exit status and what it printed.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace preset_tests {

struct Ran {
    int status = -1;
    std::string out;
};

inline std::string Quoted(const std::string& word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// stdout is captured; stderr joins it when merge is set.
inline Ran RunCommand(const std::vector<std::string>& words, bool merge = true) {
    std::string line;
    for (const std::string& w : words) line += Quoted(w) + " ";
    if (merge) line += "2>&1";
    Ran ran;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return ran;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) ran.out.append(buffer, n);
    const int status = pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

}  // namespace preset_tests
