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
include(CPack)
