// A render held on disk rather than in memory while its peak is not yet
// known: samples appended as 32-bit floats to a nameless file in a given
// folder, then read back from the start. The file has no name from the
// moment it is created, so nothing is left behind however the tool ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace render {

class FloatSpool {
public:
    // Throws Failure when the folder takes no file.
    explicit FloatSpool(const std::string& folder);
    ~FloatSpool();
    FloatSpool(const FloatSpool&) = delete;
    FloatSpool& operator=(const FloatSpool&) = delete;

    // Each sample rounded to float, as a float buffer would hold it.
    void Append(const double* samples, std::size_t count);
    // Starts reading from the first sample; appending ends.
    void Rewind();
    // Up to count samples; fewer only at the end.
    std::size_t Read(float* samples, std::size_t count);

private:
    void Flush();
    int descriptor_ = -1;
    std::vector<float> buffer_;
};

}  // namespace render
