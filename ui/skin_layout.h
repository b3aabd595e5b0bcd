#pragma once

// The stored layout of the three skinned windows: where every control sits, how large it is,
// and which skin file it shows. Positions are window pixels from the top-left corner. Skin
// names are relative to the application directory and use backslashes; their folder is spelt
// "Ftp" or "FTP" as each window was designed, which name one folder.

#include <QRect>
#include <string_view>

namespace orvane::ui::layout {

inline constexpr int kWindowWidth = 696;
inline constexpr int kWindowHeight = 600;

// Qt resource paths of the stored window outlines (the "Mask2" property of each CoolForm1).
inline constexpr const char* kMask2Main = ":/forms/tform1.mask2";
inline constexpr const char* kMask2Server = ":/forms/tform2.mask2";
inline constexpr const char* kMask2Agreement = ":/forms/tform3.mask2";

// Built-in pictures, used until (or when) skin files replace them.
inline constexpr const char* kBuiltinLogo = ":/builtin/logo.png";            // fixed top-left picture
inline constexpr const char* kBuiltinBanner = ":/builtin/banner.png";        // designed banner
inline constexpr const char* kBuiltinBackgroundMain = ":/builtin/background_main.png";
inline constexpr const char* kBuiltinBackgroundServer = ":/builtin/background_server.png";

// Banner files: kBannerPrefix + r + kBannerSuffix, r from 0 to 3.
inline constexpr std::string_view kBannerPrefix = "FTP\\FTP_Bar";
inline constexpr std::string_view kBannerSuffix = ".bmp";
inline constexpr int kBannerCount = 4;

// The room the layout keeps for one button.
inline constexpr int kButtonWidth = 76;
inline constexpr int kButtonHeight = 29;

// One image button: its place, its up and pressed bitmaps, and the up picture it was
// designed with (a Qt resource, shown until the skin's up bitmap is loaded).
struct ButtonSpec {
    int left;
    int top;
    std::string_view up;
    std::string_view pressed;
    const char* designed;
};

namespace mainwin {  // TForm1
inline constexpr std::string_view kBackground = "Ftp\\FTP_KAVRA_002b.bmp";  // CoolForm1
inline constexpr ButtonSpec kImage2{69, 558, "Ftp\\FTP_cool_a_D_001b.bmp", "Ftp\\FTP_cool_a_H_001b.bmp", ":/builtin/button_a_up.png"};  // update
inline constexpr ButtonSpec kImage3{69, 558, "Ftp\\FTP_cool_b_D_001b.bmp", "Ftp\\FTP_cool_b_H_001b.bmp", ":/builtin/button_b_up.png"};  // start
inline constexpr ButtonSpec kImage1{189, 558, "Ftp\\FTP_cool_k_D_001b.bmp", "Ftp\\FTP_cool_k_H_001b.bmp", ":/builtin/button_k_up.png"};  // force
inline constexpr ButtonSpec kImage7{309, 558, "Ftp\\FTP_cool_n_D_001b.bmp", "Ftp\\FTP_cool_n_H_001b.bmp", ":/builtin/button_n_up.png"};  // account
inline constexpr ButtonSpec kImage6{429, 558, "Ftp\\FTP_cool_c_D_001b.bmp", "Ftp\\FTP_cool_c_H_001b.bmp", ":/builtin/button_c_up.png"};  // home
inline constexpr ButtonSpec kImage4{549, 558, "Ftp\\FTP_cool_d_D_001b.bmp", "Ftp\\FTP_cool_d_H_001b.bmp", ":/builtin/button_d_up.png"};  // exit
inline constexpr QRect kBanner{20, 43, 657, 119};                          // Image9
inline constexpr std::string_view kProgressFrame = "FTP\\fbar1.bmp";      // Image5, white transparent
inline constexpr QRect kProgressFrameBox{24, 525, 646, 21};
inline constexpr int kGaugeHeight = 22;                                    // Gauge1 at the frame's left, top, width
inline constexpr int kLabel3Top = 508;
inline constexpr int kLabel4Top = 527;
inline constexpr QRect kNewsView{22, 164, 675 - 22, 498 - 164};           // left 22, top 164, right 675, bottom 498
inline constexpr QRect kStatusBar{0, 0, 1, 1};
inline constexpr QRect kButton1{422, 204, 75, 25};
inline constexpr QRect kButton4{470, 332, 75, 25};
inline constexpr int kTimerIntervalMs = 1000;
inline constexpr const char* kCaption = "update";
}  // namespace mainwin

namespace server {  // TForm2
inline constexpr std::string_view kBackground = "FTP\\FTP_KAVRA_001b.bmp";  // CoolForm1, 694 wide
inline constexpr int kBackgroundWidth = 694;
inline constexpr ButtonSpec kImage1c{322, 558, "FTP\\FTP_cool_e_D_001b.bmp", "FTP\\FTP_cool_e_H_001b.bmp", ":/builtin/button_e_up.png"};  // confirm
inline constexpr QRect kBanner{20, 43, 657, 117};                           // Image2
inline constexpr QRect kList{20, 163, 654, 389};                            // ListBox1
inline constexpr int kListItemHeight = 16;
}  // namespace server

namespace agreement {  // TForm3
inline constexpr std::string_view kBackground = "FTP\\FTP_KAVRA_002b.bmp";  // CoolForm1
inline constexpr ButtonSpec kImage2{200, 558, "FTP\\FTP_cool_g_D_001b.bmp", "FTP\\FTP_cool_g_H_001b.bmp", ":/builtin/button_g_up.png"};  // agree
inline constexpr ButtonSpec kImage3{444, 558, "FTP\\FTP_cool_h_D_001b.bmp", "FTP\\FTP_cool_h_H_001b.bmp", ":/builtin/button_h_up.png"};  // disagree
// Where the buttons were designed, kept when the set-up stops before placing them.
inline constexpr QPoint kDesignedAgree{192, 560};
inline constexpr QPoint kDesignedDisagree{444, 560};
inline constexpr QRect kBanner{20, 43, 654, 116};                           // Image4
inline constexpr QRect kMemo{20, 164, 653, 388};                            // Memo1
}  // namespace agreement

}  // namespace orvane::ui::layout
