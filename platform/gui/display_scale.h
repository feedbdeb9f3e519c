// The editor's scale: how many physical pixels one panel pixel takes. The
// panel is drawn and operated in its own pixels; the canvas and the window
// are that many times larger.
#pragma once

namespace display_scale {

// Scales are kept in quarter steps from 1 to 3.
inline constexpr double kMinimum = 1.0;
inline constexpr double kMaximum = 3.0;
// The name of the environment variable that overrides every other source.
inline constexpr const char* kEnvironmentVariable = "BRUMHOLD_SCALE";

// A usable scale from any value: the nearest quarter step within
// [kMinimum, kMaximum]; 0 for a value that says nothing (NaN, infinite,
// zero or negative).
double Normalise(double scale);
// The scale of a screen of that many dots per inch (96 is 1); 0 for none.
double FromDpi(double dpi);
// A setting's text ("2", "1.5", "144dpi"): the scale it names, 0 when it
// names none.
double FromText(const char* text);
// The environment variable's scale; 0 when it is unset or names none.
double FromEnvironment();

}  // namespace display_scale
