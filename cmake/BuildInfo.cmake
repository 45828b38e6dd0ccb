# Writes build-info.json: the provenance every record file is stamped with.
#
# Run as a script at every build (cmake -P) with
#   SOURCE_DIR   the source tree
#   OUTPUT       the file to write
#   VERSION      the application's version
#   BUILD_NUMBER the build number
#   KEEPSAKE_ENDPOINT the keepsake relay's base address (optional; empty: no relay is shipped)
#
# The file is rewritten only when its content changes, and nothing is compiled from it, so a
# changed source costs one re-hash, never a rebuild.

set(inputs)
foreach(folder src resources tools cmake bench)
  if(IS_DIRECTORY "${SOURCE_DIR}/${folder}")
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*")
    list(APPEND inputs ${found})
  endif()
endforeach()
foreach(file CMakeLists.txt CMakePresets.json scripts/packages.txt)
  if(EXISTS "${SOURCE_DIR}/${file}")
    list(APPEND inputs ${file})
  endif()
endforeach()
list(SORT inputs)

# One line per input, "<path> <sha256>", hashed again: the hash changes when any input's content,
# name or presence changes.
set(manifest "")
foreach(file IN LISTS inputs)
  file(SHA256 "${SOURCE_DIR}/${file}" digest)
  string(APPEND manifest "${file} ${digest}\n")
endforeach()
string(SHA256 inputs_sha256 "${manifest}")

set(git_head "")
set(dirty "")
find_package(Git QUIET)
set(in_own_checkout FALSE)
if(GIT_FOUND AND IS_DIRECTORY "${SOURCE_DIR}")
  # Only the source tree's own checkout counts: a tree unpacked somewhere inside another repository
  # must not be stamped with that repository's revision.
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
    WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE top RESULT_VARIABLE top_result
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(top_result EQUAL 0 AND NOT top STREQUAL "")
    file(REAL_PATH "${top}" top_real)
    file(REAL_PATH "${SOURCE_DIR}" source_real)
    if(top_real STREQUAL source_real)
      set(in_own_checkout TRUE)
    endif()
  endif()
endif()
if(in_own_checkout)
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse HEAD
    WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE head RESULT_VARIABLE head_result
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(head_result EQUAL 0 AND head MATCHES "^[0-9a-f]+$")
    set(git_head "${head}")
    execute_process(COMMAND "${GIT_EXECUTABLE}" status --porcelain
      WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE changes RESULT_VARIABLE status_result ERROR_QUIET)
    if(status_result EQUAL 0)
      if(changes STREQUAL "")
        set(dirty false)
      else()
        set(dirty true)
      endif()
    endif()
  endif()
endif()

# Texts given on the command line are escaped for JSON.
foreach(name VERSION BUILD_NUMBER KEEPSAKE_ENDPOINT)
  string(REPLACE "\\" "\\\\" ${name} "${${name}}")
  string(REPLACE "\"" "\\\"" ${name} "${${name}}")
endforeach()

# Keys sorted, like every document the application writes. A revision or modified flag that
# could not be found is left out; the reader then records "dev" / no flag.
set(json "{\n")
string(APPEND json "  \"CFBundleShortVersionString\": \"${VERSION}\",\n")
string(APPEND json "  \"CFBundleVersion\": \"${BUILD_NUMBER}\",\n")
string(APPEND json "  \"VelmoraKeepsakeEndpoint\": \"${KEEPSAKE_ENDPOINT}\",\n")
string(APPEND json "  \"buildInputsSHA256\": \"${inputs_sha256}\"")
if(NOT dirty STREQUAL "")
  string(APPEND json ",\n  \"dirty\": ${dirty}")
endif()
if(NOT git_head STREQUAL "")
  string(APPEND json ",\n  \"gitHead\": \"${git_head}\"")
endif()
string(APPEND json "\n}\n")

set(previous "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
endif()
if(NOT previous STREQUAL json)
  file(WRITE "${OUTPUT}" "${json}")
endif()
