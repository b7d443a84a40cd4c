# How every Windows program of the build is compiled and linked beyond the
# defaults: the hardening that Windows expects of a desktop program. Included
# from the top-level CMakeLists.txt before any target; scripts/
# check_windows_program.sh checks the result.

# A canary in every function with a local array or address-taken local. The
# flag at link time makes the driver add the handler's library, libssp, which
# -static links in: no DLL is added.
add_compile_options(-fstack-protector-strong)

add_link_options(
  -fstack-protector-strong
  # Remote Desktop need not emulate anything for it.
  LINKER:--tsaware
  # Windows 10, the oldest system the manifest names.
  LINKER:--major-subsystem-version,10
  LINKER:--minor-subsystem-version,0
)
