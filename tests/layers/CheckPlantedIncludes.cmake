# The layer check (cmake/CheckLayers.cmake) passes the small clean tree beside this script, and fails it once
# one include is planted in it, naming that include.
#
# Run as a script (cmake -P) with
#   CHECK  the layer check
#   WORK   a folder to copy the trees into
cmake_policy(VERSION 3.25)
set(clean "${CMAKE_CURRENT_LIST_DIR}/clean")

# Each case: its name, the file below src/ that an include line is added to, that line, and what the check must
# say about it.
set(cases
  "same-folder include of a layer above"
  "tessavin/store/VelmoraInstance.hpp" "#include \"SessionStore.hpp\""
  "src/tessavin/store/VelmoraInstance.hpp:3 (tessavin_world) includes tessavin/store/SessionStore.hpp (written \"SessionStore.hpp\") (tessavin_store), a layer above"

  "relative include of a layer above"
  "velmora/world/Renderer.hpp" "#include \"../app/AppModel.hpp\""
  "src/velmora/world/Renderer.hpp:4 (velmora_world) includes velmora/app/AppModel.hpp (written \"../app/AppModel.hpp\") (velmora_model), a layer above"

  "kit/foundation including kit/desktop"
  "kit/foundation/Log.hpp" "#include \"kit/desktop/Window.hpp\""
  "src/kit/foundation/Log.hpp:3 (kit_foundation) includes kit/desktop/Window.hpp (kit_desktop), a layer above"

  "a kit layer including one it does not link, though listed below it"
  "kit/ui/View.hpp" "#include \"kit/gpu/Device.hpp\""
  "src/kit/ui/View.hpp:3 (kit_ui) includes kit/gpu/Device.hpp (kit_gpu), a layer kit_ui does not use"

  "tessavin including kit/ui"
  "tessavin/engine/SessionEngine.hpp" "#include \"kit/ui/View.hpp\""
  "src/tessavin/engine/SessionEngine.hpp:4 (tessavin) includes kit/ui/View.hpp (kit_ui), but below tessavin/ only kit_foundation of the layers outside it may be used"

  "Qt in velmora/app"
  "velmora/app/AppModel.hpp" "#include <QObject>"
  "src/velmora/app/AppModel.hpp:3 (velmora_model) includes <QObject>, a platform header outside the kit's backends"

  "OpenGL in kit/gpu outside its backend folder"
  "kit/gpu/Device.hpp" "#include <GL/gl.h>"
  "src/kit/gpu/Device.hpp:3 (kit_gpu) includes <GL/gl.h>, a platform header outside the kit's backends"

  "two folders of one layer including each other"
  "velmora/settings/SettingsSheet.hpp" "#include \"velmora/sheets/IntentSheet.hpp\""
  "2 folders of velmora_views include each other in a circle: velmora/settings, velmora/sheets velmora/settings -> velmora/sheets: src/velmora/settings/SettingsSheet.hpp:3 #include \"velmora/sheets/IntentSheet.hpp\" velmora/sheets -> velmora/settings: src/velmora/sheets/IntentSheet.hpp:2 #include \"velmora/settings/SettingsSheet.hpp\"")

# Runs the check on a tree; its output with runs of white space made one space, as the message wraps lines.
function(run_check tree rc_result output_result)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DLAYERS=${tree}/layers.txt -P ${CHECK}
    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \t\r\n]+" " " output "${output}")
  set(${rc_result} ${rc} PARENT_SCOPE)
  set(${output_result} "${output}" PARENT_SCOPE)
endfunction()

set(failures)
run_check("${clean}" rc output)
if(NOT rc EQUAL 0)
  list(APPEND failures "the clean tree fails the check: ${output}")
endif()

set(index 0)
while(cases)
  list(POP_FRONT cases name file planted expected)
  set(tree "${WORK}/planted-${index}")
  math(EXPR index "${index} + 1")
  file(REMOVE_RECURSE "${tree}")
  file(COPY "${clean}/" DESTINATION "${tree}")
  file(APPEND "${tree}/src/${file}" "${planted}\n")
  run_check("${tree}" rc output)
  string(FIND "${output}" "${expected}" at)
  if(rc EQUAL 0)
    list(APPEND failures "${name}: the check passes ${planted} in src/${file}")
  elseif(at LESS 0)
    list(APPEND failures "${name}: the check fails without saying \"${expected}\": ${output}")
  else()
    message(STATUS "${name}: caught")
  endif()
endwhile()

if(failures)
  list(JOIN failures "\n" listed)
  message(FATAL_ERROR "${listed}")
endif()
