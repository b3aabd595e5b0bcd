#pragma once

// Shared by the Qt dialog tests: an AppDir with the default skin, a prompt that records its
// boxes, and a modal run with a scripted player.

#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/user_prompt.h"
#include "tests/support/recording_prompt.h"
#include "tests/support/temp_dir.h"

namespace orvane::ui::testing {

// Copies the committed default skin (folder FTP) into `dir`.
inline void CopyDefaultSkin(const test::TempDir& dir) {
    std::filesystem::copy(std::filesystem::path(ORVANE_SOURCE_DIR) / "resources/skin/FTP",
                          std::filesystem::path(dir.Path()) / "FTP",
                          std::filesystem::copy_options::recursive);
}

using RecordingPrompt = test::RecordingPrompt;

// Runs `showModal` (which blocks in the dialog's modal loop) while `player` acts once the loop
// runs. Should the player fail to end the dialog, a guard closes it so the test fails instead
// of hanging.
inline void RunModal(QDialog& dialog, const std::function<void()>& showModal,
                     const std::function<void()>& player) {
    QTimer::singleShot(0, &dialog, player);
    QTimer guard;
    guard.setSingleShot(true);
    bool guardFired = false;
    QObject::connect(&guard, &QTimer::timeout, &dialog, [&] {
        guardFired = true;
        dialog.reject();
    });
    guard.start(30000);
    showModal();
    guard.stop();
    EXPECT_FALSE(guardFired) << "the dialog did not close";
}

}  // namespace orvane::ui::testing
