# The macOS application bundle, "Halcyonix Scanner.app": an agent with no
# Dock icon, whose Info.plist tells the user why it asks for the local network,
# and whose icon is drawn at build time from the project's SVG.
#
# On Apple the executable target itself becomes the bundle, sealed with a
# code signature as its last build step (ad hoc, or with the identity in
# SCANNER_CODESIGN_IDENTITY: see docs/macos.md), and `cpack` makes a disk
# image to drag it from. Elsewhere, in a tree built with the osascript
# dialogs, the target `macos_bundle` lays out the same tree around the local
# build of that program, so that the bundle's layout can be checked anywhere.
# Included from the directory that defines the halcyonix-scanner target.

if(NOT APPLE AND NOT SCANNER_DIALOGS STREQUAL "osascript")
  return()  # a desktop of its own: no bundle
endif()

set(SCANNER_BUNDLE_NAME "${SCANNER_DISPLAY_NAME}")
set(SCANNER_BUNDLE_IDENTIFIER ${SCANNER_APP_ID})
set(SCANNER_BUNDLE_EXECUTABLE "${SCANNER_BUNDLE_NAME}")
set(SCANNER_BUNDLE_ICON ${SCANNER_APP_ID}.icns)
# The oldest macOS the bundle claims is the one the build targets
# (CMAKE_OSX_DEPLOYMENT_TARGET, set before project()), so the two agree.
if("${CMAKE_OSX_DEPLOYMENT_TARGET}" STREQUAL "")
  message(FATAL_ERROR "CMAKE_OSX_DEPLOYMENT_TARGET is empty: the bundle's "
                      "LSMinimumSystemVersion is taken from it (e.g. 11.0)")
endif()
set(SCANNER_BUNDLE_MINIMUM_SYSTEM "${CMAKE_OSX_DEPLOYMENT_TARGET}")
set(SCANNER_CODESIGN_IDENTITY "-" CACHE STRING
    "The identity the macOS bundle is signed with: - (ad hoc) or a Developer ID")
message(STATUS "macOS bundle: deployment target ${CMAKE_OSX_DEPLOYMENT_TARGET}, "
               "architectures ${CMAKE_OSX_ARCHITECTURES}, signing identity ${SCANNER_CODESIGN_IDENTITY}")

set(SCANNER_BUNDLE_PLIST "${CMAKE_CURRENT_BINARY_DIR}/Info.plist")
configure_file("${PROJECT_SOURCE_DIR}/data/macos/Info.plist.in" "${SCANNER_BUNDLE_PLIST}" @ONLY)

# The icon: the SVG drawn at each size the icon format holds, then packed.
set(icon_svg "${PROJECT_SOURCE_DIR}/data/org.halcyonix.Scanner.svg")
set(icon_icns "${CMAKE_CURRENT_BINARY_DIR}/${SCANNER_BUNDLE_ICON}")
set(icon_work "${CMAKE_CURRENT_BINARY_DIR}/icon.iconset")
find_program(SCANNER_RSVG_CONVERT rsvg-convert)
if(APPLE)
  find_program(SCANNER_ICONUTIL iconutil)
  set(icon_packer "${SCANNER_ICONUTIL}")
else()
  find_program(SCANNER_PNG2ICNS png2icns)
  set(icon_packer "${SCANNER_PNG2ICNS}")
endif()

