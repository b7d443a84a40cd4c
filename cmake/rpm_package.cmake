# The RPM package that cpack -G RPM builds in the build folder: the Debian
# package's files, with the dependencies under the names Fedora gives them,
# the changelog converted from the Debian one, and the settings that make
# rpmbuild's output depend on nothing but the files and SOURCE_DATE_EPOCH.
# Included from cmake/packaging.cmake on freedesktop systems.

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
# Installed where it was built for: /usr, like the Debian package.
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Internet")
set(CPACK_RPM_PACKAGE_REQUIRES "gtk3, xdg-utils")
string(JOIN "\n" CPACK_RPM_PACKAGE_DESCRIPTION
  "${SCANNER_DESCRIPTION_INTRO}"
  ""
  "The package includes a firewalld service for the port; it does not open"
  "the port by itself.")
# The files go in as they were staged, stripped as in the Debian package:
# none of rpmbuild's own post-processing (its strip, its compression).
set(CPACK_RPM_SPEC_INSTALL_POST /bin/true)
# Folders that the system or other packages own (filesystem, hicolor-icon-theme,
# firewalld) stay out of the package's file list.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/applications /usr/share/icons /usr/share/icons/hicolor
    /usr/share/icons/hicolor/scalable /usr/share/icons/hicolor/scalable/apps
    /usr/share/man /usr/share/man/man1 /usr/share/metainfo
    /usr/lib/firewalld /usr/lib/firewalld/services)
set(CPACK_RPM_USER_FILELIST
    "%license ${CMAKE_INSTALL_PREFIX}/${SCANNER_DOCDIR}/copyright")
# The ufw profile stays out: Fedora's firewall is firewalld.
if(SCANNER_UFW_PROFILE)
  get_filename_component(ufw_parent ${ufw_dir} DIRECTORY)
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION ${ufw_parent} ${ufw_dir})
  list(APPEND CPACK_RPM_USER_FILELIST "%exclude ${SCANNER_UFW_PROFILE}")
endif()
# The packager, as the Debian package names its maintainer. Build host and
# build time from nowhere but SOURCE_DATE_EPOCH, file times no later than it,
# and no build-ID links beside the program.
string(JOIN "\n" CPACK_RPM_SPEC_MORE_DEFINE
  "%define packager ${CPACK_PACKAGE_CONTACT}"
  "%define _buildhost reproducible"
  "%define source_date_epoch_from_changelog 0"
  "%define use_source_date_epoch_as_buildtime 1"
  "%define clamp_mtime_to_source_date_epoch 1"
  "%define _build_id_links none")

# The changelog, each Debian entry
#   halcyonix-scanner (VERSION) DIST; urgency=U
#     * TEXT
#       MORE TEXT
#    -- NAME <MAIL>  DAY, DD MON YYYY HH:MM:SS ZONE
# becoming an RPM one
#   * DAY MON DD YYYY NAME <MAIL> - VERSION-RELEASE
#   - TEXT
#     MORE TEXT
file(READ ${SCANNER_DATA}/changelog debian_changelog)
string(REPLACE ";" "<semicolon>" debian_changelog "${debian_changelog}")
string(REPLACE "\n" ";" debian_lines "${debian_changelog}")
set(rpm_changelog "")
set(entry_version "")
set(entry_body "")
foreach(line IN LISTS debian_lines)
  if(line MATCHES "^${SCANNER_PACKAGE} \\(([^)]+)\\)")
    set(entry_version ${CMAKE_MATCH_1})
    set(entry_body "")
  elseif(line MATCHES "^  \\* (.*)$")
    string(APPEND entry_body "- ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^    (.*)$")
    string(APPEND entry_body "  ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^ -- (.+)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
    if(entry_version STREQUAL "")
      message(FATAL_ERROR "data/changelog: a sign-off without an entry")
    endif()
    string(APPEND rpm_changelog
      "* ${CMAKE_MATCH_2} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5} ${CMAKE_MATCH_1}"
      " - ${entry_version}-${CPACK_RPM_PACKAGE_RELEASE}\n${entry_body}\n")
    set(entry_version "")
  endif()
endforeach()
string(REPLACE "<semicolon>" ";" rpm_changelog "${rpm_changelog}")
string(STRIP "${rpm_changelog}" rpm_changelog)
file(WRITE ${PROJECT_BINARY_DIR}/rpm/changelog "${rpm_changelog}\n")
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm/changelog)
