# libgcrypt (SHA-256 and Ed25519) as the imported target Orvane::Gcrypt: Debian's
# libgcrypt20-dev natively, libgcrypt-mingw-w64-dev (static, with libgpg-error) for Windows.
if(WIN32 AND CMAKE_CROSSCOMPILING)
    find_library(ORVANE_GCRYPT_LIB NAMES libgcrypt.a gcrypt REQUIRED)
    find_library(ORVANE_GPG_ERROR_LIB NAMES libgpg-error.a gpg-error REQUIRED)
    find_path(ORVANE_GCRYPT_INCLUDE gcrypt.h REQUIRED)
    add_library(Orvane::Gcrypt INTERFACE IMPORTED)
    target_include_directories(Orvane::Gcrypt INTERFACE ${ORVANE_GCRYPT_INCLUDE})
    target_link_libraries(Orvane::Gcrypt INTERFACE ${ORVANE_GCRYPT_LIB} ${ORVANE_GPG_ERROR_LIB} ws2_32)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(ORVANE_GCRYPT REQUIRED IMPORTED_TARGET libgcrypt)
    add_library(Orvane::Gcrypt ALIAS PkgConfig::ORVANE_GCRYPT)
endif()
