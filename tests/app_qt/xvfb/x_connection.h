/*
 * Gives a test a second client's view of the X server through xcb: it makes plain windows, names
 * them, and reads back titles and stacking order. Requests that have no reply, such as creating a
 * window or setting a property, are only queued. Sync, or another call that waits for a reply,
 * pushes them out and sees them handled. Calls that read return an empty value or no atom when the
 * server gives no reply, so check Ok() first.
 */
#pragma once

// The X tests' own connection to the server, as a second program or a window manager has it.

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace orvane::test {

class XConnection {
public:
    // xcb_connect returns an object even when it fails, so the error has to be asked for. On
    // failure m_root stays 0, which is what Ok() tests. The root is that of the first screen.
    XConnection() : m_c(xcb_connect(nullptr, nullptr)) {
        if (!xcb_connection_has_error(m_c))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    // Also needed for a failed connection, whose object xcb frees here.
    ~XConnection() { xcb_disconnect(m_c); }
    bool Ok() const { return m_root != 0; }
    xcb_connection_t* get() const { return m_c; }
    xcb_window_t Root() const { return m_root; }

    xcb_atom_t Atom(const char* name) {
        // The 0 (only_if_exists) makes the server create an atom that does not exist yet.
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                m_c, xcb_intern_atom(m_c, 0, static_cast<uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    // The window is not mapped, and its id comes back before the server has seen the request.
    xcb_window_t CreateWindow(xcb_window_t parent) {
        const xcb_window_t w = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, parent, 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    }
    // `count` is in units of `format` bits, not in bytes: format 32 with count 2 is eight bytes.
    void SetProperty(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, int format,
                     const void* data, uint32_t count) {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, property, type,
                            static_cast<uint8_t>(format), count, data);
    }
    void SetTitle(xcb_window_t w, const std::string& title, bool net) {
        SetProperty(w, net ? Atom("_NET_WM_NAME") : xcb_atom_t{XCB_ATOM_WM_NAME},
                    net ? Atom("UTF8_STRING") : xcb_atom_t{XCB_ATOM_STRING}, 8, title.data(),
                    static_cast<uint32_t>(title.size()));
    }
    // WM_NAME, or _NET_WM_NAME with `net`; empty when the window has none.
    std::string Title(xcb_window_t w, bool net) {
        // The length 1024 counts 32-bit units, so a title is cut after 4096 bytes.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(
                m_c,
                xcb_get_property(m_c, 0, w,
                                 net ? Atom("_NET_WM_NAME") : xcb_atom_t{XCB_ATOM_WM_NAME},
                                 XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                nullptr),
            &std::free);
        if (!reply)
            return {};
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    }
    // The server handles one client's requests in order, so this reply means the earlier ones are
    // done.
    void Sync() { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    // The root's children, bottom of the stack first.
    std::vector<xcb_window_t> Stack() {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> reply(
            xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr), &std::free);
        if (!reply)
            return {};
        const xcb_window_t* children = xcb_query_tree_children(reply.get());
        return {children, children + xcb_query_tree_children_length(reply.get())};
    }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
};

// A higher index is nearer the top. -1 also comes back for a window that is not a direct child of
// the root.
inline int StackPosition(const std::vector<xcb_window_t>& stack, xcb_window_t w) {
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (stack[i] == w)
            return static_cast<int>(i);
    }
    return -1;
}

// Every window below the root (depth first) whose WM_NAME is exactly `title`.
inline std::vector<xcb_window_t> WindowsTitled(XConnection& x, xcb_window_t parent,
                                               const std::string& title) {
    std::vector<xcb_window_t> found;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), parent), nullptr), &std::free);
    if (!tree)
        return found;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        // An untitled window reads as empty, so an empty `title` matches those too.
        if (x.Title(children[i], false) == title)
            found.push_back(children[i]);
        for (const xcb_window_t w : WindowsTitled(x, children[i], title))
            found.push_back(w);
    }
    return found;
}

}  // namespace orvane::test
