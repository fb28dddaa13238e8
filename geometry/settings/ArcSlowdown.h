#pragma once
// The arc slow-down bands of the machine parameters ("UserData"), which
// CPoint3D::SetSpeedRatioByRadius reads at the time of each call. The geometry layer
// does not own the machine parameters: the machine layer installs a reader that returns
// the live values of its parameter record, so an edited parameter takes effect at once.
#include <functional>

struct ArcSlowdownBands {
    // Radius thresholds R1 > R2 > R3 in millimetres; 0 switches a band off.
    double m_dR14Acc = 0.0;
    double m_dR24Acc = 0.0;
    double m_dR34Acc = 0.0;
    // Speeds S1, S2, S3 of the bands, in the unit of the caller's reference speed.
    double m_dA114Acc = 0.0;
    double m_dA124Acc = 0.0;
    double m_dA134Acc = 0.0;
};

using ArcSlowdownReader = std::function<ArcSlowdownBands()>;

// Installs the reader (an empty one restores the default: every band off). Set at start-up,
// before worker threads run.
void SetArcSlowdownReader(ArcSlowdownReader reader);
// The current bands, read through the installed reader.
ArcSlowdownBands ReadArcSlowdownBands();
