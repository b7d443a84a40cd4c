# The icon in the sizes a desktop draws it: the scalable drawing, versions
# drawn for 16 and 24 pixels (where the scalable one's arcs run together),
# and a symbolic one. The small sizes are PNGs made from the drawings beside
# them (rsvg-convert SIZE/org.halcyonix.Scanner.svg -o SIZE/org.halcyonix.Scanner.png):
# GTK takes no SVG from a fixed-size folder. Included by packaging.cmake
# before CPack.
set(icon_sources ${PROJECT_SOURCE_DIR}/data/icons)
set(hicolor ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size 16x16 24x24)
  install(FILES ${icon_sources}/${size}/${SCANNER_APP_ID}.png DESTINATION ${hicolor}/${size}/apps)
endforeach()
install(FILES ${icon_sources}/symbolic/${SCANNER_APP_ID}-symbolic.svg
        DESTINATION ${hicolor}/symbolic/apps)
# Their folders are the icon theme's (hicolor-icon-theme), not the RPM's.
foreach(folder 16x16 16x16/apps 24x24 24x24/apps symbolic symbolic/apps)
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
       ${CMAKE_INSTALL_PREFIX}/${hicolor}/${folder})
endforeach()