if(SCANNER_RSVG_CONVERT AND icon_packer)
  set(draw_commands)
  set(drawn)
  if(APPLE)
    # iconutil reads a folder of icon_<points>x<points>[@2x].png.
    foreach(points 16 32 128 256 512)
      math(EXPR pixels2x "${points} * 2")
      list(APPEND draw_commands
        COMMAND "${SCANNER_RSVG_CONVERT}" -w ${points} -h ${points} -o
                "${icon_work}/icon_${points}x${points}.png" "${icon_svg}"
        COMMAND "${SCANNER_RSVG_CONVERT}" -w ${pixels2x} -h ${pixels2x} -o
                "${icon_work}/icon_${points}x${points}@2x.png" "${icon_svg}")
    endforeach()
    set(pack_command COMMAND "${SCANNER_ICONUTIL}" -c icns -o "${icon_icns}" "${icon_work}")
  else()
    # png2icns picks each element's type from the picture's size.
    foreach(pixels 16 32 48 128 256 512 1024)
      list(APPEND draw_commands
        COMMAND "${SCANNER_RSVG_CONVERT}" -w ${pixels} -h ${pixels} -o
                "${icon_work}/icon_${pixels}.png" "${icon_svg}")
      list(APPEND drawn "${icon_work}/icon_${pixels}.png")
    endforeach()
    set(pack_command COMMAND "${SCANNER_PNG2ICNS}" "${icon_icns}" ${drawn})
  endif()
  add_custom_command(OUTPUT "${icon_icns}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${icon_work}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${icon_work}"
    ${draw_commands}
    ${pack_command}
    DEPENDS "${icon_svg}"
    COMMENT "Drawing the bundle's icon ${SCANNER_BUNDLE_ICON}"
    VERBATIM)
  set(SCANNER_BUNDLE_HAS_ICON TRUE)
else()
  set(SCANNER_BUNDLE_HAS_ICON FALSE)
  message(WARNING "rsvg-convert and ${icon_packer} are needed for the macOS bundle's icon "
                  "(Debian: librsvg2-bin icnsutils; macOS: librsvg from Homebrew)")
endif()

if(APPLE)
  set_target_properties(halcyonix-scanner PROPERTIES
    MACOSX_BUNDLE TRUE
    OUTPUT_NAME "${SCANNER_BUNDLE_EXECUTABLE}"
    MACOSX_BUNDLE_INFO_PLIST "${SCANNER_BUNDLE_PLIST}")
  if(SCANNER_BUNDLE_HAS_ICON)
    target_sources(halcyonix-scanner PRIVATE "${icon_icns}")
    set_source_files_properties("${icon_icns}" PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
  endif()
  # Sealed once everything is in place, Resources included: the last step.
  find_program(SCANNER_CODESIGN codesign REQUIRED)
  add_custom_command(TARGET halcyonix-scanner POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DSCANNER_CODESIGN=${SCANNER_CODESIGN}"
            "-DSCANNER_IDENTITY=${SCANNER_CODESIGN_IDENTITY}"
            "-DSCANNER_BUNDLE=$<TARGET_BUNDLE_DIR:halcyonix-scanner>"
            -P "${PROJECT_SOURCE_DIR}/cmake/macos_sign.cmake"
    COMMENT "Signing ${SCANNER_BUNDLE_NAME}.app (identity ${SCANNER_CODESIGN_IDENTITY})"
    VERBATIM)
  # Installing must not rewrite the signed executable (install_name_tool
  # would break its seal).
  set_target_properties(halcyonix-scanner PROPERTIES BUILD_WITH_INSTALL_RPATH TRUE)
  # For the CPack section of the top-level directory: a disk image holding the
  # bundle and a link to /Applications.
  set(CPACK_GENERATOR DragNDrop PARENT_SCOPE)
  set(CPACK_DMG_VOLUME_NAME "${SCANNER_BUNDLE_NAME}" PARENT_SCOPE)
elseif(SCANNER_DIALOGS STREQUAL "osascript" AND SCANNER_BUNDLE_HAS_ICON)
  set(bundle "${CMAKE_BINARY_DIR}/${SCANNER_BUNDLE_NAME}.app")
  add_custom_target(macos_bundle
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${bundle}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${bundle}/Contents/MacOS"
            "${bundle}/Contents/Resources"
    COMMAND "${CMAKE_COMMAND}" -E copy "${SCANNER_BUNDLE_PLIST}" "${bundle}/Contents/Info.plist"
    COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:halcyonix-scanner>"
            "${bundle}/Contents/MacOS/${SCANNER_BUNDLE_EXECUTABLE}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${icon_icns}"
            "${bundle}/Contents/Resources/${SCANNER_BUNDLE_ICON}"
    DEPENDS "${icon_icns}" "${SCANNER_BUNDLE_PLIST}"
    COMMENT "Laying out ${SCANNER_BUNDLE_NAME}.app"
    VERBATIM)
  add_dependencies(macos_bundle halcyonix-scanner)
  set_target_properties(macos_bundle PROPERTIES SCANNER_BUNDLE_DIR "${bundle}")
endif()
