// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// An X11 selection owner that misbehaves, for the reader's tests:
//   hostileselectionowner MODE [SELECTION [BYTES]]
// takes SELECTION (CLIPBOARD by default), prints "ready" and then, by MODE:
//   silent        never answers a request;
//   refuse        refuses every request at once (a clipboard manager that
//                 saves nothing);
//   stall-incr    lists UTF8_STRING, answers it with INCR and sends no chunk;
//   endless-incr  lists UTF8_STRING, answers it with INCR announcing 1 byte
//                 and sends 64 KiB chunks for as long as the reader takes them;
//   incr          behaves: lists UTF8_STRING and sends incrContent() (4 MiB)
//                 by INCR in 64 KiB chunks, to any number of readers at once;
//   flood-incr    lists UTF8_STRING and answers it with INCR; once the reader
//                 has taken the announcement it prints "incr", waits for a
//                 line on its standard input, appends the first BYTES bytes
//                 of incrContent() to the property one byte per request as
//                 fast as it can and prints "flooded" once the server has
//                 them all; once the reader has deleted the property after
//                 the last byte, it stores the zero-length end;
//   large-property  lists UTF8_STRING and answers it with the first BYTES
//                 bytes of incrContent() in one property.
// It runs until it is killed.
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What the incr mode serves; the tests make the same bytes.
std::vector<char> incrContent(size_t size = 4 * 1024 * 1024)
{
    std::vector<char> content(size);
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = char('a' + (i * 7 + i / 4093) % 26);
    }
    return content;
}

struct Transfer
{
    xcb_window_t window;
    xcb_atom_t property;
    size_t sent;
    bool done;
};

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void notify(xcb_connection_t *connection, const xcb_selection_request_event_t *request, xcb_atom_t property)
{
    xcb_selection_notify_event_t event = {};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request->time;
    event.requestor = request->requestor;
    event.selection = request->selection;
    event.target = request->target;
    event.property = property;
    xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: %s silent|refuse|stall-incr|endless-incr|incr|flood-incr|large-property [SELECTION [BYTES]]\n",
            argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    if (mode != "silent" && mode != "refuse" && mode != "stall-incr" && mode != "endless-incr" && mode != "incr" &&
        mode != "flood-incr" && mode != "large-property") {
        std::fprintf(stderr, "unknown mode %s\n", argv[1]);
        return 2;
    }
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "cannot connect to the X server\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t selection = atom(connection, argc > 2 ? argv[2] : "CLIPBOARD");
    const xcb_atom_t targets = atom(connection, "TARGETS");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    const xcb_atom_t incr = atom(connection, "INCR");
    xcb_set_selection_owner(connection, window, selection, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner || owner->owner != window) {
        std::fprintf(stderr, "could not take the selection\n");
        return 1;
    }
    std::free(owner);
    std::printf("ready\n");
    std::fflush(stdout);

    // The INCR transfers in progress, each told apart by window and property.
    std::vector<Transfer> transfers;
    const std::vector<char> endless(64 * 1024, 'x');
    const size_t bytes = argc > 3 ? size_t(std::strtoull(argv[3], nullptr, 10)) : 0;
    const std::vector<char> content = mode == "incr"       ? incrContent()
        : mode == "flood-incr" || mode == "large-property" ? incrContent(bytes)
                                                           : std::vector<char>();
    // flood-incr: the appends the owner's own connection has seen come back,
    // and whether the end is stored.
    size_t floodSeen = 0;
    bool flooded = false;
    const size_t chunkSize = 64 * 1024;
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST && mode != "silent") {
            const auto *request = reinterpret_cast<const xcb_selection_request_event_t *>(event);
            if (mode == "refuse") {
                notify(connection, request, XCB_ATOM_NONE);
            } else if (request->target == targets) {
                const xcb_atom_t list[] = {targets, utf8};
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property,
                                    XCB_ATOM_ATOM, 32, 2, list);
                notify(connection, request, request->property);
            } else if (request->target == utf8 && mode == "large-property") {
                // In pieces that fit a request; the reader sees one value.
                const size_t piece =
                    std::min(size_t(8) * 1024 * 1024, size_t(xcb_get_maximum_request_length(connection)) * 4 - 64);
                for (size_t sent = 0; sent == 0 || sent < content.size(); sent += piece) {
                    const size_t n = std::min(piece, content.size() - sent);
                    xcb_change_property(connection, sent == 0 ? XCB_PROP_MODE_REPLACE : XCB_PROP_MODE_APPEND,
                                        request->requestor, request->property, utf8, 8, uint32_t(n),
                                        content.data() + sent);
                }
                notify(connection, request, request->property);
            } else if (request->target == utf8) {
                const uint32_t eventMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(connection, request->requestor, XCB_CW_EVENT_MASK, &eventMask);
                const uint32_t announced = mode == "incr" ? uint32_t(content.size()) : 1;
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, request->property, incr, 32,
                                    1, &announced);
                notify(connection, request, request->property);
                transfers.push_back({request->requestor, request->property, 0, false});
            } else {
                notify(connection, request, XCB_ATOM_NONE);
            }
            xcb_flush(connection);
        } else if (type == XCB_PROPERTY_NOTIFY && mode == "flood-incr" && !transfers.empty()) {
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            Transfer &transfer = transfers.front();
            if (transfer.window == property->window && transfer.property == property->atom && !transfer.done) {
                if (transfer.sent == 0 && property->state == XCB_PROPERTY_DELETE) {
                    std::printf("incr\n");
                    std::fflush(stdout);
                    char line[16];
                    if (!std::fgets(line, sizeof line, stdin)) {
                        return 1;
                    }
                    for (; transfer.sent < content.size(); ++transfer.sent) {
                        xcb_change_property(connection, XCB_PROP_MODE_APPEND, transfer.window, transfer.property, utf8,
                                            8, 1, content.data() + transfer.sent);
                    }
                    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
                    flooded = true;
                    std::printf("flooded\n");
                    std::fflush(stdout);
                } else if (flooded && property->state == XCB_PROPERTY_NEW_VALUE) {
                    ++floodSeen;
                } else if (flooded && property->state == XCB_PROPERTY_DELETE && floodSeen >= content.size()) {
                    // Taken after the last byte: the end may follow.
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, transfer.window, transfer.property, utf8, 8,
                                        0, nullptr);
                    xcb_flush(connection);
                    transfer.done = true;
                }
            }
        } else if (type == XCB_PROPERTY_NOTIFY && (mode == "endless-incr" || mode == "incr")) {
            const auto *property = reinterpret_cast<const xcb_property_notify_event_t *>(event);
            for (Transfer &transfer : transfers) {
                if (property->state != XCB_PROPERTY_DELETE || transfer.window != property->window ||
                    transfer.property != property->atom || transfer.done) {
                    continue;
                }
                if (mode == "endless-incr") {
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, transfer.window, transfer.property, utf8, 8,
                                        uint32_t(endless.size()), endless.data());
                } else {
                    // The last chunk is the empty one.
                    const size_t n = std::min(chunkSize, content.size() - transfer.sent);
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, transfer.window, transfer.property, utf8, 8,
                                        uint32_t(n), content.data() + transfer.sent);
                    transfer.sent += n;
                    transfer.done = n == 0;
                }
                xcb_flush(connection);
            }
        }
        std::free(event);
    }
    return 0;
}
