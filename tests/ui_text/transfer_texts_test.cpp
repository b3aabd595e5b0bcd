/*
 * Checks the texts looked up by FTP and HTTP operation code, and the progress labels built from a
 * name and two byte counts.
 */
#include <gtest/gtest.h>

#include "ui/text/transfer_texts.h"

namespace orvane::text {
namespace {

TEST(TransferTexts, FailureAndSuccessTextsByCode) {
    EXPECT_EQ(FtpFailureText(8), "Download failure");
    EXPECT_EQ(FtpFailureText(0), "ChangeDir failure");
    EXPECT_EQ(FtpFailureText(3), "RemoveDir failure");
    EXPECT_EQ(FtpFailureText(13), "NList failure");
    EXPECT_EQ(FtpFailureText(14), "DoCommand failure");
    // 2 is a gap between codes that have texts, 15 the first value after 14; both give an empty
    // text, as negative codes do.
    for (int none : {2, 15, -1, 1000}) {
        SCOPED_TRACE(none);
        EXPECT_EQ(FtpFailureText(none), "");
    }
    EXPECT_EQ(HttpSuccessText(0), "Get Succeeded");
    EXPECT_EQ(HttpFailureText(0), "Get Failed");
    EXPECT_EQ(HttpSuccessText(10), "UnLink Succeeded");
    EXPECT_EQ(HttpFailureText(12), "Wrapped Failed");
    for (int none : {13, -1}) {
        SCOPED_TRACE(none);
        EXPECT_EQ(HttpSuccessText(none), "");
        EXPECT_EQ(HttpFailureText(none), "");
    }
}

TEST(TransferTexts, ProgressLabelsDifferByTheFinalBlank) {
    EXPECT_EQ(FtpProgressText("N", 512, 900), "N 512 of 900");
    EXPECT_EQ(HttpProgressText("N", 512, 900), "N 512 of 900 ");
    // 3000000000 exceeds a signed 32-bit integer, and a total of 0 is printed as it is.
    EXPECT_EQ(FtpProgressText("data\\big.pak", 3000000000, 0), "data\\big.pak 3000000000 of 0");
}

}  // namespace
}  // namespace orvane::text
