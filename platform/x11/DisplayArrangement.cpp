/*
 * Switches the X server's outputs to one of three layouts. SetDisplayTopology opens a connection,
 * checks for RandR and grabs the server; ApplyArrangement then reads the state through a
 * RandrBackend, has PlanArrangement work out the changes from that snapshot alone, and carries
 * them out. The plan holds pointers into the snapshot while it is being made, so the snapshot must
 * stay unchanged until then. XcbRandr is the backend for a real server, and its Read has to come
 * before its SetCrtc, because it stores the configuration timestamp which that request carries.
 */
#include "platform/x11/DisplayArrangement.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace ruviri::x11 {

namespace {

// The result points into screen.modes, so it is valid while that vector is unchanged; null means
// that the screen lists no such mode.
const RandrMode* FindMode(const RandrScreen& screen, std::uint32_t id) {
    for (const RandrMode& mode : screen.modes)
        if (mode.id == id)
            return &mode;
    return nullptr;
}

// The mode an output shows best: its first preferred one, else the first it lists.
const RandrMode* PreferredMode(const RandrScreen& screen, const RandrOutput& output) {
    // Relies on the list's order alone, and passes over ids that the screen's mode table does not
    // hold.
    for (std::uint32_t id : output.modes)
        if (const RandrMode* mode = FindMode(screen, id))
            return mode;
    return nullptr;
}

// The output's mode of the given size, the preferred ones first.
const RandrMode* ModeOfSize(const RandrScreen& screen, const RandrOutput& output, int width, int height) {
    // Where several modes share the size, for instance at different refresh rates, the earliest
    // listed wins.
    for (std::uint32_t id : output.modes)
        if (const RandrMode* mode = FindMode(screen, id);
            mode && mode->width == width && mode->height == height)
            return mode;
    return nullptr;
}

const RandrCrtc* FindCrtc(const RandrScreen& screen, std::uint32_t id) {
    for (const RandrCrtc& crtc : screen.crtcs)
        if (crtc.id == id)
            return &crtc;
    return nullptr;
}

// One output to be lit, with the mode it shows and its top left corner on the desktop. Both
// pointers are borrowed from the RandrScreen.
struct Placement {
    const RandrOutput* output;
    const RandrMode* mode;
    int x, y;
};

// Gives each placed output a CRTC: the one that drives it now when it may, else a free one that
// can drive it. False when an output is left without.
bool AssignCrtcs(const RandrScreen& screen, const std::vector<Placement>& placements,
                 std::map<std::uint32_t, CrtcSetting>& wanted) {
    // CRTCs already given away; each one drives a single output in the result, even when several
    // show the same picture. Outputs that can keep their CRTC are served first, so that the second
    // pass cannot take it from them. If output 50 runs on CRTC 10 and the dark output 51 may use
    // 10 or 11, then 50 keeps 10 and 51 gets 11.
    std::set<std::uint32_t> taken;
    std::vector<const Placement*> unassigned;
    for (const Placement& placement : placements) {
        const std::uint32_t current = placement.output->crtc;
        const bool possible =
            std::find(placement.output->possibleCrtcs.begin(), placement.output->possibleCrtcs.end(),
                      current) != placement.output->possibleCrtcs.end();
        // The insert comes last so that a CRTC is reserved only when the other tests have passed.
        // It fails when two outputs share one CRTC now: the first keeps it and the second looks
        // for another.
        if (current != 0 && possible && FindCrtc(screen, current) != nullptr && taken.insert(current).second)
            wanted[current] = {current, placement.x, placement.y, placement.mode->id, {placement.output->id}};
        else
            unassigned.push_back(&placement);
    }
    for (const Placement* placement : unassigned) {
        bool found = false;
        for (std::uint32_t id : placement->output->possibleCrtcs) {
            // A CRTC that drives an output left out of the arrangement is free too: it goes off.
            if (FindCrtc(screen, id) == nullptr || taken.count(id) != 0)
                continue;
            taken.insert(id);
            wanted[id] = {id, placement->x, placement->y, placement->mode->id, {placement->output->id}};
            found = true;
            break;
        }
        // The settings gathered so far stay in wanted; the caller drops them and refuses the plan.
        if (!found)
            return false;
    }
    return true;
}

}  // namespace

