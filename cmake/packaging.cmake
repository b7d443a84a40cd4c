# Everything installed besides the program, and the Debian package that
# cpack -G DEB builds in the build folder. Included from the top level.

set(SCANNER_PACKAGE halcyonix-scanner)
set(SCANNER_DATA ${PROJECT_SOURCE_DIR}/data)

# The desktop's view of the program: launcher, icon and metainfo, one ID.
set(SCANNER_APP_ID org.halcyonix.Scanner)
install(FILES ${SCANNER_DATA}/${SCANNER_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SCANNER_DATA}/${SCANNER_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${SCANNER_DATA}/${SCANNER_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Firewall definitions for the sync port. Neither opens it: the user does,
# with the one command that the README and the manual page give. firewalld
# reads services from <prefix>/lib/firewalld/services (never a multiarch
# library folder); ufw reads profiles from /etc, which GNUInstallDirs gives
# for the /usr prefix.
set(SCANNER_CONFFILES)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  install(FILES ${SCANNER_DATA}/firewall/${SCANNER_PACKAGE}.xml
          DESTINATION lib/firewalld/services)
  set(ufw_dir ${CMAKE_INSTALL_FULL_SYSCONFDIR}/ufw/applications.d)
  install(FILES ${SCANNER_DATA}/firewall/${SCANNER_PACKAGE}.ufw
          DESTINATION ${ufw_dir} RENAME ${SCANNER_PACKAGE})
  if(ufw_dir MATCHES "^/etc/")
    list(APPEND SCANNER_CONFFILES ${ufw_dir}/${SCANNER_PACKAGE})
  endif()
endif()

# The package. Its library dependencies are computed from the binary; the
# URL opener is named here.
set(CPACK_PACKAGE_NAME ${SCANNER_PACKAGE})
set(CPACK_PACKAGE_VENDOR "The Halcyonix developers")
set(CPACK_PACKAGE_CONTACT "The Halcyonix developers <scanner@halcyonix.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Find a Halcyonix instance on the local network")
set(CPACK_PACKAGE_DESCRIPTION "Halcyonix Scanner waits for the first Halcyonix instance that \
announces itself on the local network, names it and its address, and on the user's word \
opens the instance's web page in the default browser.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
# Files under /etc are the administrator's: dpkg keeps their changes.
if(SCANNER_CONFFILES)
  list(JOIN SCANNER_CONFFILES "\n" conffiles)
  file(WRITE ${PROJECT_BINARY_DIR}/debian/conffiles "${conffiles}\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/conffiles)
endif()
include(CPack)
