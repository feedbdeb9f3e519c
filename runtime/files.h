// Runtime layer of file records: buffers of single-precision values that
// effect code reads or writes one value at a time. Record 0 is the buffer
// behind the state chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/strings.h"

struct FileRecord {
    enum Mode : std::int32_t { kClosed = 0, kReading = 1, kWriting = 2 };

    std::string file_name;  // relative to the module; empty for the serialize buffer
    std::int32_t position = 0;
    std::vector<float> data;
    std::int32_t mode = kClosed;
};

class CZandrelFiles : public CZandrelStrings {
public:
    // Writes a named record that is being written to its file (one byte per
    // value), then empties the record. Write failures are silent.
    void CloseRecord(FileRecord& record);

    std::vector<FileRecord> file_records;

protected:
    CZandrelFiles() : file_records(1) {}
    ~CZandrelFiles();
};
