# Fails when a source includes a header of a layer above its own.
#
# Run as a script (cmake -P) with
#   SOURCE_DIR  the source tree
#   LAYERS      the layer table the configure step wrote: one line a layer, lowest first, "<name> <path>...";
#               a path is a folder or a file below src/, and a file belongs to the layer of the longest path
#               that holds it
#
# A source may include a header of its own layer or of one listed before it. Each upward include is listed
# with its file and line; a file below src/ that no layer holds is listed too, so a new folder is placed in a
# layer before it is used.
file(STRINGS "${LAYERS}" table)
set(names)
set(faults)
set(rank 0)
foreach(row IN LISTS table)
  string(REPLACE " " ";" fields "${row}")
  list(POP_FRONT fields name)
  list(APPEND names ${name})
  foreach(path IN LISTS fields)
    # A path listed twice, or one that names nothing, is a table that no longer says what the tree holds.
    if(DEFINED layer_of_${path})
      list(APPEND faults "the layer table lists ${path} twice")
    elseif(NOT EXISTS "${SOURCE_DIR}/src/${path}")
      list(APPEND faults "the layer table lists ${path}, which is not below src/")
    endif()
    set(layer_of_${path} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

# The layer index of a path below src/ (by its longest listed prefix), or "" when none holds it.
function(layer_of path result)
  set(probe "${path}")
  while(NOT probe STREQUAL "" AND NOT probe STREQUAL ".")
    if(DEFINED layer_of_${probe})
      set(${result} ${layer_of_${probe}} PARENT_SCOPE)
      return()
    endif()
    get_filename_component(probe "${probe}" DIRECTORY)
  endwhile()
  set(${result} "" PARENT_SCOPE)
endfunction()

# The line number of a line's first occurrence in a file (only read for a fault, which is rare).
function(line_of file text result)
  file(READ "${SOURCE_DIR}/${file}" content)
  string(FIND "${content}" "${text}" position)
  string(SUBSTRING "${content}" 0 ${position} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines count)
  math(EXPR line "${count} + 1")
  set(${result} ${line} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.cpp"
  "${SOURCE_DIR}/src/*.hpp" "${SOURCE_DIR}/src/*.h")
list(SORT sources)
set(count 0)
foreach(source IN LISTS sources)
  layer_of("${source}" own)
  if(own STREQUAL "")
    list(APPEND faults "src/${source}: in no layer")
    continue()
  endif()
  list(GET names ${own} own_name)
  file(STRINGS "${SOURCE_DIR}/src/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*/")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
      continue()
    endif()
    set(header "${CMAKE_MATCH_1}")
    # Only the project's own headers have a layer; system and library headers are outside the table.
    if(NOT EXISTS "${SOURCE_DIR}/src/${header}")
      continue()
    endif()
    math(EXPR count "${count} + 1")
    layer_of("${header}" theirs)
    if(theirs STREQUAL "")
      list(APPEND faults "src/${source}: includes ${header}, which is in no layer")
    elseif(theirs GREATER own)
      list(GET names ${theirs} their_name)
      line_of("src/${source}" "${line}" number)
      list(APPEND faults "src/${source}:${number} (${own_name}) includes ${header} (${their_name}), a layer above")
    endif()
  endforeach()
endforeach()

list(LENGTH faults fault_count)
list(LENGTH sources source_count)
if(fault_count GREATER 0)
  string(REPLACE ";" "\n  " listed "${faults}")
  message(FATAL_ERROR "${fault_count} include(s) against the layers:\n  ${listed}\n"
    "A lower layer that must tell a higher one something publishes a value or a signal the higher one "
    "subscribes to; a value type both use belongs to the lower layer.")
endif()
list(JOIN names " <- " order)
message(STATUS "${count} includes in ${source_count} files go downward: ${order}")
