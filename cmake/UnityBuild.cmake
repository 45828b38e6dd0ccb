# Batched compiles: a large target's sources are compiled a few at a time, each batch as one translation
# unit that includes its sources. Most of a file's compile was parsing the project's own headers and
# generating the same inline and template code (JSON, formatting, GoogleTest) that its neighbours generate
# again; a batch does that once. On a two-core machine this roughly halves a build without a cache.
#
# Each batch holds sources of one folder, in name order, so a batch's neighbours stay the same while
# other folders change. The batch files include their sources by a path relative to the source tree
# (found through an include path), never an absolute one, so a clone in another folder makes the same
# files and the compiler cache hits. Sources that need flags of their own, Qt's moc output, or are
# marked SKIP_UNITY_BUILD_INCLUSION compile alone.
option(SORELLE_UNITY_BUILD "Compile the sources of each large target in batches" ON)
set(SORELLE_UNITY_BATCH_SIZE 16 CACHE STRING "Most sources one batched compile includes")

function(sorelle_unity_eligible target source result)
  set(${result} OFF PARENT_SCOPE)
  if(NOT source MATCHES "\\.cpp$")
    return()
  endif()
  foreach(property GENERATED HEADER_FILE_ONLY SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS
      INCLUDE_DIRECTORIES)
    get_source_file_property(value ${source} TARGET_DIRECTORY ${target} ${property})
    if(value)
      return()
    endif()
  endforeach()
  # A source with a QObject of its own includes the moc output made from it, which Qt's automatic moc
  # makes only for sources it compiles.
  file(STRINGS ${source} moc_includes REGEX "^#include [\"<][^\">]*\\.moc[\">]")
  if(moc_includes)
    return()
  endif()
  set(${result} ON PARENT_SCOPE)
endfunction()

# sorelle_unity(target): batches the target's eligible sources, folder by folder.
function(sorelle_unity target)
  if(NOT SORELLE_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(automoc ${target} AUTOMOC)
  set(groups)
  set(kept)
  foreach(listed ${sources})
    get_filename_component(source ${listed} ABSOLUTE BASE_DIR ${source_dir})
    sorelle_unity_eligible(${target} ${source} eligible)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
    if(NOT eligible OR relative MATCHES "^\\.\\.")
      list(APPEND kept ${listed})
      continue()
    endif()
    get_filename_component(folder ${relative} DIRECTORY)
    # Sources that must not see the precompiled header batch apart from those that use it.
    get_source_file_property(skip_pch ${source} TARGET_DIRECTORY ${target} SKIP_PRECOMPILE_HEADERS)
    string(MAKE_C_IDENTIFIER "${folder}" group)
    if(skip_pch)
      string(APPEND group "_plain")
    endif()
    if(NOT DEFINED members_${group})
      list(APPEND groups ${group})
      set(skip_pch_${group} ${skip_pch})
    endif()
    list(APPEND members_${group} ${relative})
    # Qt's automatic moc finds a class's QObject through the header beside a listed source; the header
    # stays listed (headers are not compiled) when its source leaves the list for a batch.
    if(automoc)
      get_filename_component(stem ${source} NAME_WLE)
      get_filename_component(source_folder ${source} DIRECTORY)
      if(EXISTS ${source_folder}/${stem}.hpp)
        list(APPEND kept ${source_folder}/${stem}.hpp)
      endif()
    endif()
  endforeach()

  set(folder ${CMAKE_BINARY_DIR}/unity/${target})
  set(batches)
  foreach(group ${groups})
    list(SORT members_${group})
    list(LENGTH members_${group} count)
    if(count LESS 2)
      list(APPEND kept ${CMAKE_SOURCE_DIR}/${members_${group}})
      continue()
    endif()
    # Batches of a folder are as even as the batch size allows: 9 sources make batches of 5 and 4.
    math(EXPR batch_count "(${count} + ${SORELLE_UNITY_BATCH_SIZE} - 1) / ${SORELLE_UNITY_BATCH_SIZE}")
    set(index 0)
    foreach(batch RANGE 1 ${batch_count})
      math(EXPR end "${count} * ${batch} / ${batch_count}")
      set(content "// Made by the build: one compile of several sources of ${target}.\n")
      while(index LESS end)
        list(GET members_${group} ${index} relative)
        string(APPEND content "#include \"${relative}\"\n")
        math(EXPR index "${index} + 1")
      endwhile()
      set(batch_file ${folder}/${group}_${batch}.cpp)
      file(CONFIGURE OUTPUT ${batch_file} CONTENT "${content}" @ONLY)
      # GCC takes every included file for a header and warns where a class there uses a type of the file's
      # own unnamed namespace (a test fixture, say); in a batch each source is still the only place it is.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        set_source_files_properties(${batch_file} TARGET_DIRECTORY ${target} PROPERTIES
          COMPILE_OPTIONS -Wno-subobject-linkage)
      endif()
      if(skip_pch_${group})
        set_source_files_properties(${batch_file} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
      list(APPEND batches ${batch_file})
    endforeach()
  endforeach()
  if(batches)
    # Source properties belong to the folder, not the target, and some sources also compile alone into
    # a small tool: the batched ones leave this target's list rather than being marked.
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()
