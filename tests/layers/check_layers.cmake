# Checks the include lines of every source under ${ROOT}/src against the layer table: a file may
# include "src/<folder>/..." only from a folder of a higher layer, so the folders form a graph
# without circles and nothing includes the composition root (src/app, the top layer).
# Usage: cmake -DROOT=<repository root> -P check_layers.cmake

# Layer of each library folder; a folder belongs to the deepest entry that contains it.
set(LAYERS
  "src/core=0" "src/level=0" "src/arena/config=0" "src/arena/protocol=0" "src/arena/sim=0"
  "src/characters=1" "src/data=1" "src/level/art=1"
  "src/services=2" "src/server=2"
  "src/input=3" "src/shell=3"
  "src/account=4"
  "src/campaign=5" "src/ui=5"
  "src/stage=6" "src/world_art=6"
  "src/race=7"
  "src/arena/match=8" "src/campaign_run=8" "src/online=8"
  "src/arena/ui=9" "src/social=9"
  "src/app=10")

if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

# Sets OUT_UNIT and OUT_LAYER to the table entry holding PATH ("" and -1 when none does).
function(layer_of path)
  set(best "")
  set(best_layer -1)
  foreach(entry ${LAYERS})
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 unit)
    list(GET pair 1 layer)
    string(LENGTH "${unit}" n)
    string(LENGTH "${best}" bn)
    string(FIND "${path}" "${unit}/" at)
    if(at EQUAL 0 AND n GREATER bn)
      set(best "${unit}")
      set(best_layer ${layer})
    endif()
  endforeach()
  set(OUT_UNIT "${best}" PARENT_SCOPE)
  set(OUT_LAYER ${best_layer} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/src/*.cpp" "${ROOT}/src/*.hpp" "${ROOT}/src/*.h")
set(faults 0)
foreach(file ${sources})
  layer_of("${file}")
  set(from_unit "${OUT_UNIT}")
  set(from_layer ${OUT_LAYER})
  if(from_layer LESS 0)
    message(SEND_ERROR "${file}: its folder has no layer in the table")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"src/")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" target "${line}")
    layer_of("${target}")
    if(OUT_UNIT STREQUAL from_unit)
      continue()
    endif()
    if(OUT_LAYER LESS 0)
      message(SEND_ERROR "${file}: includes ${target}, whose folder has no layer in the table")
      math(EXPR faults "${faults} + 1")
    elseif(NOT OUT_LAYER LESS from_layer)
      message(SEND_ERROR "${file} (${from_unit}, layer ${from_layer}) includes ${target} "
                         "(${OUT_UNIT}, layer ${OUT_LAYER}): only lower layers may be included")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
list(LENGTH sources count)
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers in ${count} files")
endif()
message(STATUS "${count} files follow the layers")
