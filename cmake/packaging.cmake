# The Linux package (CPack): a .deb (under /usr) and a tarball (bin/, share/: to unpack under
# /usr/local or ~/.local) with `orvane` and `orvane-tool` in bin/, the default skin in
# share/orvane/skin/ (taken for a game directory without its own FTP/ folder), man pages, a
# desktop entry and icon, and the documents with example settings in share/doc/orvane/.
# Programs are stripped; `./dev dist` keeps their symbols beside the packages, by build ID.
include(GNUInstallDirs)

if(TARGET orvane)
    install(TARGETS orvane RUNTIME DESTINATION bin)
endif()
if(TARGET orvane-tool)
    install(TARGETS orvane-tool RUNTIME DESTINATION bin)
endif()
# The C library's start files bring a compiler note (.comment) that stripping keeps.
find_program(ORVANE_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy)
foreach(_program orvane orvane-tool)
    if(TARGET ${_program} AND ORVANE_OBJCOPY)
        install(CODE "execute_process(COMMAND \"${ORVANE_OBJCOPY}\" --remove-section=.comment
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${_program}\" COMMAND_ERROR_IS_FATAL ANY)")
    endif()
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/skin/ DESTINATION share/orvane/skin)

set(_orvane_linux ${PROJECT_SOURCE_DIR}/resources/linux)
set(_orvane_doc share/doc/orvane)
install(FILES ${PROJECT_SOURCE_DIR}/resources/examples/isp0.dat
    ${PROJECT_SOURCE_DIR}/resources/examples/FtpConfig.ini
    DESTINATION ${_orvane_doc}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/publishing.md
    ${PROJECT_SOURCE_DIR}/docs/formats.md ${_orvane_linux}/copyright
    DESTINATION ${_orvane_doc})
install(FILES ${_orvane_linux}/orvane.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/resources/builtin/icon.png
    DESTINATION share/icons/hicolor/64x64/apps RENAME orvane.png)

# Man pages and the changelog compressed as Debian wants them (gzip -9n: no name, no time).
find_program(ORVANE_GZIP gzip REQUIRED)
set(_orvane_gz_dir ${CMAKE_BINARY_DIR}/packaging)
set(_orvane_gz_files)
foreach(_pair "orvane.1;man" "orvane-tool.1;man" "changelog;doc")
    list(GET _pair 0 _name)
    set(_out ${_orvane_gz_dir}/${_name}.gz)
    add_custom_command(OUTPUT ${_out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_orvane_gz_dir}
        COMMAND ${ORVANE_GZIP} -9 -n -c ${_orvane_linux}/${_name} > ${_out}
        DEPENDS ${_orvane_linux}/${_name}
        COMMENT "Compressing ${_name}")
    list(APPEND _orvane_gz_files ${_out})
endforeach()
add_custom_target(orvane_packaging_files ALL DEPENDS ${_orvane_gz_files})
install(FILES ${_orvane_gz_dir}/orvane.1.gz ${_orvane_gz_dir}/orvane-tool.1.gz
    DESTINATION share/man/man1)
install(FILES ${_orvane_gz_dir}/changelog.gz DESTINATION ${_orvane_doc})

set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR "Orvane")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "patcher and launcher of the online game Orvane")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orvane patcher team <patcher@orvane.com>")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A network client for a game, with no game in it: Debian's "games" section is for games.
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary in front of it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The patcher lives beside an Orvane game: it brings the installed game files up
to the versions the game's update servers publish, over FTP or HTTP, shows the
game's news and the progress in a skinned window (or runs headless for
scripts), and then starts the game's launcher. Its texts are in Traditional
Chinese, Simplified Chinese or English, after the player's locale.
.
orvane-tool is the operators' side: it publishes a game build for the update
servers, signs the update list and inspects the files the patcher uses.")
# The Qt and library dependencies as the built programs need them, then what no library
# names: Qt's X11 platform plugin, the faces the window draws Chinese and Latin text with.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-noto-cjk, fonts-dejavu-core")
# Qt's own buttons (Yes/No) in Chinese; the window works without them, in English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_FILE_NAME orvane-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
include(CPack)
