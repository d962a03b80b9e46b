// notavo-xping: how long a window's program takes to answer the window manager's ping
// (_NET_WM_PING), which its event loop handles like any other input. A helper of the
// scripts in bench/app, not part of the program.
//
//   notavo-xping WINDOW-ID SECONDS [INTERVAL-MS]
//
// Pings the window every INTERVAL-MS (default 50) milliseconds for SECONDS seconds, one
// ping at a time: the next goes out once the answer to the last one is in (or the interval
// has passed, whichever is later). Prints one line per answered ping: the time it was sent
// and its round trip, both in milliseconds from the start.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>

namespace {

using TClockType = std::chrono::steady_clock;

xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

double msSince(TClockType::time_point t0)
{
    return std::chrono::duration<double, std::milli>(TClockType::now() - t0).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: notavo-xping WINDOW-ID SECONDS [INTERVAL-MS]\n");
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    const double seconds = std::atof(argv[2]);
    const double interval = argc > 3 ? std::atof(argv[3]) : 50.0;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "notavo-xping: no X display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t protocols = internAtom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = internAtom(c, "_NET_WM_PING");
    // The answer goes to the root window, to those who listen there for structure changes
    // (Qt's masks) or substructure changes (other toolkits').
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const auto t0 = TClockType::now();
    uint32_t serial = 1;
    while (msSince(t0) < seconds * 1000) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = ping;
        event.data.data32[1] = serial; // stands for the timestamp; echoed back
        event.data.data32[2] = window;
        const double sent = msSince(t0);
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(c);
        bool answered = false;
        while (!answered && msSince(t0) < seconds * 1000) {
            pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&fd, 1, 20);
            while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
                if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto *m = reinterpret_cast<xcb_client_message_event_t *>(e);
                    if (m->type == protocols && m->data.data32[0] == ping &&
                        m->data.data32[1] == serial)
                        answered = true;
                }
                std::free(e);
            }
            if (xcb_connection_has_error(c))
                return 1;
        }
        if (!answered)
            break;
        std::printf("%.1f %.1f\n", sent, msSince(t0) - sent);
        std::fflush(stdout);
        ++serial;
        while (msSince(t0) < sent + interval)
            ::poll(nullptr, 0, 2);
    }
    xcb_disconnect(c);
    return 0;
}
