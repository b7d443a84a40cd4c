# Makes an executable target a Windows desktop program: the GUI subsystem (no
# console window), and resources with its manifest, version and icon. The
# icon is drawn at build time from the project's SVG (rsvg-convert, icotool).

find_program(SCANNER_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(SCANNER_ICOTOOL icotool REQUIRED)

function(scanner_windows_program target)
  set(svg ${PROJECT_SOURCE_DIR}/data/org.halcyonix.Scanner.svg)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/windows)
  # The sizes the shell asks for at 100 % to 200 %; 256 is stored as PNG.
  set(pngs)
  foreach(size 16 20 24 32 40 48 64 256)
    set(png ${out}/icon-${size}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
      COMMAND ${SCANNER_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg}
      DEPENDS ${svg} VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  set(icon ${out}/${target}.ico)
  list(POP_BACK pngs large)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${SCANNER_ICOTOOL} --create --output ${icon} ${pngs} --raw=${large}
    DEPENDS ${pngs} ${large} VERBATIM)

  set(SCANNER_VERSION_COMMAS
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(SCANNER_VERSION_QUAD
      "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(SCANNER_ICON ${icon})
  set(SCANNER_MANIFEST ${out}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/halcyonix-scanner.manifest
                 ${SCANNER_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/halcyonix-scanner.rc.in
                 ${out}/${target}.rc @ONLY)
  set_source_files_properties(${out}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${icon};${SCANNER_MANIFEST}")
  target_sources(${target} PRIVATE ${out}/${target}.rc)
  set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  install(TARGETS ${target} RUNTIME DESTINATION .)
endfunction()
