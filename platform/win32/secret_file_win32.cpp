/*
 * Creates a new file that carries its access list from the moment it exists, writes the bytes, and
 * deletes the file again if a later step fails.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include "platform/secret_file.h"

namespace orvane::platform {

bool WriteOwnerOnlyFile(const std::string& nativePath, std::string_view bytes) {
    // A protected DACL (no inherited entries) with one entry: full access for the owner.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;FA;;;OW)", SDDL_REVISION_1,
                                                                &descriptor, nullptr)) {
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // CREATE_NEW fails when the name is taken, so an existing file is neither overwritten nor
    // reaches the delete below.
    const HANDLE file = ::CreateFileA(nativePath.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ::LocalFree(descriptor);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok =
        bytes.size() <= MAXDWORD &&
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    // Each call stands left of && so that it runs even after a failed write. The handle must be
    // closed before DeleteFileA, because share mode 0 blocks deletion.
    ok = ::FlushFileBuffers(file) && ok;
    ok = ::CloseHandle(file) && ok;
    if (!ok)
        ::DeleteFileA(nativePath.c_str());
    return ok;
}

}  // namespace orvane::platform
