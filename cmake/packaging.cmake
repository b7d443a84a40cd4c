# Everything installed besides the program, and the Debian package that
# cpack -G DEB builds in the build folder. Included from the top level.

set(SCANNER_PACKAGE halcyonix-scanner)
set(SCANNER_DATA ${PROJECT_SOURCE_DIR}/data)

# A freedesktop system's files: launcher, icon, metainfo, manual page, the
# Debian documents and firewall definitions. A macOS bundle carries its own.
if(NOT APPLE AND NOT WIN32)
  # The desktop's view of the program: launcher, icon and metainfo, one ID.
  install(FILES ${SCANNER_DATA}/${SCANNER_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${SCANNER_DATA}/${SCANNER_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${SCANNER_DATA}/${SCANNER_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The changelog is the package's own (Debian format); the package is native,
  # so its version is the project's.
  file(STRINGS ${SCANNER_DATA}/changelog changelog_head LIMIT_COUNT 1)
  string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
  if(NOT changelog_head MATCHES "^${SCANNER_PACKAGE} \\(${version_pattern}\\) ")
    message(FATAL_ERROR "data/changelog must begin with the entry for ${PROJECT_VERSION}")
  endif()

  # The manual page and the changelog go in compressed, as Debian wants them:
  # gzip -9n, with no name or time stamp, so that builds are reproducible.
  find_program(SCANNER_GZIP gzip REQUIRED)
  set(compressed ${PROJECT_BINARY_DIR}/compressed)
  set(compressed_files)
  foreach(name ${SCANNER_PACKAGE}.1 changelog)
    add_custom_command(
      OUTPUT ${compressed}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed}
      COMMAND ${CMAKE_COMMAND} -E copy ${SCANNER_DATA}/${name} ${compressed}/${name}
      COMMAND ${SCANNER_GZIP} -9nf ${compressed}/${name}
      DEPENDS ${SCANNER_DATA}/${name}
      VERBATIM)
    list(APPEND compressed_files ${compressed}/${name}.gz)
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${compressed_files})

  install(FILES ${compressed}/${SCANNER_PACKAGE}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(SCANNER_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${SCANNER_PACKAGE})
  install(FILES ${compressed}/changelog.gz ${SCANNER_DATA}/copyright DESTINATION ${SCANNER_DOCDIR})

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
    set(SCANNER_UFW_PROFILE ${ufw_dir}/${SCANNER_PACKAGE})
    if(ufw_dir MATCHES "^/etc/")
      list(APPEND SCANNER_CONFFILES ${SCANNER_UFW_PROFILE})
    endif()
  endif()

  # The packages' program stripped as Debian strips it, after cpack's strip.
  set(CPACK_SCANNER_STRIP ${CMAKE_STRIP})
endif()

# The staged files' last touches before cpack packs them: their folders'
# modes, their times, the strip.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_modes.cmake
    ${PROJECT_SOURCE_DIR}/cmake/package_staging.cmake)

# The package. Its library dependencies are computed from the binary; the
# URL opener is named here.
set(CPACK_PACKAGE_NAME ${SCANNER_PACKAGE})
set(CPACK_PACKAGE_VENDOR "${SCANNER_PUBLISHER}")
set(CPACK_PACKAGE_CONTACT "The Halcyonix developers <scanner@halcyonix.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Find a Halcyonix instance on the local network")
# One line of the control file per line here, each under 80 columns there.
string(JOIN "\n" SCANNER_DESCRIPTION_INTRO
  "Halcyonix Scanner waits for the first Halcyonix instance that announces"
  "itself on the local network with a sync broadcast on UDP port 38733. It"
  "names the instance and its address in a small dialog and, on the user's"
  "word, opens the instance's web page in the default browser.")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "${SCANNER_DESCRIPTION_INTRO}"
  ""
  "The package includes a firewalld service and a ufw application profile for"
  "the port; neither opens it by itself.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
# Modes as Debian expects them, whatever the umask of the build (with
# cmake/package_modes.cmake).
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Files under /etc are the administrator's: dpkg keeps their changes.
if(SCANNER_CONFFILES)
  list(JOIN SCANNER_CONFFILES "\n" conffiles)
  file(WRITE ${PROJECT_BINARY_DIR}/debian/conffiles "${conffiles}\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/conffiles)
endif()
if(NOT APPLE AND NOT WIN32)
  include(${PROJECT_SOURCE_DIR}/cmake/rpm_package.cmake)
  include(${PROJECT_SOURCE_DIR}/cmake/icons.cmake)
endif()
if(WIN32)
  include(${PROJECT_SOURCE_DIR}/cmake/windows_installer.cmake)
  # The installer keeps no file's time: the files it writes get the time of
  # the installation, and the installer does not depend on when it was made.
  # First, so that it holds for every File command of the script.
  set(CPACK_NSIS_DEFINES "SetDateSave off\n${CPACK_NSIS_DEFINES}")
endif()
include(CPack)
