// VST 2.4 preset files: a program (.fxp) or a bank (.fxb), each either as
// a list of normalised parameter values or as the plug-in's opaque chunk.
// All header fields are big-endian on disk.
#pragma once

#include <string>
#include <vector>

#include "platform/vst/aeffect.h"

namespace render {

struct PresetProgram {
    std::string name;
    std::vector<float> params;
};

struct PresetFile {
    enum class Kind { Program, Bank };
    Kind kind = Kind::Program;
    bool opaque = true;    // 'FPCh' / 'FBCh' rather than 'FxCk' / 'FxBk'
    VstInt32 version = 1;  // the format version field
    VstInt32 fxID = 0;
    VstInt32 fxVersion = 0;
    VstInt32 numParams = 0;               // programs: the parameter count field
    VstInt32 numPrograms = 0;             // banks: the program count field
    std::string name;                     // programs: the program name
    VstInt32 currentProgram = 0;          // banks of version 2
    std::vector<unsigned char> chunk;     // opaque variants
    std::vector<float> params;            // 'FxCk'
    std::vector<PresetProgram> programs;  // 'FxBk'
};

// Throws Failure naming what is wrong: not a preset, a size that does not
// add up, an unknown kind.
PresetFile DecodePreset(const std::vector<unsigned char>& bytes);
std::vector<unsigned char> EncodePreset(const PresetFile& preset);

// Whole-file helpers; errors name the file.
PresetFile ReadPresetFile(const std::string& path);
// Whether the path names a bank (.fxb) rather than a program (.fxp); throws
// UsageError for any other extension.
PresetFile::Kind PresetKindOf(const std::string& path);

}  // namespace render