// A connected output without any known mode is left out. PlanArrangement depends on this when it
// uses PreferredMode's result without testing for null. The pointers refer to elements of
// screen.outputs.
std::vector<const RandrOutput*> ConnectedOutputs(const RandrScreen& screen) {
    std::vector<const RandrOutput*> outputs;
    for (const RandrOutput& output : screen.outputs)
        if (output.connected && PreferredMode(screen, output) != nullptr)
            outputs.push_back(&output);
    // Stable, so the outputs behind the primary one keep the server's order; if no listed output
    // is the primary, nothing moves.
    std::stable_partition(outputs.begin(), outputs.end(),
                          [&](const RandrOutput* output) { return output->id == screen.primaryOutput; });
    return outputs;
}

ArrangeResult PlanArrangement(const RandrScreen& screen, DisplayTopology topology, Arrangement& arrangement,
                              std::string& why) {
    // Cleared first because the size below is built up with max from 0 and the CRTC list is
    // appended to.
    arrangement = {};
    const std::vector<const RandrOutput*> outputs = ConnectedOutputs(screen);
    // This holds for External too: with a single output, leaving out the first would leave nothing
    // lit.
    if (outputs.size() < 2) {
        why = "the display offers " + std::to_string(outputs.size()) + " connected output(s)";
        return ArrangeResult::OneOutput;
    }
    std::vector<Placement> placements;
    switch (topology) {
        case DisplayTopology::Extend:
        case DisplayTopology::External: {
            // Side by side from the left, each at its best mode; the outside displays only leave the
            // operator's own monitor (the primary, else the first listed) dark.
            int x = 0;
            // With a first display 1920 wide and a second 1280 wide, Extend places them at x = 0
            // and x = 1920, while External skips the first and places the second at x = 0.
            for (std::size_t i = topology == DisplayTopology::External ? 1 : 0; i < outputs.size(); ++i) {
                const RandrMode* mode = PreferredMode(screen, *outputs[i]);
                placements.push_back({outputs[i], mode, x, 0});
                x += mode->width;
            }
            break;
        }
        case DisplayTopology::Clone: {
            // One picture everywhere: the largest size that every output can show.
            const RandrMode* best = nullptr;
            // A size common to all outputs must be among the first one's modes, so searching that
            // list is enough.
            for (std::uint32_t id : outputs.front()->modes) {
                const RandrMode* mode = FindMode(screen, id);
                if (mode == nullptr)
                    continue;
                const bool common =
                    std::all_of(outputs.begin(), outputs.end(), [&](const RandrOutput* output) {
                        return ModeOfSize(screen, *output, mode->width, mode->height) != nullptr;
                    });
                // Compares by area, and strictly, so of two equal areas the earlier listed stays.
                // If the first output offers 3840 x 2160, 1920 x 1080 and 1024 x 768 and the other
                // just the last two, 1920 x 1080 is chosen.
                if (common && (best == nullptr || static_cast<long>(mode->width) * mode->height >
                                                      static_cast<long>(best->width) * best->height))
                    best = mode;
            }
            if (best == nullptr) {
                why = "the displays have no picture size in common";
                return ArrangeResult::Refused;
            }
            // Mode ids may differ between outputs for the same size, so each output looks up its
            // own. The lookup finds one, since the size was accepted only after every output had
            // it.
            for (const RandrOutput* output : outputs)
                placements.push_back({output, ModeOfSize(screen, *output, best->width, best->height), 0, 0});
            break;
        }
    }
    // The desktop is the smallest rectangle from the origin that holds all placements: 1920 x 1080
    // beside 1280 x 1024 makes 3200 x 1080.
    for (const Placement& placement : placements) {
        arrangement.width = std::max(arrangement.width, placement.x + placement.mode->width);
        arrangement.height = std::max(arrangement.height, placement.y + placement.mode->height);
    }
    if (arrangement.width > screen.maxWidth || arrangement.height > screen.maxHeight) {
        why = "the arrangement (" + std::to_string(arrangement.width) + " x " +
              std::to_string(arrangement.height) + " pixels) is larger than the display allows";
        return ArrangeResult::Refused;
    }
    std::map<std::uint32_t, CrtcSetting> wanted;
    if (!AssignCrtcs(screen, placements, wanted)) {
        why = "the graphics card has no free output controller for every display";
        return ArrangeResult::Refused;
    }
    // Every CRTC that changes: the wanted ones that differ from now, and the lit ones not wanted.
    for (const RandrCrtc& crtc : screen.crtcs) {
        const auto it = wanted.find(crtc.id);
        // Built in the same form as a planned setting so that the two compare member by member.
        // The output list counts as well: a CRTC that drives outputs 50 and 51 now and is to drive
        // 50 alone is a change, even at the same mode and place.
        const CrtcSetting now{crtc.id, crtc.x, crtc.y, crtc.mode, crtc.outputs};
        if (it != wanted.end()) {
            if (!(it->second == now))
                arrangement.crtcs.push_back(it->second);
        } else if (crtc.mode != 0) {
            // Lit now but given to no output, so it gets a setting that switches it off. A CRTC
            // that is dark already and not wanted needs no entry.
            arrangement.crtcs.push_back({crtc.id, 0, 0, 0, {}});
        }
    }
    // The physical size follows the pixels at the density the server reports now.
    const double mmPerPixelX =
        screen.width > 0 && screen.widthMm > 0 ? double(screen.widthMm) / screen.width : 0.2646;
    const double mmPerPixelY =
        screen.height > 0 && screen.heightMm > 0 ? double(screen.heightMm) / screen.height : 0.2646;
    // Adding 0.5 rounds to the nearest millimetre, as the cast cuts off the fraction. A screen of
    // 1920 pixels and 508 mm that grows to 3200 pixels comes out at 846.67 mm, stored as 847.
    arrangement.widthMm = static_cast<int>(arrangement.width * mmPerPixelX + 0.5);
    arrangement.heightMm = static_cast<int>(arrangement.height * mmPerPixelY + 0.5);
    return ArrangeResult::Done;
}

