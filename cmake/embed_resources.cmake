# Writes a C++ file that registers the given images as embedded resources
# 0, 1, 2, ... when the module loads, and their high-density (2x) variants,
# in the same order, as 1000, 1001, 1002, ... (the 2x variant of image n is
# resource n + 1000). Run as:
#   cmake -DOUTPUT=file.cpp -DINPUTS="a.png|b.png" -DINPUTS_2X="a_2x.png|b_2x.png"
#         -P embed_resources.cmake
# A missing input leaves its number unregistered.
set(body "")
set(registrations "")

function(embed_images list first)
  string(REPLACE "|" ";" inputs "${list}")
  set(number ${first})
  foreach(input IN LISTS inputs)
    if(EXISTS "${input}")
      file(READ "${input}" hex HEX)
      string(LENGTH "${hex}" hex_length)
      math(EXPR size "${hex_length} / 2")
      string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
      string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
      string(APPEND body "const unsigned char kResource${number}[${size}] = {\n${bytes}};\n")
      string(APPEND registrations "        os::RegisterEmbeddedResource(${number}, kResource${number}, sizeof kResource${number});\n")
    endif()
    math(EXPR number "${number} + 1")
  endforeach()
  set(body "${body}" PARENT_SCOPE)
  set(registrations "${registrations}" PARENT_SCOPE)
endfunction()

embed_images("${INPUTS}" 0)
embed_images("${INPUTS_2X}" 1000)

file(WRITE "${OUTPUT}.tmp" "// Generated from the images in res/; do not edit.
#include \"platform/os/embedded_resources.h\"

namespace {

${body}
struct Registration {
    Registration() {
${registrations}    }
};
const Registration registration;

}  // namespace
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
