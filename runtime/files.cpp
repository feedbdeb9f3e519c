#include "runtime/files.h"

#include "platform/os/os.h"
#include "runtime/conventions.h"
#include "runtime/paths.h"

void CZandrelFiles::CloseRecord(FileRecord& record) {
    if (record.mode == FileRecord::kWriting && !record.file_name.empty()) {
        std::vector<unsigned char> bytes;
        bytes.reserve(record.data.size());
        for (float value : record.data) bytes.push_back(static_cast<unsigned char>(ToInt(value) & 0xFF));
        os::WriteWholeFile(ModuleRelativePath(record.file_name), bytes);
    }
    record.file_name.clear();
    record.position = 0;
    record.data.clear();
}

CZandrelFiles::~CZandrelFiles() {
    for (FileRecord& record : file_records) CloseRecord(record);
}
