// The VST module beside the CLAP plug-in, set and run the way the CLAP tests
// set and run the plug-in, so each CLAP result has a reference to equal.
#pragma once

#include "tests/support/guitar_phrase.h"
#include "tests/support/vst_reference.h"

namespace claptest {

using TestSignal = testing_support::GuitarPhrase<float>;
using testing_support::VstReference;

}  // namespace claptest
