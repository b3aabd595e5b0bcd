# Additions for the Windows cross build (included by the top-level CMakeLists.txt when
# cross-compiling for Windows; see cmake/toolchain-mingw64.cmake).

# Asio is header-only and Debian ships it for the host only. Point the cross compiler at the
# Asio headers alone, through a folder of links, so that nothing else from the host's
# /usr/include can leak into a Windows object.
set(ORVANE_ASIO_HEADERS /usr/include CACHE PATH "Folder holding asio.hpp and asio/")
set(_orvane_asio_dir ${CMAKE_BINARY_DIR}/asio-include)
file(MAKE_DIRECTORY ${_orvane_asio_dir})
foreach(_entry asio asio.hpp)
    if(NOT EXISTS ${ORVANE_ASIO_HEADERS}/${_entry})
        message(FATAL_ERROR "Asio headers not found: ${ORVANE_ASIO_HEADERS}/${_entry} (libasio-dev)")
    endif()
    file(CREATE_LINK ${ORVANE_ASIO_HEADERS}/${_entry} ${_orvane_asio_dir}/${_entry} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${_orvane_asio_dir})

# Test executables run under Wine, in a prefix of this build tree (cmake/wine-run.sh makes it
# on first use; `./dev test` gives every run a fresh one).
set(ORVANE_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "Wine prefix the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh ${ORVANE_WINE_PREFIX})

# Absolute host paths handed to a test (data folders, scratch folders) must carry Wine's
# drive letter for the host's root, or Windows reads them relative to the current drive.
set(ORVANE_HOST_PATH_PREFIX "Z:")
