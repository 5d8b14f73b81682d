/*
 * Measures how long a process takes to answer pings, on a worker thread with its own X connection.
 * The constructor starts the clock and then run(), which loops over three steps: send a ping when
 * due, drain the arrived events, sleep in poll() until the next ping or event. Sent pings stay in
 * a list local to run() and move to m_waits once their wait is known. m_waits and m_error are
 * shared with callers under m_mutex, and m_stop is atomic. Pings still open are added only as the
 * loop ends, so longest() is complete only after stop().
 */
#include "WindowPing.h"

#include <QElapsedTimer>

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Owns a malloc'ed xcb reply, null included, and frees it on every return path.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The 0 for only_if_exists makes the server create a missing atom, so NONE comes back only when
// the request fails.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A shown top-level window of the process (its _NET_WM_PID), XCB_NONE while there is none.
xcb_window_t shownWindowOf(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t pidAtom, qint64 pid)
{
    const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr),
                                             &std::free);
    if (!tree)
        return XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_property_cookie_t> pids;
    // All requests go out before the first reply is awaited, so the search costs about one round
    // trip instead of two per window.
    for (int i = 0; i < count; ++i) {
        attributes.push_back(xcb_get_window_attributes(connection, children[i]));
        pids.push_back(xcb_get_property(connection, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1));
    }
    xcb_window_t found = XCB_NONE;
    for (int i = 0; i < count; ++i) {
        const Reply<xcb_get_window_attributes_reply_t> shown(
            xcb_get_window_attributes_reply(connection, attributes[size_t(i)], nullptr), &std::free);
        const Reply<xcb_get_property_reply_t> owner(xcb_get_property_reply(connection, pids[size_t(i)], nullptr),
                                                    &std::free);
        // Once a window is found the loop still runs on, because replies left unclaimed would pile
        // up in the connection. A length of 4 bytes means exactly one 32-bit value; a window
        // without the property gives 0 and is skipped.
        if (found != XCB_NONE || !shown || shown->map_state != XCB_MAP_STATE_VIEWABLE || !owner
            || xcb_get_property_value_length(owner.get()) != 4)
            continue;
        if (*static_cast<const uint32_t*>(xcb_get_property_value(owner.get())) == uint32_t(pid))
            found = children[i];
    }
    return found;
}

// A ping not yet answered. The serial matches it to its answer, and the window lets it be dropped
// when that window is destroyed.
struct Ping
{
    uint32_t serial;
    xcb_window_t window;
    qint64 sentNs;
};

} // namespace

WindowPing::WindowPing(const QString& display, qint64 pid)
    : m_display(display)
    , m_pid(pid)
{
    // The clock must run before the thread starts, as run() reads it at once and elapsedMs()
    // shares its zero point.
    m_clock.start();
    m_thread = std::thread([this] { run(); });
}

WindowPing::~WindowPing()
{
    stop();
}

void WindowPing::stop()
{
    // The loop sees the flag after its current poll(), which normally lasts no longer than one
    // ping interval. The joinable() test lets the destructor call this again after an explicit
    // stop().
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

double WindowPing::elapsedMs() const
{
    return double(m_clock.nsecsElapsed()) / 1e6;
}

WindowPing::Wait WindowPing::longest(double sentFromMs) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Wait longest;
    // Times are stored in ns and returned in ms: a ping sent at 40000000 with a wait of 25000000
    // gives {25, 40}. The strict comparison keeps the first recorded of equal waits.
    for (const auto& [sent, wait] : m_waits) {
        if (double(sent) / 1e6 >= sentFromMs && double(wait) / 1e6 > longest.ms)
            longest = {double(wait) / 1e6, double(sent) / 1e6};
    }
    return longest;
}

QString WindowPing::errorText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

