// SPDX-FileCopyrightText: 2026 The Solvane developers
//
// SPDX-License-Identifier: MIT

// A data-control client that owns the clipboard (or the primary selection)
// with exactly the types it is told, and serves them well or badly:
//
//   datacontrolpeer [--ext] [--primary]
//                   [--behaviour serve|silent|close|slow|endless|trickle]
//                   [--content FILE] [--flood N] [--copies N] TYPE...
//   datacontrolpeer [--ext] [--primary] --paste TYPE [--reader all|never|slow|close]
//   datacontrolpeer [--ext] [--primary] --watch
//
// --ext binds ext_data_control_manager_v1 instead of the wlroots global. The
// two have the same requests and events with the same opcodes, so the peer
// drives either through the wlroots functions (only the interface names the
// client side gives its own proxies differ).
// --paste reads TYPE of the current selection and writes it to standard
// output, as wl-paste does; with --reader other than all it reads badly
// instead, prints "receiving" once the request is out, and writes nothing
// else: never keeps the pipe open unread until SIGTERM, slow reads 4 KiB
// every 50 ms (and prints "reading" at its first bytes, "got N" at the end), close closes it at once.
// --watch prints "ready" once it has bound, then one line for every
// selection event of the mode: "selection empty", or "selection" and the
// offer's types, each after a space; it ends on SIGTERM.
// --flood N offers N further types of 4000 bytes each after TYPE...: a burst
// of offer events that overflows a client which does not read its socket.
// --copies N sets the selection N times in a row, each time to a new source
// of the same types, each set once the compositor has the one before: N
// copies as fast as the compositor takes them. "ready" then follows the
// last, and the peer ends when that last one is taken over.
//
// serve   writes the content and closes the pipe;
// silent  keeps the pipe open and never writes, also once its selection is
//         taken over (until SIGTERM);
// close   closes the pipe at once;
// slow    writes the content in four parts, 400 ms apart;
// endless writes the content over and over until the reader goes away;
// trickle writes one byte of the content every 900 ms until the reader goes
//         away (or the content ends).
//
// Prints "ready" once the compositor has the selection, "send TYPE" for
// every request, and "reader gone" when endless or trickle find the reader
// closed. Ends when the selection is taken over or on SIGTERM.
#include "wayland-ext-data-control-v1-client-protocol.h"
#include "wayland-wlr-data-control-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Peer
{
    wl_seat *seat = nullptr;
    zwlr_data_control_manager_v1 *manager = nullptr;
    std::string behaviour = "serve";
    std::string content;
    std::vector<int> heldFds;
    // The source last set; only its cancellation ends the peer.
    zwlr_data_control_source_v1 *current = nullptr;
    bool cancelled = false;
    bool ext = false;
    // --paste: the offers announced, and the one the selection names.
    std::vector<zwlr_data_control_offer_v1 *> offers;
    zwlr_data_control_offer_v1 *selection = nullptr;
    bool primary = false;
    bool selectionSeen = false;
    std::string reader = "all";
    // --watch: the types each announced offer listed.
    bool watch = false;
    std::map<zwlr_data_control_offer_v1 *, std::string> offerTypes;
};

void registryGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    auto *peer = static_cast<Peer *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !peer->seat) {
        peer->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (!peer->ext && std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0) {
        peer->manager = static_cast<zwlr_data_control_manager_v1 *>(
            wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, version < 2 ? version : 2));
    } else if (peer->ext && std::strcmp(interface, ext_data_control_manager_v1_interface.name) == 0) {
        peer->manager = static_cast<zwlr_data_control_manager_v1 *>(
            wl_registry_bind(registry, name, &ext_data_control_manager_v1_interface, 1));
    }
}

void registryGlobalRemove(void *, wl_registry *, uint32_t) { }

const wl_registry_listener registryListener = {registryGlobal, registryGlobalRemove};

