# The distribution folder (build/dist) and the two other ways to install it:
#   cmake --install build [--prefix DIR]   the distribution files into DIR (default /opt/Notavo)
#   cd build && cpack -G DEB                a .deb that installs them to /opt/Notavo, with a
#                                           menu entry in /usr/share/applications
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

# The menu entry of the package. It names the package's folder, so it is its own component,
# which only the package installs (cmake --install leaves the system's menus alone).
set(NOTAVO_PACKAGE_DIR /opt/Notavo)
configure_file(resources/Notavo.desktop.in ${CMAKE_BINARY_DIR}/package/Notavo.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/Notavo.desktop DESTINATION /usr/share/applications
        COMPONENT menu EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME notavo)
set(CPACK_PACKAGE_VENDOR "Notavo")
if(NOT DEFINED NOTAVO_AUTHOR_MAIL)
    set(NOTAVO_AUTHOR_MAIL "author@notavo.example")
endif()
set(CPACK_PACKAGE_CONTACT "Notavo <${NOTAVO_AUTHOR_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop notes with reminders and a LAN messenger")
set(CPACK_PACKAGE_DESCRIPTION
    "Notavo keeps short notes, to-do lists and reminders in tabbed text pages, shows the \
first page on the desktop, and talks to colleagues on the local network.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${NOTAVO_PACKAGE_DIR})
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Notavo;ALL;/;${CMAKE_BINARY_DIR};Notavo;menu;/")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# The Debian 12 packages of what the programs link and load (Qt 6.4, xcb, ALSA).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), \
libqt6network6 (>= 6.4), libqt6dbus6 (>= 6.4), qt6-qpa-plugins (>= 6.4), libxcb1, \
libxcb-keysyms1, libasound2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-zenhei")
include(CPack)
