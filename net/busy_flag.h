#pragma once

namespace orvane::net {

// Marks an operation of a client as running for as long as it lives, so that a second one,
// started from an event handler or a pumped message, can be refused.
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~BusyFlag() { m_flag = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& m_flag;
};

}  // namespace orvane::net
