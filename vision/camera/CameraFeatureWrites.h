#pragma once
// The feature writes that the camera windows make, each a fixed sequence of the camera's
// features (CameraFeatures.h). 0 on success, -1 on a failure; a camera that refuses the automatic
// exposure or gain switch is still given the value.
class CIndustrialCamera;

// Timed exposure, automatic exposure off, then the exposure time in microseconds. When the mode
// must take, a refused mode gives -1 and nothing more is written; otherwise only the time's write
// decides.
int WriteExposureTime(CIndustrialCamera& camera, float microseconds, bool modeMustTake);
// Automatic gain off, then the gain in dB.
int WriteGain(CIndustrialCamera& camera, float db);
// The set frame rate switched on, then the rate in frames per second; -1 when either write fails.
int WriteFrameRate(CIndustrialCamera& camera, float rate);