void WindowPing::run()
{
    xcb_connection_t* connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        // A failed connection object still has to be released.
        xcb_disconnect(connection);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_error = QStringLiteral("cannot connect to the display %1").arg(m_display);
        return;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t protocols = atomNamed(connection, "WM_PROTOCOLS");
    const xcb_atom_t pingAtom = atomNamed(connection, "_NET_WM_PING");
    const xcb_atom_t pidAtom = atomNamed(connection, "_NET_WM_PID");
    // The answer goes to the root window for whoever hears its structure; the top-level
    // windows' ends are heard with it.
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    const QElapsedTimer& clock = m_clock;
    const qint64 interval = qint64(IntervalMs) * 1000000;
    std::vector<Ping> pending;
    uint32_t serial = 0;
    xcb_window_t target = XCB_NONE;
    qint64 nextPing = 0;
    const auto waited = [this](const Ping& ping, qint64 answeredNs) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_waits.emplace_back(ping.sentNs, answeredNs - ping.sentNs);
    };
    while (!m_stop && !xcb_connection_has_error(connection)) {
        if (clock.nsecsElapsed() >= nextPing) {
            // The target is kept between pings and searched for again only after it was unmapped
            // or destroyed, or while none has shown yet.
            if (target == XCB_NONE)
                target = shownWindowOf(connection, root, pidAtom, m_pid);
            if (target != XCB_NONE) {
                xcb_client_message_event_t ping{};
                ping.response_type = XCB_CLIENT_MESSAGE;
                ping.format = 32;
                ping.window = target;
                ping.type = protocols;
                ping.data.data32[0] = pingAtom;
                // The client sends the message back with its data unchanged and the window set to
                // the root, so a serial in this slot returns with the answer.
                ping.data.data32[1] = ++serial;
                ping.data.data32[2] = target;
                // An empty event mask delivers the event to the client that created the window,
                // whatever it selected.
                xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ping));
                xcb_flush(connection);
                pending.push_back({serial, target, clock.nsecsElapsed()});
            }
            // Keeps a steady 20 ms beat without bursts after a delay. A ping due at 40 ms and
            // handled at 43 puts the next at 60; handled at 75, the next is due at 75, and the
            // missed one is not made up.
            nextPing = std::max(nextPing + interval, clock.nsecsElapsed());
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const qint64 now = clock.nsecsElapsed();
            // Events sent by another client carry the top bit 0x80, so an answer arrives as 161
            // and must be masked to match XCB_CLIENT_MESSAGE, 33.
            switch (event->response_type & 0x7f) {
            case XCB_CLIENT_MESSAGE: {
                const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (answer->window != root || answer->type != protocols || answer->data.data32[0] != pingAtom)
                    break;
                const auto ping = std::find_if(pending.begin(), pending.end(), [answer](const Ping& one) {
                    return one.serial == answer->data.data32[1];
                });
                // An answer whose ping was already dropped with its window finds no entry and is
                // ignored.
                if (ping != pending.end()) {
                    waited(*ping, now);
                    pending.erase(ping);
                }
                break;
            }
            case XCB_DESTROY_NOTIFY: {
                // Drops pings to any destroyed window, not just the current target, since an
                // earlier target may still have some open.
                const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
                pending.erase(std::remove_if(pending.begin(), pending.end(),
                                             [gone](const Ping& one) { return one.window == gone; }),
                              pending.end());
                if (gone == target)
                    target = XCB_NONE;
                break;
            }
            case XCB_UNMAP_NOTIFY:
                // Its pings are still answered by the same thread; the next go to a shown one.
                if (reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window == target)
                    target = XCB_NONE;
                break;
            default:
                break;
            }
            std::free(event);
        }
        // An arriving event ends the sleep early, so an answer is timed when it comes and not at
        // the next ping. With 12.7 ms left the timeout is 12; the minimum of 1 keeps an overdue
        // ping from giving a zero or negative timeout, the latter meaning no limit.
        const qint64 untilPing = nextPing - clock.nsecsElapsed();
        pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&socket, 1, int(std::max<qint64>(1, untilPing / 1000000)));
    }
    // What is still unanswered has waited until now.
    const qint64 end = clock.nsecsElapsed();
    // Also reached when the connection breaks, so those pings count up to that moment.
    for (const Ping& ping : pending)
        waited(ping, end);
    xcb_disconnect(connection);
}
