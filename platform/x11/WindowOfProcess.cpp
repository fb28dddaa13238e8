#include "platform/x11/WindowOfProcess.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace ruviri::x11 {

namespace {

// xcb hands out replies allocated with malloc.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// Enough for any real client list; a longer one is read up to here.
constexpr std::uint32_t kMaxListLength = 65536;

xcb_atom_t ExistingAtom(xcb_connection_t* connection, const char* name) {
    ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit values of the property when it exists with that type; false when it does not
// (or the window is gone).
bool Read32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
            std::uint32_t maxLength, std::vector<std::uint32_t>& values) {
    values.clear();
    if (property == XCB_ATOM_NONE) {
        return false;
    }
    ReplyPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, maxLength), nullptr));
    if (!reply || reply->type != type || reply->format != 32) {
        return false;
    }
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    values.assign(data, data + count);
    return true;
}

std::vector<xcb_window_t> Children(xcb_connection_t* connection, xcb_window_t root) {
    ReplyPtr<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!reply) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(reply.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(reply.get()));
}

bool IsViewable(xcb_connection_t* connection, xcb_window_t window) {
    ReplyPtr<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace

std::uint32_t FindWindowOfProcessUnder(xcb_connection_t* connection, xcb_window_t root, int processId) {
    if (connection == nullptr || processId <= 0) {
        return 0;
    }
    const xcb_atom_t clientList = ExistingAtom(connection, "_NET_CLIENT_LIST");
    const xcb_atom_t pidAtom = ExistingAtom(connection, "_NET_WM_PID");
    if (pidAtom == XCB_ATOM_NONE) {
        return 0;  // no client on this server has said its process id
    }
    std::vector<std::uint32_t> windows;
    if (!Read32(connection, root, clientList, XCB_ATOM_WINDOW, kMaxListLength, windows)) {
        windows = Children(connection, root);
    }
    std::vector<std::uint32_t> values;
    for (const xcb_window_t window : windows) {
        if (!Read32(connection, window, pidAtom, XCB_ATOM_CARDINAL, 1, values) || values.empty() ||
            values[0] != static_cast<std::uint32_t>(processId)) {
            continue;
        }
        if (!IsViewable(connection, window)) {
            continue;
        }
        if (Read32(connection, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1, values) &&
            !values.empty() && values[0] != XCB_WINDOW_NONE) {
            continue;  // a dialog of another window, not the program's own
        }
        return window;
    }
    return 0;
}

std::uint32_t FindWindowOfProcess(int processId, const char* displayName) {
    if (processId <= 0) {
        return 0;
    }
    xcb_connection_t* connection = xcb_connect(displayName, nullptr);
    std::uint32_t found = 0;
    if (xcb_connection_has_error(connection) == 0) {
        for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
             it.rem != 0 && found == 0; xcb_screen_next(&it)) {
            found = FindWindowOfProcessUnder(connection, it.data->root, processId);
        }
    }
    // Also after a failed connect: xcb hands out an error object that must be freed.
    xcb_disconnect(connection);
    return found;
}

}  // namespace ruviri::x11
