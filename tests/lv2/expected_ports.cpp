// Writes the ports the LV2 bundle must list, in check_bundle.sh's form (one
// line per port: index, symbol, name, types, range and default, properties,
// scale points, designation; the words of each field sorted as that script
// sorts them): the audio pair in and out and the latency output as hosts
// have always seen them, the two atom ports of the patch messages, and a
// control input per row of kControls at its port, with the row's name,
// symbol, range and default; a control stepping by whole numbers is an
// integer port, one with value texts an enumeration listing each text at
// its value.
//
//   lv2_expected_ports OUT.txt
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "effect/controls.h"
#include "plugin/lv2/lv2_ports.h"

namespace {

std::string G(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// The words of a field in byte order, as check_bundle.sh lists them.
std::string SortedWords(const std::string& field) {
    std::istringstream in(field);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    std::sort(words.begin(), words.end());
    std::string out;
    for (const std::string& word : words) out += (out.empty() ? "" : " ") + word;
    return out;
}

std::string ControlLine(std::uint32_t i) {
    const Control& c = kControls[i];
    std::size_t names = 0;
    while (names < c.names.size() && c.names[names]) ++names;
    const bool integer = c.host_step == 1.0 && c.minimum == static_cast<long long>(c.minimum) &&
                         c.maximum == static_cast<long long>(c.maximum);
    std::string line = std::to_string(lv2port::ControlPort(i)) + " " + c.symbol + " \"" + c.name +
                       "\" ControlPort InputPort " + G(c.minimum) + " " + G(c.maximum) + " " + G(c.default_value);
    std::string properties = std::string(integer ? "integer " : "") + (names ? "enumeration" : "");
    if (!properties.empty()) line += " " + SortedWords(properties);
    std::string points;
    for (std::size_t k = 0; k < names; ++k)
        points += G(c.minimum + static_cast<double>(k) * (c.maximum - c.minimum) / static_cast<double>(names - 1)) +
                  "=" + c.names[k] + " ";
    if (c.off_text) points += G(c.minimum) + "=" + c.off_text;
    if (!points.empty()) line += " " + SortedWords(points);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lv2_expected_ports OUT.txt\n");
        return 1;
    }
    std::map<std::uint32_t, std::string> lines = {
        {lv2port::kInLeft, "0 in_left \"In Left\" AudioPort InputPort"},
        {lv2port::kInRight, "1 in_right \"In Right\" AudioPort InputPort"},
        {lv2port::kOutLeft, "2 out_left \"Out Left\" AudioPort OutputPort"},
        {lv2port::kOutRight, "3 out_right \"Out Right\" AudioPort OutputPort"},
        {lv2port::kLatency, "14 latency \"Latency\" ControlPort OutputPort 0 16 5 integer reportsLatency latency"},
        {lv2port::kEventsIn, "24 control \"Control\" AtomPort InputPort connectionOptional control"},
        {lv2port::kEventsOut, "25 notify \"Notify\" AtomPort OutputPort connectionOptional control"},
    };
    for (std::uint32_t i = 0; i < lv2port::kControlCount; ++i) lines[lv2port::ControlPort(i)] = ControlLine(i);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    for (const auto& [port, line] : lines) out << line << "\n";
    if (!out.flush()) {
        std::fprintf(stderr, "lv2_expected_ports: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
