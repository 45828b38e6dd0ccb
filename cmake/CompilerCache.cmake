# Compiles go through ccache when it is installed, so a second build of the same sources (another
# clone, the sanitizer pass of a later run, CI after a session's own builds) reuses the objects.
# Included before project(): the launcher must be known when the compilers are checked.
#
# Paths are rewritten relative to the source tree and the working folder is left out of the hash,
# so a clone in another folder hits the objects a first clone made. The sloppiness settings are the
# ones ccache needs to cache compiles that use precompiled headers; cached-compile gives a
# precompiled header a checksum that does not depend on the clone's folder.
option(SORELLE_CCACHE "Compile through ccache when it is installed" ON)
if(SORELLE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  find_program(SORELLE_CCACHE_PROGRAM ccache)
  find_program(SORELLE_ENV_PROGRAM env)
  if(SORELLE_CCACHE_PROGRAM AND SORELLE_ENV_PROGRAM)
    set(launcher
      ${SORELLE_ENV_PROGRAM}
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_PCH_EXTSUM=1
      ${CMAKE_CURRENT_LIST_DIR}/cached-compile)
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher} CACHE STRING "Compiler launcher for C")
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher} CACHE STRING "Compiler launcher for C++")
  endif()
endif()