// Any refusal ends the run at once with its reason in why; steps already carried out stand.
ArrangeResult ApplyArrangement(RandrBackend& backend, DisplayTopology topology, std::string& why) {
    RandrScreen screen;
    if (!backend.Read(screen)) {
        why = "the display's outputs cannot be read";
        return ArrangeResult::NoServer;
    }
    Arrangement arrangement;
    const ArrangeResult planned = PlanArrangement(screen, topology, arrangement, why);
    // The planner has already filled why, so its result is passed on as it is. Nothing on the
    // server has been changed up to here.
    if (planned != ArrangeResult::Done)
        return planned;
    // A CRTC that changes goes dark first, so that none lies outside the screen while it is resized.
    for (const CrtcSetting& setting : arrangement.crtcs) {
        // Looks at the state from before the plan: a CRTC that is dark already needs no request.
        // For entries that are to be off, this loop does all the work.
        const RandrCrtc* now = FindCrtc(screen, setting.crtc);
        if (now != nullptr && now->mode != 0 && !backend.SetCrtc({setting.crtc, 0, 0, 0, {}})) {
            why = "the display refused to switch an output off";
            return ArrangeResult::Failed;
        }
    }
    // Comes between the two CRTC loops because RandR rejects a screen size that does not contain
    // every active CRTC, and equally a CRTC that reaches beyond the screen. CRTCs that do not
    // change stay lit meanwhile; they fit, as their placements were counted in the new size.
    if ((arrangement.width != screen.width || arrangement.height != screen.height) &&
        !backend.SetScreenSize(arrangement.width, arrangement.height, arrangement.widthMm,
                               arrangement.heightMm)) {
        why = "the display refused the new desktop size";
        return ArrangeResult::Failed;
    }
    for (const CrtcSetting& setting : arrangement.crtcs) {
        // Entries with mode 0 were dealt with in the first loop and are skipped here.
        if (setting.mode != 0 && !backend.SetCrtc(setting)) {
            why = "the display refused an output's new place";
            return ArrangeResult::Failed;
        }
    }
    return ArrangeResult::Done;
}

