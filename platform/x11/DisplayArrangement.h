#pragma once
// The desktop's display arrangement (one picture on every display, one desktop stretched over all
// of them, or the outside displays only) over the X Resize and Rotate extension. The projectors
// are ordinary outputs of the X server; the outputs are read once, an arrangement is planned from
// them without touching the server, and the plan is carried out through the few RandR calls that
// set a CRTC and the screen size.
#include <cstdint>
#include <string>
#include <vector>

namespace ruviri::x11 {

enum class DisplayTopology { Clone, Extend, External };

struct RandrMode {
    std::uint32_t id = 0;
    int width = 0;
    int height = 0;
};

struct RandrOutput {
    std::uint32_t id = 0;
    std::string name;
    bool connected = false;
    std::uint32_t crtc = 0;            // 0: the output is off
    std::vector<std::uint32_t> modes;  // the preferred ones first
    int preferredCount = 0;
    std::vector<std::uint32_t> possibleCrtcs;
};

struct RandrCrtc {
    std::uint32_t id = 0;
    int x = 0;
    int y = 0;
    std::uint32_t mode = 0;  // 0: off
    std::vector<std::uint32_t> outputs;
};

// What the server holds, as one read gives it.
struct RandrScreen {
    std::vector<RandrOutput> outputs;
    std::vector<RandrCrtc> crtcs;
    std::vector<RandrMode> modes;
    std::uint32_t primaryOutput = 0;
    int width = 0, height = 0;      // pixels
    int widthMm = 0, heightMm = 0;  // the physical size the server reports
    int maxWidth = 32767, maxHeight = 32767;
};

// One CRTC as the arrangement leaves it; mode 0 without outputs switches it off.
struct CrtcSetting {
    std::uint32_t crtc = 0;
    int x = 0;
    int y = 0;
    std::uint32_t mode = 0;
    std::vector<std::uint32_t> outputs;

    bool operator==(const CrtcSetting&) const = default;
};

struct Arrangement {
    std::vector<CrtcSetting> crtcs;  // every CRTC whose setting changes
    int width = 0, height = 0;
    int widthMm = 0, heightMm = 0;
};

enum class ArrangeResult {
    Done,
    OneOutput,  // fewer than two connected outputs: there is nothing to arrange
    NoServer,   // no X server, or one without RandR 1.2
    Wayland,    // the session's display server is not X11: its outputs are not ours to set
    Refused,    // the outputs cannot take the arrangement (no common size, no free CRTC, too large)
    Failed,     // the server refused a call
};

// The server calls an arrangement makes, so that a test can stand in for the X server.
class RandrBackend {
public:
    virtual ~RandrBackend() = default;
    virtual bool Read(RandrScreen& screen) = 0;
    virtual bool SetCrtc(const CrtcSetting& setting) = 0;
    virtual bool SetScreenSize(int width, int height, int widthMm, int heightMm) = 0;
};

// The connected outputs in the order they are arranged: the primary output first (the operator's
// own monitor), then the others as the server lists them.
std::vector<const RandrOutput*> ConnectedOutputs(const RandrScreen& screen);

// The arrangement of the topology for what the server holds; Done with the plan in arrangement,
// or the reason why there is none (and a line for the operator in why).
ArrangeResult PlanArrangement(const RandrScreen& screen, DisplayTopology topology, Arrangement& arrangement,
                              std::string& why);

// Reads, plans and carries the plan out: the CRTCs that change are switched off first, then the
// screen takes its new size, then the CRTCs are set.
ArrangeResult ApplyArrangement(RandrBackend& backend, DisplayTopology topology, std::string& why);

// The same on the X server of $DISPLAY, over a connection of its own (the server is grabbed while
// the CRTCs change). A Wayland session is refused: its X server only mirrors the outputs.
ArrangeResult SetDisplayTopology(DisplayTopology topology, std::string& why);

}  // namespace ruviri::x11
