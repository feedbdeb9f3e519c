// A FLAC file's Vorbis comments replaced in place of libsndfile's: it writes
// a fixed set of them and one of each, so a written file gets the input's
// whole list (other names, repeated ones) afterwards.
#pragma once

#include <string>
#include <vector>

namespace render {

// Rewrites the FLAC file at path with the comments ("NAME=value") as its
// comment block (under the encoder's name its own block gave), keeping its
// other blocks and its audio as they are. The
// rewrite goes to a hidden file beside it that then takes its name. Throws
// Failure naming shown.
void ReplaceFlacComments(const std::string& path, const std::string& shown, const std::vector<std::string>& comments);

}  // namespace render
