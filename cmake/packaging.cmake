# The Linux package (CPack): a .deb (under /usr) and a tarball (bin/, share/: to unpack under
# /usr/local or ~/.local) with `orvane` and `orvane-tool` in bin/, the
# default skin in share/orvane/skin/ and example settings in share/doc/orvane/examples/. The
# game directory is the one `--dir` names (a game ships its own skin folder FTP/ there).
if(TARGET orvane)
    install(TARGETS orvane RUNTIME DESTINATION bin)
endif()
if(TARGET orvane-tool)
    install(TARGETS orvane-tool RUNTIME DESTINATION bin)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/skin/ DESTINATION share/orvane/skin)
install(FILES ${PROJECT_SOURCE_DIR}/resources/examples/isp0.dat
    ${PROJECT_SOURCE_DIR}/resources/examples/FtpConfig.ini
    DESTINATION share/doc/orvane/examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION share/doc/orvane)

set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR "Orvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Patcher and launcher of the online game Orvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orvane patcher team <patcher@orvane.com>")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The Qt and library dependencies as the built programs need them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_FILE_NAME orvane-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
