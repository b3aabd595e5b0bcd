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
#include "x_connection.h"

namespace orvane::platform {
namespace {

using test::StackPosition;
using test::XConnection;

// A title no other test uses, so that parallel runs on one server cannot meet.
std::string UniqueTitle(const char* what) {
    return std::string("OVftpup-") + what + "-" + std::to_string(::getpid());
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
