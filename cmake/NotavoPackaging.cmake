# The distribution folder (build/dist) and the two other ways to install it:
#   cmake --install build [--prefix DIR]   the distribution files into DIR (default /opt/Notavo)
#   cd build && cpack -G DEB                a .deb that installs them to /opt/Notavo, with what a
#                                           Debian system expects around them (below)
# Everything a program loads at run time lies beside it: libdeskhook.so is found through
# RPATH $ORIGIN (the same in build/dist and installed, so Setup's copies find it too) and
# the program's own folder; Qt comes from the system's packages.

set(NOTAVO_PROGRAMS Notavo Setup notavo-calc notavo-rendezvous)
set(_installed_programs "")
foreach(program IN LISTS NOTAVO_PROGRAMS)
    if(TARGET ${program})
        list(APPEND _installed_programs ${program})
        set_target_properties(${program} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
    endif()
endforeach()
if(TARGET deskhook)
    set_target_properties(deskhook PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "$ORIGIN")
endif()

# The files beside the programs: the installer's readme, the game link it puts on the desktop
# (its address is the one the notes program's 轻松一下 command opens) and the programs' icon,
# which the shortcuts show.
if(NOT DEFINED NOTAVO_GAME_URL)
    set(NOTAVO_GAME_URL "https://notavo.example/")
endif()
set(NOTAVO_GAME_LINK "打开就能玩的热门游戏.url")
configure_file(resources/Reame.TXT ${NOTAVO_DIST_DIR}/Reame.TXT COPYONLY)
configure_file(resources/${NOTAVO_GAME_LINK}.in ${NOTAVO_DIST_DIR}/${NOTAVO_GAME_LINK} @ONLY)
configure_file(resources/icons/notavo.png ${NOTAVO_DIST_DIR}/Notavo.png COPYONLY)
set(NOTAVO_DIST_FILES ${NOTAVO_DIST_DIR}/Readme.txt ${NOTAVO_DIST_DIR}/Reame.TXT
                      ${NOTAVO_DIST_DIR}/${NOTAVO_GAME_LINK} ${NOTAVO_DIST_DIR}/Notavo.png)

# The install tree is the distribution folder itself.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX /opt/Notavo CACHE PATH "Where cmake --install puts Notavo" FORCE)
endif()
install(TARGETS ${_installed_programs} RUNTIME DESTINATION .)
if(TARGET deskhook)
    install(TARGETS deskhook LIBRARY DESTINATION .)
endif()
install(FILES ${NOTAVO_DIST_FILES} DESTINATION .)

# ---- What only the package installs (component "package", which cmake --install leaves
#      out): they name the package's folder or belong to the system's own folders.
set(NOTAVO_PACKAGE_DIR /opt/Notavo)
set(NOTAVO_APPSTREAM_ID example.notavo.Notavo)
set(_pkg ${CMAKE_BINARY_DIR}/package)
if(NOT DEFINED NOTAVO_AUTHOR_MAIL)
    set(NOTAVO_AUTHOR_MAIL "author@notavo.example")
endif()
# Gzipped the way Debian wants manual pages and changelogs: best compression, no time stamp.
function(_notavo_gzip input output)
    get_filename_component(dir ${output} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    execute_process(COMMAND gzip -9nc INPUT_FILE ${input} OUTPUT_FILE ${output}
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip ${input} failed")
    endif()
endfunction()

# The mark that tells the programs in the folder that the package owns it (notes go to the
# user's data folder, Setup does not install over it); Setup never copies it elsewhere.
configure_file(packaging/Notavo.package.in ${_pkg}/Notavo.package @ONLY)
install(FILES ${_pkg}/Notavo.package DESTINATION ${NOTAVO_PACKAGE_DIR} COMPONENT package
        EXCLUDE_FROM_ALL)

configure_file(resources/Notavo.desktop.in ${_pkg}/Notavo.desktop @ONLY)
install(FILES ${_pkg}/Notavo.desktop DESTINATION /usr/share/applications COMPONENT package
        EXCLUDE_FROM_ALL)
install(FILES resources/icons/notavo.png DESTINATION /usr/share/icons/hicolor/64x64/apps
        COMPONENT package EXCLUDE_FROM_ALL)
configure_file(packaging/notavo.metainfo.xml.in ${_pkg}/${NOTAVO_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${_pkg}/${NOTAVO_APPSTREAM_ID}.metainfo.xml DESTINATION /usr/share/metainfo
        COMPONENT package EXCLUDE_FROM_ALL)

# The command-line programs on the PATH, each with its manual page.
foreach(program notavo-calc notavo-rendezvous)
    file(MAKE_DIRECTORY ${_pkg}/bin)
    file(CREATE_LINK ${NOTAVO_PACKAGE_DIR}/${program} ${_pkg}/bin/${program} SYMBOLIC)
    install(FILES ${_pkg}/bin/${program} DESTINATION /usr/bin COMPONENT package EXCLUDE_FROM_ALL)
    configure_file(packaging/${program}.1 ${_pkg}/man/${program}.1 @ONLY)
    _notavo_gzip(${_pkg}/man/${program}.1 ${_pkg}/man/${program}.1.gz)
    install(FILES ${_pkg}/man/${program}.1.gz DESTINATION /usr/share/man/man1 COMPONENT package
            EXCLUDE_FROM_ALL)
endforeach()

configure_file(packaging/copyright ${_pkg}/doc/copyright @ONLY)
configure_file(packaging/changelog ${_pkg}/doc/changelog @ONLY)
_notavo_gzip(${_pkg}/doc/changelog ${_pkg}/doc/changelog.gz)
install(FILES ${_pkg}/doc/copyright ${_pkg}/doc/changelog.gz DESTINATION /usr/share/doc/notavo
        COMPONENT package EXCLUDE_FROM_ALL)

# The rendezvous server as a system service, installed but not enabled; its settings are a
# configuration file the package manager keeps when the user has changed it.
install(FILES packaging/notavo-rendezvous.service DESTINATION /usr/lib/systemd/system
        COMPONENT package EXCLUDE_FROM_ALL)
install(FILES packaging/notavo-rendezvous.default DESTINATION /etc/default
        RENAME notavo-rendezvous COMPONENT package EXCLUDE_FROM_ALL)
set(_control "")
foreach(script conffiles postinst prerm postrm)
    configure_file(packaging/${script} ${_pkg}/control/${script} @ONLY)
    list(APPEND _control ${_pkg}/control/${script})
endforeach()

set(CPACK_PACKAGE_NAME notavo)
set(CPACK_PACKAGE_VENDOR "Notavo")
set(CPACK_PACKAGE_CONTACT "Notavo <${NOTAVO_AUTHOR_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop notes with reminders and a LAN messenger")
set(CPACK_PACKAGE_DESCRIPTION
    "Notavo keeps short notes, to-do lists and reminders in tabbed text pages,
shows the first page on the desktop, calculates the expression before the
caret, and talks to colleagues on the local network with a built-in
messenger that also sends files and folders. Its user interface is Chinese.
.
The package installs the programs in /opt/Notavo with a menu entry, puts
notavo-calc (the calculator on the command line) and notavo-rendezvous (the
meeting point of messengers on different networks) on the PATH, and ships a
systemd service for the latter that is not enabled.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${NOTAVO_PACKAGE_DIR})
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};Notavo;ALL;/;${CMAKE_BINARY_DIR};Notavo;package;/")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${NOTAVO_GAME_URL}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The libraries the programs link come from dpkg-shlibdeps, with the versions their symbols
# need; what they load at run time is named here: Qt's X11 platform plugin.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${NOTAVO_PACKAGE_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins (>= 6.4)")
# Qt 6 reads no XIM: Chinese is typed through an input method's Qt 6 module.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei, fcitx5-frontend-qt6 | ibus")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fcitx5-chinese-addons | ibus-libpinyin")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_control})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
