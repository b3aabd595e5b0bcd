// Window lookup on X11. libxcb is loaded at run time, so that the core and its tests link no
// X library and a machine without one (a server, a container) simply has no windows to find.
// The few protocol structures used are declared here by their fixed wire layout; xcb hands
// errors back with each reply instead of through a process-wide handler, so a window that
// vanishes while it is looked at is just skipped.

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_lookup.h"

namespace orvane::platform {

namespace {

using Window = std::uint32_t;
using Atom = std::uint32_t;

struct Connection;  // xcb_connection_t
struct Setup;       // xcb_setup_t
struct Cookie {
    unsigned int sequence;
};
struct GenericError;  // xcb_generic_error_t, only ever freed

// xcb_screen_t: only the root window is read, the first field.
struct Screen {
    Window root;
};
struct ScreenIterator {
    Screen* data;
    int rem;
    int index;
};
struct InternAtomReply {
    std::uint8_t responseType;
    std::uint8_t pad0;
    std::uint16_t sequence;
    std::uint32_t length;
    Atom atom;
};
struct GetPropertyReply {
    std::uint8_t responseType;
    std::uint8_t format;
    std::uint16_t sequence;
    std::uint32_t length;
    Atom type;
    std::uint32_t bytesAfter;
    std::uint32_t valueLen;
    std::uint8_t pad0[12];
};
struct QueryTreeReply {
    std::uint8_t responseType;
    std::uint8_t pad0;
    std::uint16_t sequence;
    std::uint32_t length;
    Window root;
    Window parent;
    std::uint16_t childrenLen;
    std::uint8_t pad1[14];
};
// xcb_client_message_event_t: always 32 bytes on the wire.
struct ClientMessageEvent {
    std::uint8_t responseType;
    std::uint8_t format;
    std::uint16_t sequence;
    Window window;
    Atom type;
    std::uint32_t data32[5];
};
static_assert(sizeof(ClientMessageEvent) == 32);
static_assert(sizeof(GetPropertyReply) == 32);
static_assert(sizeof(QueryTreeReply) == 32);

constexpr Atom kAtomNone = 0;
constexpr Atom kAtomAny = 0;
constexpr Atom kAtomWindow = 33;  // predefined atoms of the core protocol
constexpr Atom kAtomWmName = 39;
constexpr std::uint8_t kClientMessage = 33;
constexpr std::uint32_t kSubstructureNotifyMask = 1u << 19;
constexpr std::uint32_t kSubstructureRedirectMask = 1u << 20;
constexpr std::uint16_t kConfigWindowStackMode = 64;
constexpr std::uint32_t kStackModeAbove = 0;
// _NET_ACTIVE_WINDOW's source indication: a normal application asks.
constexpr std::uint32_t kSourceApplication = 1;
// Longest title read, in 32-bit units; a title is compared whole, so longer is no match.
constexpr std::uint32_t kTitleLongs = 256;
// Most clients read from _NET_CLIENT_LIST; no desktop has more.
constexpr std::uint32_t kClientListLongs = 65536;

// The libxcb functions used, resolved once per lookup.
struct Xcb {
    void* library = nullptr;
    Connection* (*connect)(const char*, int*) = nullptr;
    int (*connectionHasError)(Connection*) = nullptr;
    void (*disconnect)(Connection*) = nullptr;
    const Setup* (*getSetup)(Connection*) = nullptr;
    ScreenIterator (*setupRootsIterator)(const Setup*) = nullptr;
    void (*screenNext)(ScreenIterator*) = nullptr;
    Cookie (*internAtom)(Connection*, std::uint8_t, std::uint16_t, const char*) = nullptr;
    InternAtomReply* (*internAtomReply)(Connection*, Cookie, GenericError**) = nullptr;
    Cookie (*getProperty)(Connection*, std::uint8_t, Window, Atom, Atom, std::uint32_t,
                          std::uint32_t) = nullptr;
    GetPropertyReply* (*getPropertyReply)(Connection*, Cookie, GenericError**) = nullptr;
    void* (*getPropertyValue)(const GetPropertyReply*) = nullptr;
    int (*getPropertyValueLength)(const GetPropertyReply*) = nullptr;
    Cookie (*queryTree)(Connection*, Window) = nullptr;
    QueryTreeReply* (*queryTreeReply)(Connection*, Cookie, GenericError**) = nullptr;
    Window* (*queryTreeChildren)(const QueryTreeReply*) = nullptr;
    int (*queryTreeChildrenLength)(const QueryTreeReply*) = nullptr;
    Cookie (*sendEvent)(Connection*, std::uint8_t, Window, std::uint32_t, const char*) = nullptr;
    Cookie (*mapWindow)(Connection*, Window) = nullptr;
    Cookie (*configureWindowChecked)(Connection*, Window, std::uint16_t, const void*) = nullptr;
    GenericError* (*requestCheck)(Connection*, Cookie) = nullptr;

