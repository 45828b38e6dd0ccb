# Precompiled headers: every translation unit of a large target parses the same standard library,
# nlohmann-json, GoogleTest and Qt headers again, which was most of the build's CPU time. Each
# large target precompiles the heavy headers its sources share, once per target.
#
# Only headers from outside the project go here: they never change between builds, so a compiler
# cache keeps the precompiled header and its users from one clone to the next. Project headers
# change with every edit and would invalidate every object of the target.
option(SORELLE_PRECOMPILED_HEADERS "Precompile the heavy shared headers of each large target" ON)

set(SORELLE_PCH_STANDARD
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstring> <filesystem> <fstream>
  <functional> <limits> <map> <memory> <mutex> <optional> <set> <sstream> <stdexcept> <string>
  <string_view> <thread> <unordered_map> <utility> <variant> <vector>)
set(SORELLE_PCH_JSON <nlohmann/json.hpp>)
set(SORELLE_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)
set(SORELLE_PCH_QT <QtCore/QObject> <QtCore/QString> <QtCore/QPointer> <QtCore/QTimer> <QtGui/QImage>
  <QtGui/QPainter> <QtWidgets/QWidget> <QtWidgets/QApplication> <QtDBus/QDBusConnection>
  <QtDBus/QDBusMessage> <QtDBus/QDBusVariant>)

# CMake names the precompiled header's source to clang as an absolute path under the build folder
# (behind -Xclang, where ccache cannot make it relative), so the compiler cache would see another
# command in every clone. Loading the precompiled header alone is enough: the header it was made
# from adds nothing after it.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -Xclang -include-pch -Xclang <PCH_FILE>)
endif()

# sorelle_precompile(target [STANDARD] [JSON] [TEST] [QT])
function(sorelle_precompile target)
  if(NOT SORELLE_PRECOMPILED_HEADERS)
    return()
  endif()
  set(headers)
  foreach(group ${ARGN})
    list(APPEND headers ${SORELLE_PCH_${group}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without a timestamp inside, a precompiled header taken from the compiler cache is accepted.
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

# Qt headers are precompiled only for a library's Qt backend folders: its other sources must not
# see Qt, and a precompiled Qt header would hide such an include.
function(sorelle_precompile_qt_backend target)
  if(NOT SORELLE_PRECOMPILED_HEADERS)
    return()
  endif()
  sorelle_precompile(${target} STANDARD QT)
  get_target_property(sources ${target} SOURCES)
  foreach(source ${sources})
    if(NOT source MATCHES "/qt/")
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
