#pragma once

// Scripted FTP servers for the check's tests: one on port 21 (the port the check takes for
// FTP) and the replies that carry data.

#include <memory>
#include <random>
#include <string>

#include "tests/support/fake_ftp_server.h"

namespace orvane::app::test {

// A server on port 21 of a loopback address of this test's own, or nothing (and why in
// `failure`) when port 21 cannot be had there.
inline std::unique_ptr<orvane::test::FakeFtpServer> ServerOnPort21(std::string& address,
                                                                   std::string& failure) {
    const unsigned draw = std::random_device{}();
    address =
        "127.21." + std::to_string(draw % 250 + 1) + "." + std::to_string(draw / 250 % 250 + 2);
    try {
        return std::make_unique<orvane::test::FakeFtpServer>(address, 21);
    } catch (const std::exception& e) {
        failure = "port 21 of " + address + " cannot be had: " + e.what();
        return nullptr;
    }
}

// A data connection carrying `data` on RETR or NLST.
inline orvane::test::FakeFtpServer::Response Sending(const std::string& data) {
    orvane::test::FakeFtpServer::Response response;
    response.reply = "150 Opening BINARY mode data connection.\r\n";
    response.transfer = orvane::test::FakeFtpServer::Transfer{};
    response.transfer->data = data;
    response.finalReply = "226 Transfer complete.\r\n";
    return response;
}

}  // namespace orvane::app::test