    ~Xcb() {
        if (library)
            ::dlclose(library);
    }

    template <typename F>
    bool Resolve(F& function, const char* name) {
        function = reinterpret_cast<F>(::dlsym(library, name));
        return function != nullptr;
    }

    bool Load() {
        library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        return Resolve(connect, "xcb_connect") &&
               Resolve(connectionHasError, "xcb_connection_has_error") &&
               Resolve(disconnect, "xcb_disconnect") && Resolve(getSetup, "xcb_get_setup") &&
               Resolve(setupRootsIterator, "xcb_setup_roots_iterator") &&
               Resolve(screenNext, "xcb_screen_next") && Resolve(internAtom, "xcb_intern_atom") &&
               Resolve(internAtomReply, "xcb_intern_atom_reply") &&
               Resolve(getProperty, "xcb_get_property") &&
               Resolve(getPropertyReply, "xcb_get_property_reply") &&
               Resolve(getPropertyValue, "xcb_get_property_value") &&
               Resolve(getPropertyValueLength, "xcb_get_property_value_length") &&
               Resolve(queryTree, "xcb_query_tree") &&
               Resolve(queryTreeReply, "xcb_query_tree_reply") &&
               Resolve(queryTreeChildren, "xcb_query_tree_children") &&
               Resolve(queryTreeChildrenLength, "xcb_query_tree_children_length") &&
               Resolve(sendEvent, "xcb_send_event") && Resolve(mapWindow, "xcb_map_window") &&
               Resolve(configureWindowChecked, "xcb_configure_window_checked") &&
               Resolve(requestCheck, "xcb_request_check");
    }
};

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// One connection to the display that DISPLAY names, with the lookups on it.
class Display {
public:
    Display(Xcb& xcb, Connection* connection) : m_xcb(xcb), m_connection(connection) {
        ScreenIterator screens = m_xcb.setupRootsIterator(m_xcb.getSetup(m_connection));
        for (; screens.rem > 0; m_xcb.screenNext(&screens))
            m_roots.push_back(screens.data->root);
    }
    ~Display() { m_xcb.disconnect(m_connection); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    const std::vector<Window>& Roots() const { return m_roots; }

    Atom InternAtom(const char* name, bool onlyIfExists) {
        GenericError* error = nullptr;
        Reply<InternAtomReply> reply(m_xcb.internAtomReply(
            m_connection,
            m_xcb.internAtom(m_connection, onlyIfExists ? 1 : 0,
                             static_cast<std::uint16_t>(std::strlen(name)), name),
            &error));
        std::free(error);
        return reply ? reply->atom : kAtomNone;
    }

    // The property's bytes, or nothing when the window has no such property (or is gone).
    std::optional<std::string> Property(Window window, Atom property, Atom type,
                                        std::uint32_t maxLongs, std::uint8_t* format = nullptr) {
        if (property == kAtomNone)
            return std::nullopt;
        GenericError* error = nullptr;
        Reply<GetPropertyReply> reply(m_xcb.getPropertyReply(
            m_connection, m_xcb.getProperty(m_connection, 0, window, property, type, 0, maxLongs),
            &error));
        std::free(error);
        if (!reply || reply->type == kAtomNone)
            return std::nullopt;
        if (format)
            *format = reply->format;
        // The value's length in bytes, whatever its format.
        const int length = m_xcb.getPropertyValueLength(reply.get());
        if (length <= 0)
            return std::string();
        const auto* bytes = static_cast<const char*>(m_xcb.getPropertyValue(reply.get()));
        std::string value(bytes, static_cast<std::size_t>(length));
        // A title cut off by the length limit must not match its beginning.
        if (reply->bytesAfter != 0)
            value.push_back('\0');
        return value;
    }

    std::vector<Window> Children(Window window) {
        GenericError* error = nullptr;
        Reply<QueryTreeReply> reply(
            m_xcb.queryTreeReply(m_connection, m_xcb.queryTree(m_connection, window), &error));
        std::free(error);
        if (!reply)
            return {};
        const Window* children = m_xcb.queryTreeChildren(reply.get());
        const int count = m_xcb.queryTreeChildrenLength(reply.get());
        return std::vector<Window>(children, children + (count > 0 ? count : 0));
    }

    // The window's title: _NET_WM_NAME (UTF-8) when it carries one, else WM_NAME.
    std::optional<std::string> Title(Window window, Atom netWmName, Atom utf8String) {
        if (auto name = Property(window, netWmName, utf8String, kTitleLongs))
            return name;
        return Property(window, kAtomWmName, kAtomAny, kTitleLongs);
    }

    // Asks the window manager to activate the window, and raises and maps it for a display
    // without one (requests a window manager redirects to itself, so harmless with one).
    void Activate(Window root, Window window, Atom netActiveWindow) {
        if (netActiveWindow != kAtomNone) {
            ClientMessageEvent event{};
            event.responseType = kClientMessage;
            event.format = 32;
            event.window = window;
            event.type = netActiveWindow;
            event.data32[0] = kSourceApplication;
            event.data32[1] = 0;  // CurrentTime
            event.data32[2] = 0;  // no window of ours is active
            m_xcb.sendEvent(m_connection, 0, root,
                            kSubstructureNotifyMask | kSubstructureRedirectMask,
                            reinterpret_cast<const char*>(&event));
        }
        m_xcb.mapWindow(m_connection, window);
        const std::uint32_t above = kStackModeAbove;
        // Waiting for the last request's answer means the server has handled all of them by
        // the time this copy ends.
        std::free(m_xcb.requestCheck(
            m_connection,
            m_xcb.configureWindowChecked(m_connection, window, kConfigWindowStackMode, &above)));
    }

private:
    Xcb& m_xcb;
    Connection* m_connection;
    std::vector<Window> m_roots;
};

// The clients the window manager lists on this root, or nothing without a window manager
// that keeps the list.
std::optional<std::vector<Window>> ClientList(Display& display, Window root, Atom clientList) {
    std::uint8_t format = 0;
    const auto bytes = display.Property(root, clientList, kAtomWindow, kClientListLongs, &format);
    if (!bytes || format != 32)
        return std::nullopt;
    std::vector<Window> clients(bytes->size() / sizeof(Window));
    std::memcpy(clients.data(), bytes->data(), clients.size() * sizeof(Window));
    return clients;
}

}  // namespace

bool ActivateWindowByTitle(const std::string& title) {
    Xcb xcb;
    if (!xcb.Load())
        return false;
    Connection* connection = xcb.connect(nullptr, nullptr);
    if (!connection)
        return false;
    if (xcb.connectionHasError(connection)) {
        xcb.disconnect(connection);
        return false;
    }
    Display display(xcb, connection);
    const Atom clientListAtom = display.InternAtom("_NET_CLIENT_LIST", true);
    const Atom netWmName = display.InternAtom("_NET_WM_NAME", true);
    const Atom utf8String = display.InternAtom("UTF8_STRING", true);
    const Atom netActiveWindow = display.InternAtom("_NET_ACTIVE_WINDOW", true);

    for (const Window root : display.Roots()) {
        std::vector<Window> candidates;
        if (auto clients = ClientList(display, root, clientListAtom)) {
            candidates = std::move(*clients);
        } else {
            // No window manager keeps a client list: the top-level windows are the root's
            // children, and below a frame of a window manager without the list, the frame's.
            for (const Window top : display.Children(root)) {
                candidates.push_back(top);
                if (!display.Title(top, netWmName, utf8String)) {
                    for (const Window inner : display.Children(top))
                        candidates.push_back(inner);
                }
            }
        }
        for (const Window window : candidates) {
            const auto name = display.Title(window, netWmName, utf8String);
            if (name && *name == title) {
                display.Activate(root, window, netActiveWindow);
                return true;
            }
        }
    }
    return false;
}

}  // namespace orvane::platform