namespace {

template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

// Takes over a reply that xcb allocated with malloc and the caller must free. A null reply is
// allowed: the pointer is then empty and free is not called.
template <class Reply>
ReplyPtr<Reply> Own(Reply* reply) {
    return ReplyPtr<Reply>(reply, &std::free);
}

// Borrows the connection and does not close it, so the caller must keep it open for as long as
// this object is used.
class XcbRandr : public RandrBackend {
public:
    explicit XcbRandr(xcb_connection_t* connection, xcb_window_t root)
        : m_connection(connection), m_root(root) {}

    // Appends to the screen's lists, so it expects a fresh RandrScreen. On false the screen may be
    // partly filled and must not be used.
    bool Read(RandrScreen& screen) override {
        // Asks for what the server already knows; unlike the request without current in its name,
        // this one does not make it probe the outputs again.
        auto resources = Own(xcb_randr_get_screen_resources_current_reply(
            m_connection, xcb_randr_get_screen_resources_current(m_connection, m_root), nullptr));
        if (!resources)
            return false;
        // Later requests carry this stamp, by which the server can tell that they rest on an
        // outdated configuration.
        m_configTimestamp = resources->config_timestamp;
        const xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(resources.get());
        for (int i = 0; i < xcb_randr_get_screen_resources_current_modes_length(resources.get()); ++i)
            screen.modes.push_back({modes[i].id, modes[i].width, modes[i].height});
        const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
        for (int i = 0; i < xcb_randr_get_screen_resources_current_outputs_length(resources.get()); ++i) {
            auto info = Own(xcb_randr_get_output_info_reply(
                m_connection, xcb_randr_get_output_info(m_connection, outputs[i], m_configTimestamp),
                nullptr));
            if (!info)
                return false;
            RandrOutput output;
            output.id = outputs[i];
            // The name comes without a terminating zero, so its length must be used.
            const auto* name = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get()));
            output.name.assign(name, name + xcb_randr_get_output_info_name_length(info.get()));
            // RandR also has an unknown state, which counts as not connected here.
            output.connected = info->connection == XCB_RANDR_CONNECTION_CONNECTED;
            output.crtc = info->crtc;
            const xcb_randr_mode_t* outputModes = xcb_randr_get_output_info_modes(info.get());
            output.modes.assign(outputModes,
                                outputModes + xcb_randr_get_output_info_modes_length(info.get()));
            output.preferredCount = info->num_preferred;
            const xcb_randr_crtc_t* crtcs = xcb_randr_get_output_info_crtcs(info.get());
            output.possibleCrtcs.assign(crtcs, crtcs + xcb_randr_get_output_info_crtcs_length(info.get()));
            screen.outputs.push_back(std::move(output));
        }
        const xcb_randr_crtc_t* crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
        for (int i = 0; i < xcb_randr_get_screen_resources_current_crtcs_length(resources.get()); ++i) {
            auto info = Own(xcb_randr_get_crtc_info_reply(
                m_connection, xcb_randr_get_crtc_info(m_connection, crtcs[i], m_configTimestamp), nullptr));
            if (!info)
                return false;
            RandrCrtc crtc;
            crtc.id = crtcs[i];
            crtc.x = info->x;
            crtc.y = info->y;
            crtc.mode = info->mode;
            const xcb_randr_output_t* driven = xcb_randr_get_crtc_info_outputs(info.get());
            crtc.outputs.assign(driven, driven + xcb_randr_get_crtc_info_outputs_length(info.get()));
            screen.crtcs.push_back(std::move(crtc));
        }
        // The primary output, the size range and the geometry may fail without failing the read,
        // and the defaults then remain. A primary of 0 matches no output, so the first one listed
        // takes its place; an unknown size range leaves the limit at 32767.
        if (auto primary = Own(xcb_randr_get_output_primary_reply(
                m_connection, xcb_randr_get_output_primary(m_connection, m_root), nullptr)))
            screen.primaryOutput = primary->output;
        if (auto range = Own(xcb_randr_get_screen_size_range_reply(
                m_connection, xcb_randr_get_screen_size_range(m_connection, m_root), nullptr))) {
            screen.maxWidth = range->max_width;
            screen.maxHeight = range->max_height;
        }
        if (auto geometry =
                Own(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr))) {
            screen.width = geometry->width;
            screen.height = geometry->height;
        }
        // The setup data belongs to the connection and is not freed. It was received on
        // connecting, and the millimetres come from it, while the pixel size above is asked for
        // live.
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        for (auto it = xcb_setup_roots_iterator(setup); it.rem > 0; xcb_screen_next(&it))
            if (it.data->root == m_root) {
                screen.widthMm = it.data->width_in_millimeters;
                screen.heightMm = it.data->height_in_millimeters;
            }
        return true;
    }

    bool SetCrtc(const CrtcSetting& setting) override {
        // Mode 0 with an empty output list is RandR's form for switching a CRTC off, so both uses
        // share this call. The rotation is fixed to none, which fits a plan that takes each mode's
        // width and height as they stand.
        auto reply = Own(xcb_randr_set_crtc_config_reply(
            m_connection,
            xcb_randr_set_crtc_config(
                m_connection, setting.crtc, XCB_CURRENT_TIME, m_configTimestamp,
                static_cast<std::int16_t>(setting.x), static_cast<std::int16_t>(setting.y), setting.mode,
                XCB_RANDR_ROTATION_ROTATE_0, static_cast<std::uint32_t>(setting.outputs.size()),
                setting.outputs.data()),
            nullptr));
        // A missing reply means that the request failed with an error; a reply may still carry a
        // status other than success, for instance when the timestamp is out of date.
        return reply && reply->status == XCB_RANDR_SET_CONFIG_SUCCESS;
    }

    bool SetScreenSize(int width, int height, int widthMm, int heightMm) override {
        // This request has no reply, so the checked form is used and xcb_request_check waits for
        // the outcome: null means that the server accepted it.
        xcb_generic_error_t* error = xcb_request_check(
            m_connection,
            xcb_randr_set_screen_size_checked(
                m_connection, m_root, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                static_cast<std::uint32_t>(widthMm), static_cast<std::uint32_t>(heightMm)));
        std::free(error);
        return error == nullptr;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_timestamp_t m_configTimestamp = XCB_CURRENT_TIME;
};

}  // namespace

