# GoogleTest for the Windows cross build: Debian ships it as sources (googletest package),
# compiled here with the same toolchain. Provides the same GTest:: targets as find_package.
set(ORVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${ORVANE_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${ORVANE_GOOGLETEST_SOURCE} (googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# Win32 threads inside GoogleTest, whatever threads the compiler offers.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
add_subdirectory(${ORVANE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
