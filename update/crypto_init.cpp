#include "update/crypto_init.h"

#include <gcrypt.h>

#include <mutex>
#include <stdexcept>

namespace orvane::update {

void InitCrypto() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gcry_check_version(GCRYPT_VERSION)) {
            throw std::runtime_error("libgcrypt is older than the one the program was built with");
        }
        // Only public data is hashed and checked here, and secret keys live only inside the
        // publisher's short run: no secure memory pool is needed.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

}  // namespace orvane::update
