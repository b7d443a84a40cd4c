# Release builds that anyone can repeat bit for bit (SCANNER_REPRODUCIBLE,
# which scripts/release.sh turns on): no build folder's path in the program,
# and no link time in a Windows executable. The date the compiler and the
# packagers use comes from SOURCE_DATE_EPOCH, which the release script takes
# from the last commit. Included from the top-level CMakeLists.txt.

option(SCANNER_REPRODUCIBLE "Build without paths or time stamps of this machine" OFF)
if(NOT SCANNER_REPRODUCIBLE)
  return()
endif()

# Paths in debug information, __FILE__ and assertions: relative to the
# source tree, and the build tree (which may lie inside it) named build/.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}/="
                    "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=build/")
if(WIN32)
  # The PE header's link time.
  add_link_options(-Wl,--no-insert-timestamp)
endif()
