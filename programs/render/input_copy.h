// An input that is a pipe (a FIFO, or a shell's <(command)) can be read only
// once and only forward, while a file is opened more than once and searched.
// Such an input is copied, streamed, into a file in the temporary folder
// ($TMPDIR) that has no name from the start, so it goes with the tool
// however the tool ends.
#pragma once

#include <string>

namespace render {

bool IsPipe(const std::string& path);

class InputCopy {
public:
    // Throws Failure, or Interrupted when a stop is requested meanwhile.
    explicit InputCopy(const std::string& pipe);
    ~InputCopy();
    InputCopy(const InputCopy&) = delete;
    InputCopy& operator=(const InputCopy&) = delete;

    // A name that opens the copy, for as long as this object lives.
    const std::string& Path() const { return path_; }

private:
    void Fill(const std::string& pipe);
    int descriptor_ = -1;
    std::string path_;
};

}  // namespace render
