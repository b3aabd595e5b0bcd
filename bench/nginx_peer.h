#pragma once

// The nginx of tests/support/nginx_start.sh for a benchmark program: started in a folder of
// its own below the temporary folder, stopped and removed again.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace orvane::bench {

class NginxPeer {
public:
    // Starts nginx serving www/ of a new folder named after `name`, with a big.bin of
    // `bigMiB` MiB; false when it did not start.
    bool Start(const std::string& name, std::uint64_t bigMiB) {
        m_dir = std::filesystem::temp_directory_path() /
                ("orvane-bench-" + name + "-" + std::to_string(::getpid()));
        const std::string start = "bash '" + Script("nginx_start.sh") + "' '" + m_dir.string() +
                                  "' " + std::to_string(bigMiB) + " >/dev/null";
        if (std::system(start.c_str()) != 0) {
            return false;
        }
        std::ifstream port(m_dir / "port");
        return static_cast<bool>(port >> m_port);
    }

    void Stop() {
        const std::string stop = "bash '" + Script("nginx_stop.sh") + "' '" + m_dir.string() + "'";
        std::system(stop.c_str());
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    const std::filesystem::path& Dir() const { return m_dir; }
    const std::string& Port() const { return m_port; }

private:
    static std::string Script(const char* name) {
        return (std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/support" /
                name)
            .string();
    }

    std::filesystem::path m_dir;
    std::string m_port;
};

}  // namespace orvane::bench