// False once the reader has gone away.
bool writeAll(int fd, const char *bytes, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

void readerGone()
{
    std::printf("reader gone\n");
    std::fflush(stdout);
}

void sourceSend(void *data, zwlr_data_control_source_v1 *, const char *mimeType, int32_t fd)
{
    auto *peer = static_cast<Peer *>(data);
    std::printf("send %s\n", mimeType);
    std::fflush(stdout);
    if (peer->behaviour == "silent") {
        peer->heldFds.push_back(fd);
        return;
    }
    if (peer->behaviour == "slow") {
        const size_t part = (peer->content.size() + 3) / 4;
        for (size_t offset = 0; offset < peer->content.size(); offset += part) {
            writeAll(fd, peer->content.data() + offset, std::min(part, peer->content.size() - offset));
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
    } else if (peer->behaviour == "endless") {
        while (!peer->content.empty() && writeAll(fd, peer->content.data(), peer->content.size())) { }
        readerGone();
    } else if (peer->behaviour == "trickle") {
        for (size_t offset = 0; offset < peer->content.size(); ++offset) {
            if (!writeAll(fd, peer->content.data() + offset, 1)) {
                readerGone();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(900));
        }
    } else if (peer->behaviour == "serve") {
        writeAll(fd, peer->content.data(), peer->content.size());
    }
    close(fd);
}

void sourceCancelled(void *data, zwlr_data_control_source_v1 *source)
{
    auto *peer = static_cast<Peer *>(data);
    if (source == peer->current) {
        peer->cancelled = true;
    }
}

const zwlr_data_control_source_v1_listener sourceListener = {sourceSend, sourceCancelled};

void offerOffer(void *data, zwlr_data_control_offer_v1 *offer, const char *mimeType)
{
    static_cast<Peer *>(data)->offerTypes[offer] += std::string(" ") + mimeType;
}

const zwlr_data_control_offer_v1_listener offerListener = {offerOffer};

void deviceDataOffer(void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer)
{
    auto *peer = static_cast<Peer *>(data);
    peer->offers.push_back(offer);
    if (peer->watch) {
        zwlr_data_control_offer_v1_add_listener(offer, &offerListener, peer);
        peer->offerTypes[offer];
    }
}

// --watch: one line per selection event of the watched mode.
void watched(Peer *peer, zwlr_data_control_offer_v1 *offer)
{
    if (!peer->watch) {
        return;
    }
    if (offer) {
        std::printf("selection%s\n", peer->offerTypes[offer].c_str());
    } else {
        std::printf("selection empty\n");
    }
    std::fflush(stdout);
}

void deviceSelection(void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer)
{
    auto *peer = static_cast<Peer *>(data);
    if (!peer->primary) {
        peer->selection = offer;
        peer->selectionSeen = true;
        watched(peer, offer);
    }
}

void deviceFinished(void *, zwlr_data_control_device_v1 *) { }

void devicePrimarySelection(void *data, zwlr_data_control_device_v1 *, zwlr_data_control_offer_v1 *offer)
{
    auto *peer = static_cast<Peer *>(data);
    if (peer->primary) {
        peer->selection = offer;
        peer->selectionSeen = true;
        watched(peer, offer);
    }
}

const zwlr_data_control_device_v1_listener deviceListener = {deviceDataOffer, deviceSelection, deviceFinished,
                                                             devicePrimarySelection};

volatile std::sig_atomic_t s_stop = 0;

void stop(int)
{
    s_stop = 1;
}

// Reads type of the current selection to standard output.
int paste(wl_display *display, Peer &peer, const std::string &type)
{
    zwlr_data_control_device_v1 *device = zwlr_data_control_manager_v1_get_data_device(peer.manager, peer.seat);
    zwlr_data_control_device_v1_add_listener(device, &deviceListener, &peer);
    while (!peer.selectionSeen) {
        if (wl_display_dispatch(display) < 0) {
            return 1;
        }
    }
    if (!peer.selection) {
        std::fprintf(stderr, "datacontrolpeer: nothing to paste\n");
        return 1;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return 1;
    }
    zwlr_data_control_offer_v1_receive(peer.selection, type.c_str(), fds[1]);
    close(fds[1]);
    wl_display_flush(display);
    ssize_t n = 0;
    if (peer.reader != "all") {
        std::printf("receiving\n");
        std::fflush(stdout);
    }
    if (peer.reader == "never") {
        while (!s_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    } else if (peer.reader == "slow") {
        std::vector<char> buffer(4096);
        long long total = 0;
        while (!s_stop && (n = read(fds[0], buffer.data(), buffer.size())) > 0) {
            if (total == 0) {
                std::printf("reading\n");
                std::fflush(stdout);
            }
            total += n;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::printf("got %lld\n", total);
    } else if (peer.reader == "all") {
        std::vector<char> buffer(1 << 16);
        while ((n = read(fds[0], buffer.data(), buffer.size())) > 0) {
            if (std::fwrite(buffer.data(), 1, size_t(n), stdout) != size_t(n)) {
                return 1;
            }
        }
    }
    close(fds[0]);
    std::fflush(stdout);
    for (zwlr_data_control_offer_v1 *offer : peer.offers) {
        zwlr_data_control_offer_v1_destroy(offer);
    }
    zwlr_data_control_device_v1_destroy(device);
    wl_display_roundtrip(display);
    return n < 0 ? 1 : 0;
}

// Prints every selection event of the mode until SIGTERM.
int watch(wl_display *display, Peer &peer)
{
    zwlr_data_control_device_v1 *device = zwlr_data_control_manager_v1_get_data_device(peer.manager, peer.seat);
    zwlr_data_control_device_v1_add_listener(device, &deviceListener, &peer);
    wl_display_roundtrip(display);
    std::printf("ready\n");
    std::fflush(stdout);
    while (!s_stop) {
        while (wl_display_prepare_read(display) != 0) {
            wl_display_dispatch_pending(display);
        }
        wl_display_flush(display);
        pollfd pfd = {wl_display_get_fd(display), POLLIN, 0};
        if (poll(&pfd, 1, 100) > 0) {
            if (wl_display_read_events(display) < 0) {
                return 1;
            }
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) {
            return 1;
        }
    }
    return 0;
}

// Sends everything queued, waiting while the compositor's socket is full.
void flush(wl_display *display)
{
    while (wl_display_flush(display) < 0 && errno == EAGAIN) {
        pollfd pfd = {wl_display_get_fd(display), POLLOUT, 0};
        poll(&pfd, 1, 1000);
    }
}

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, stop);

    Peer peer;
    bool primary = false;
    std::vector<std::string> types;
    std::string pasteType;
    int copies = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--primary") {
            primary = true;
        } else if (argument == "--ext") {
            peer.ext = true;
        } else if (argument == "--watch") {
            peer.watch = true;
        } else if (argument == "--paste" && i + 1 < argc) {
            pasteType = argv[++i];
        } else if (argument == "--flood" && i + 1 < argc) {
            const int count = std::atoi(argv[++i]);
            for (int n = 0; n < count; ++n) {
                std::string type = "application/x-solvane-flood-" + std::to_string(n) + "-";
                type.resize(4000, 'x');
                types.push_back(type);
            }
        } else if (argument == "--copies" && i + 1 < argc) {
            copies = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--reader" && i + 1 < argc) {
            peer.reader = argv[++i];
        } else if (argument == "--behaviour" && i + 1 < argc) {
            peer.behaviour = argv[++i];
        } else if (argument == "--content" && i + 1 < argc) {
            // In one read: large content byte by byte is slow in sanitizer builds.
            std::ifstream file(argv[++i], std::ios::binary | std::ios::ate);
            peer.content.resize(size_t(file.tellg()));
            file.seekg(0);
            file.read(&peer.content[0], std::streamsize(peer.content.size()));
        } else {
            types.push_back(argument);
        }
    }

    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "datacontrolpeer: no Wayland display\n");
        return 1;
    }
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &peer);
    wl_display_roundtrip(display);
    if (!peer.seat || !peer.manager) {
        std::fprintf(stderr, "datacontrolpeer: no seat or no data-control manager\n");
        return 1;
    }
    if (!pasteType.empty()) {
        peer.primary = primary;
        return paste(display, peer, pasteType);
    }
    if (peer.watch) {
        peer.primary = primary;
        return watch(display, peer);
    }

    zwlr_data_control_device_v1 *device = zwlr_data_control_manager_v1_get_data_device(peer.manager, peer.seat);
    // Every source stays until the end: a reader may still ask one that was
    // replaced.
    std::vector<zwlr_data_control_source_v1 *> sources;
    for (int copy = 0; copy < copies; ++copy) {
        zwlr_data_control_source_v1 *source = zwlr_data_control_manager_v1_create_data_source(peer.manager);
        zwlr_data_control_source_v1_add_listener(source, &sourceListener, &peer);
        for (const std::string &type : types) {
            zwlr_data_control_source_v1_offer(source, type.c_str());
            // Each offer of a flood nearly fills libwayland's buffer: send it
            // before the next, waiting while the compositor's socket is full.
            flush(display);
        }
        sources.push_back(source);
        peer.current = source;
        if (primary) {
            zwlr_data_control_device_v1_set_primary_selection(device, source);
        } else {
            zwlr_data_control_device_v1_set_selection(device, source);
        }
        wl_display_roundtrip(display);
    }
    std::printf("ready\n");
    std::fflush(stdout);

    // libwayland's own dispatch retries interrupted waits, so poll here, in
    // short steps, to notice SIGTERM.
    while (!s_stop && !(peer.cancelled && peer.heldFds.empty())) {
        while (wl_display_prepare_read(display) != 0) {
            wl_display_dispatch_pending(display);
        }
        wl_display_flush(display);
        pollfd pfd = {wl_display_get_fd(display), POLLIN, 0};
        if (poll(&pfd, 1, 100) > 0) {
            if (wl_display_read_events(display) < 0) {
                break;
            }
        } else {
            wl_display_cancel_read(display);
        }
        if (wl_display_dispatch_pending(display) < 0) {
            break;
        }
    }

    for (const int fd : peer.heldFds) {
        close(fd);
    }
    for (zwlr_data_control_source_v1 *source : sources) {
        zwlr_data_control_source_v1_destroy(source);
    }
    zwlr_data_control_device_v1_destroy(device);
    zwlr_data_control_manager_v1_destroy(peer.manager);
    wl_seat_destroy(peer.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return 0;
}
