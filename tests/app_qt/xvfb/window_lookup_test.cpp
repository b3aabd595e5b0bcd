// Finding a top-level window by its title on a real X server, with and without a window
// manager's client list, and the activation request it sends.

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_lookup.h"

namespace orvane::platform {
namespace {

// A title no other test uses, so that parallel runs on one server cannot meet.
std::string UniqueTitle(const char* what) {
    return std::string("OVftpup-") + what + "-" + std::to_string(::getpid());
}

// The test's own connection to the server, as a second program would have it.
class XConnection {
public:
    XConnection() : m_c(xcb_connect(nullptr, nullptr)) {
        if (!xcb_connection_has_error(m_c))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~XConnection() { xcb_disconnect(m_c); }
    bool Ok() const { return m_root != 0; }
    xcb_connection_t* get() const { return m_c; }
    xcb_window_t Root() const { return m_root; }

    xcb_atom_t Atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                m_c, xcb_intern_atom(m_c, 0, static_cast<uint16_t>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    xcb_window_t CreateWindow(xcb_window_t parent) {
        const xcb_window_t w = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, parent, 0, 0, 50, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        return w;
    }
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

int StackPosition(const std::vector<xcb_window_t>& stack, xcb_window_t w) {
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (stack[i] == w)
            return static_cast<int>(i);
    }
    return -1;
}

TEST(WindowLookup, NoDisplayOrNoSuchWindowFindsNothing) {
    EXPECT_FALSE(ActivateWindowByTitle(UniqueTitle("absent")));
    const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(ActivateWindowByTitle("OVftpup"));
    ::setenv("DISPLAY", display.c_str(), 1);
}

// Without a window manager the top-level windows are the root's children: the window is
// found by its title and raised above the one that covered it.
TEST(WindowLookup, WithoutWindowManagerFindsAndRaisesTheTopLevelWindow) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    XConnection x;
    ASSERT_TRUE(x.Ok());
    const std::string title = UniqueTitle("raise");
    QWidget target;
    target.setWindowTitle(QString::fromStdString(title));
    target.setGeometry(100, 100, 200, 150);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    QWidget cover;
    cover.setWindowTitle(QStringLiteral("cover"));
    cover.setGeometry(120, 120, 200, 150);
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    QApplication::processEvents();
    const auto targetId = static_cast<xcb_window_t>(target.winId());
    const auto coverId = static_cast<xcb_window_t>(cover.winId());
    ASSERT_LT(StackPosition(x.Stack(), targetId), StackPosition(x.Stack(), coverId));

    EXPECT_TRUE(ActivateWindowByTitle(title));
    x.Sync();
    const std::vector<xcb_window_t> stack = x.Stack();
    EXPECT_GT(StackPosition(stack, targetId), StackPosition(stack, coverId));
    // Only the whole title counts.
    EXPECT_FALSE(ActivateWindowByTitle(title.substr(0, title.size() - 1)));
    EXPECT_FALSE(ActivateWindowByTitle(title + "x"));
}

// With a window manager's client list, only the listed clients count, wherever they sit in
// the tree (a reparenting manager puts them inside its frames), and the manager is asked to
// activate the one found.
TEST(WindowLookup, ClientListIsUsedAndTheWindowManagerIsAskedToActivate) {
    XConnection wm;
    ASSERT_TRUE(wm.Ok());
    const std::string title = UniqueTitle("listed");
    const xcb_atom_t clientList = wm.Atom("_NET_CLIENT_LIST");
    const xcb_atom_t activeWindow = wm.Atom("_NET_ACTIVE_WINDOW");

    // A top-level window with the title that the list leaves out, and a framed one it holds.
    const xcb_window_t unlisted = wm.CreateWindow(wm.Root());
    wm.SetTitle(unlisted, title, false);
    const xcb_window_t frame = wm.CreateWindow(wm.Root());
    const xcb_window_t client = wm.CreateWindow(frame);
    const xcb_window_t other = wm.CreateWindow(wm.Root());
    wm.SetTitle(other, "someone else", true);
    const xcb_window_t onlyOther[] = {other};
    wm.SetProperty(wm.Root(), clientList, XCB_ATOM_WINDOW, 32, onlyOther, 1);
    wm.Sync();
    EXPECT_FALSE(ActivateWindowByTitle(title)) << "a window the manager does not list";

    // The manager's part: redirect the root's substructure to see the request.
    const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_generic_error_t* error = xcb_request_check(
        wm.get(),
        xcb_change_window_attributes_checked(wm.get(), wm.Root(), XCB_CW_EVENT_MASK, &redirect));
    ASSERT_EQ(error, nullptr) << "another client manages this display";
    wm.SetTitle(client, title, true);
    const xcb_window_t both[] = {other, client};
    wm.SetProperty(wm.Root(), clientList, XCB_ATOM_WINDOW, 32, both, 2);
    wm.Sync();

    EXPECT_TRUE(ActivateWindowByTitle(title));
    wm.Sync();
    bool asked = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(wm.get())) {
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (message->type == activeWindow) {
                EXPECT_EQ(message->window, client);
                EXPECT_EQ(message->format, 32);
                EXPECT_EQ(message->data.data32[0], 1u) << "source: an application";
                asked = true;
            }
        }
        std::free(event);
    }
    EXPECT_TRUE(asked) << "no _NET_ACTIVE_WINDOW request reached the window manager";

    xcb_delete_property(wm.get(), wm.Root(), clientList);
    for (const xcb_window_t w : {unlisted, client, frame, other})
        xcb_destroy_window(wm.get(), w);
    wm.Sync();
}

}  // namespace
}  // namespace orvane::platform
