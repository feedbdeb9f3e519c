// The fixed numbers of the preamp's sample chain, shared by the plain chain
// and the block chain so both compute with the same constants.
#pragma once

namespace chain_constants {

// The seven-tap half-band kernel -0.0228, 0, 0.275, 0.5, 0.275, 0, -0.0228
// in polyphase form; inputs are scaled by 1 / (2 (0.275 - 0.0228)) so the
// interpolated phase has unity gain at DC.
constexpr double kTapOuter = -0.0228, kTapInner = 0.275, kTapCentre = 0.5;
constexpr double kHalfbandInputScale = 1.98255352894528;

// A waveshaper stage: a parabolic sine, e = d (4/pi - |d| 4/pi^2) of the
// driven input d (it follows sin(d) up to pi and turns back beyond), then
// x + 0.775 e + 0.225 e |e|.
constexpr double kSineLinear = 1.2732395447;  // 4/pi
constexpr double kSineSquare = 0.4052847345;  // 4/pi^2
constexpr double kShapeSquareShare = 0.225;

// Added to the tone stack's input: the chain's one guard against denormal
// numbers; it stays in the stored input memory.
constexpr double kDenormalGuard = 1e-10;

// The hard clip of the output.
constexpr double kClipLimit = 0.99;

}  // namespace chain_constants