ArrangeResult SetDisplayTopology(DisplayTopology topology, std::string& why) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // Tested before connecting, since an X server may answer in such a session too. An empty
    // variable counts as unset.
    if (wayland != nullptr && *wayland != '\0') {
        why = "the desktop runs on Wayland, whose displays are arranged in its own settings";
        return ArrangeResult::Wayland;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // Set up before the first error test because xcb_connect returns an object even when it fails,
    // and that one must be disconnected too. Declared ahead of the backend, it also closes the
    // connection after the backend is gone.
    const auto close =
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>(connection, &xcb_disconnect);
    if (connection == nullptr || xcb_connection_has_error(connection)) {
        why = "no X display can be opened";
        return ArrangeResult::NoServer;
    }
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_randr_id);
    // The version is asked for only when the extension is present, as xcb puts the connection into
    // an error state on a request for a missing one. The extension data is cached by the
    // connection and must not be freed, so it is not wrapped in Own.
    auto version = extension != nullptr && extension->present
                       ? Own(xcb_randr_query_version_reply(
                             connection, xcb_randr_query_version(connection, 1, 2), nullptr))
                       : Own<xcb_randr_query_version_reply_t>(nullptr);
    // Version 1.1 is turned away, 1.2 passes.
    if (!version || (version->major_version == 1 && version->minor_version < 2)) {
        why = "the X display has no output arrangement (RandR 1.2)";
        return ArrangeResult::NoServer;
    }
    xcb_window_t root = 0;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // The number comes from the display name, so :0.1 selects the second root. If the server has
    // no such screen, root stays 0 and the call gives up below.
    for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it))
        if (i == screenNumber)
            root = it.data->root;
    if (root == 0) {
        why = "no X display can be opened";
        return ArrangeResult::NoServer;
    }
    XcbRandr backend(connection, root);
    // Grabbed before the read, not just before the changes, so that no other client can alter the
    // outputs between the snapshot and the last request. Other clients' requests wait until the
    // ungrab.
    xcb_grab_server(connection);
    const ArrangeResult result = ApplyArrangement(backend, topology, why);
    xcb_ungrab_server(connection);
    // The ungrab is merely buffered until the flush sends it.
    xcb_flush(connection);
    return result;
}

}  // namespace ruviri::x11
