# Links with mold when it is installed: the test programs and the program carry full debug
# information (over a gigabyte for the largest test program), and the system linker spent longer
# on them than the compiler cache's hits took to compile everything (48 s against 9 s for the
# largest, on two cores). The build still links with the default linker without it.
option(SORELLE_MOLD "Link with mold when it is installed" ON)
if(SORELLE_MOLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=mold" SORELLE_HAS_MOLD)
  if(SORELLE_HAS_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()
