// Host services the runtime calls: plain functions over the wrapper pointer.
// Each is null-safe: with a null wrapper it does nothing and returns 0, null
// or 0.0, leaving every output untouched.
//
// These and the drawing services (plugin/hostex_drawing.h) are the
// runtime's general services, there for any effect it runs, not only for
// the preamp. The preamp calls a part of them; the rest stay, complete and
// tested, as part of the runtime: among the drawing calls the lines, arcs,
// ellipses, points, pixel reads, placed strings, font sizes and the
// transparent and blended image draws; the MIDI ring processEvents fills
// with its reader HostexReceiveMidi, and HostexSendMidi/HostexSendSysEx; the
// synth flag, the output count, the bar start, and the host's version,
// identity, language and idle queries. An unused service is not dead code
// to remove.
#pragma once

#include "platform/vst/aeffectx.h"

class CHostex;
class TZandrel;

// [any thread] The record and the runtime object of a wrapper.
AEffect* HostexGetAEffect(CHostex* wrapper);
TZandrel* HostexGetClient(CHostex* wrapper);

// [creating thread, during cbCreate] Set-up of the host-visible record.
VstInt32 HostexSetNumInputs(CHostex* wrapper, VstInt32 count);
VstInt32 HostexSetNumOutputs(CHostex* wrapper, VstInt32 count);
VstInt32 HostexSetUniqueID(CHostex* wrapper, VstInt32 id);
VstInt32 HostexProgramsAreChunks(CHostex* wrapper, bool state);
VstInt32 HostexSetSynth(CHostex* wrapper, bool state);

// [any thread] Channel counts, rate and block size as the host set them.
VstInt32 HostexGetNumInputs(CHostex* wrapper);
VstInt32 HostexGetNumOutputs(CHostex* wrapper);
float HostexGetSampleRate(CHostex* wrapper);
VstInt32 HostexGetBlockSize(CHostex* wrapper);

// [audio or ui thread] Time queries; each fetches a fresh host record and
// gives 0 when the host has none.
double HostexGetTempo(CHostex* wrapper);
VstInt32 HostexGetTempoAndTimeSig(CHostex* wrapper, double* tempo, double* numerator, double* denominator);
VstInt32 HostexIsPlaying(CHostex* wrapper);
VstInt32 HostexIsRecording(CHostex* wrapper);
double HostexGetPpqPos(CHostex* wrapper);
double HostexGetBarStartPos(CHostex* wrapper);

// [audio thread] Reported latency (the host is not notified) and the request
// to re-read parameters.
VstInt32 HostexSetInitialDelay(CHostex* wrapper, VstInt32 samples);
VstInt32 HostexUpdateDisplay(CHostex* wrapper);
// [the thread that changed the setting] A changed latency: written to the
// record and, when it differs from what the record held, announced to the
// host, which then compensates the new delay. 1 when it was announced.
VstInt32 HostexChangeInitialDelay(CHostex* wrapper, VstInt32 samples);

// [audio thread] MIDI to and from the host.
VstInt32 HostexSendMidi(CHostex* wrapper, VstInt32 deltaFrames, int byte1, int byte2, int byte3);
VstInt32 HostexSendSysEx(CHostex* wrapper, VstInt32 deltaFrames, const void* data, VstInt32 byteCount);
VstInt32 HostexReceiveMidi(CHostex* wrapper, VstInt32* deltaFrames, VstInt32* byte1, VstInt32* byte2,
                           VstInt32* byte3);

// [any thread] Sets a parameter as if the host had, then tells the host.
VstInt32 HostexSetParameterAutomated(CHostex* wrapper, VstInt32 index, double value);
// [ui thread] The user starts or ends a gesture on a parameter (the host's
// answer, usually 0, is not reported).
VstInt32 HostexBeginEdit(CHostex* wrapper, VstInt32 index);
VstInt32 HostexEndEdit(CHostex* wrapper, VstInt32 index);

// [ui thread] Queries answered by the host and passed on unchanged.
VstInt32 HostexGetMasterVersion(CHostex* wrapper);
VstInt32 HostexGetCurrentUniqueId(CHostex* wrapper);
VstInt32 HostexMasterIdle(CHostex* wrapper);
VstInt32 HostexGetHostVendorString(CHostex* wrapper, char* text);
VstInt32 HostexGetHostProductString(CHostex* wrapper, char* text);
VstInt32 HostexGetHostVendorVersion(CHostex* wrapper);
VstInt32 HostexGetHostLanguage(CHostex* wrapper);

// [creating thread, during cbCreate] Creates the editor object of the given
// size once; 0 when one exists already.
VstInt32 HostexCreateEditor(CHostex* wrapper, VstInt32 width, VstInt32 height);

// [ui thread] The size the editor was created with; 0, outputs untouched,
// without an editor.
VstInt32 HostexGetEditorSize(CHostex* wrapper, VstInt32* width, VstInt32* height);

// [ui thread] Asks for a repaint of the whole open window; 0 when closed.
VstInt32 HostexRedraw(CHostex* wrapper);
