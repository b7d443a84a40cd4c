# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the files it has staged for a
# package, before it packs them: every staged folder gets mode 0755, as
# packages want their folders, whatever the umask of the build. (Files get
# their modes from install(); folders that install() makes on the way follow
# the umask, which CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS does not reach.)

set(stage "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${stage}/*")
set(folders "${stage}")
foreach(path IN LISTS staged)
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    list(APPEND folders "${path}")
  endif()
endforeach()
file(CHMOD ${folders} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
     GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
