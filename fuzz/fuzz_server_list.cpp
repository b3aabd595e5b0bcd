// The server list isp0.dat and the remembered choice isp1.dat on arbitrary contents (split at
// the first 0xFF byte), loaded as the server dialog loads them: the selection is an entry or
// none, every line of the file is kept, and the last entry is the any-server one.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/server_dialog_model.h"

namespace {

void Write(const std::string& path, std::string_view bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

const std::string& Dir() {
    static const std::string dir = [] {
        char name[] = "/tmp/fuzz_server_list.XXXXXX";
        if (!mkdtemp(name))
            std::abort();
        return std::string(name) + "/";
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvane::ui;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\xFF');
    Write(Dir() + "isp0.dat", input.substr(0, split));
    Write(Dir() + "isp1.dat",
          split == std::string_view::npos ? std::string_view() : input.substr(split + 1));
    for (char lang : {'n', 't', 's'}) {
        ServerDialogModel model;
        model.Load(Dir(), lang);
        if (!model.ServersLoaded())
            continue;
        const int selected = model.SelectedIndex();
        if (selected != kNoSelection && (selected < 0 || selected >= model.EntryCount()))
            std::abort();
        if (model.EntryCount() != static_cast<int>(model.Lines().size()) &&
            !(model.Lines().empty() && model.EntryCount() == 1)) {
            std::abort();  // one entry a line but the last, then the any-server entry
        }
        if (selected != kNoSelection && !model.AnyServerSelected() && !model.SelectedLine())
            std::abort();
    }
    (void)ParseStoredPosition(input);
    return 0;
}
