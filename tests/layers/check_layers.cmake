# Checks the include lines of every source under ${ROOT}/src and ${ROOT}/engine: a file of src/
# may include a file of src/<folder>/ only from a folder of a higher layer, so the folders form a
# graph without circles and nothing includes the composition root (src/app, the top layer); a
# file of engine/ includes nothing of src/. Each include is taken as the file it names, however it
# is written: quoted or in angle brackets, from the repository root or relative to the including
# file, with "." and ".." parts.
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

# Sets OUT_FILE to the repository path of the file that `#include <delim><name>` in FILE names
# (the compiler's search: beside FILE for a quoted name, then from the root), normalised; "" when
# it lies outside the repository.
function(included_file file delim name)
  get_filename_component(dir "${file}" DIRECTORY)
  set(candidates "${name}")
  if(delim STREQUAL "\"")
    set(candidates "${dir}/${name}" "${name}")
  endif()
  set(found "")
  foreach(c ${candidates})
    cmake_path(SET c NORMALIZE "${c}")
    if(EXISTS "${ROOT}/${c}" AND NOT IS_DIRECTORY "${ROOT}/${c}")
      set(found "${c}")
      break()
    endif()
  endforeach()
  # A file that does not exist is taken as written from the root when it names one of the
  # repository's trees, else beside the including file.
  if(found STREQUAL "")
    cmake_path(SET root_form NORMALIZE "${name}")
    if(root_form MATCHES "^(src|engine)/" OR NOT delim STREQUAL "\"")
      set(found "${root_form}")
    else()
      cmake_path(SET found NORMALIZE "${dir}/${name}")
    endif()
  endif()
  if(found MATCHES "^\\.\\./" OR found STREQUAL ".." OR IS_ABSOLUTE "${found}")
    set(found "")
  endif()
  set(OUT_FILE "${found}" PARENT_SCOPE)
endfunction()

# Every file of the two trees, whatever its extension; the build scripts are no sources.
file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/src/*" "${ROOT}/engine/*")
list(FILTER sources EXCLUDE REGEX "(^|/)CMakeLists\\.txt$|\\.cmake$")
set(faults 0)
foreach(file ${sources})
  if(file MATCHES "^src/")
    layer_of("${file}")
    set(from_unit "${OUT_UNIT}")
    set(from_layer ${OUT_LAYER})
    if(from_layer LESS 0)
      message(SEND_ERROR "${file}: its folder has no layer in the table")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
  endif()
  # The text split into lines by hand: brackets, semicolons and backslashes would otherwise
  # merge lines or split them in CMake's lists.
  file(READ "${ROOT}/${file}" text)
  string(REPLACE "\\" "@BS@" text "${text}")
  string(REPLACE "[" "@LB@" text "${text}")
  string(REPLACE "]" "@RB@" text "${text}")
  string(REPLACE ";" "@SC@" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^\">]+)[\">]")
      continue()
    endif()
    set(delim "${CMAKE_MATCH_1}")
    set(written "${CMAKE_MATCH_2}")
    included_file("${file}" "${delim}" "${written}")
    set(target "${OUT_FILE}")
    if(NOT target MATCHES "^src/")
      continue()
    endif()
    set(as "${target}")
    if(NOT written STREQUAL target)
      set(close "\"")
      if(delim STREQUAL "<")
        set(close ">")
      endif()
      set(as "${target} (written ${delim}${written}${close})")
    endif()
    if(file MATCHES "^engine/")
      message(SEND_ERROR "${file} includes ${as}: the engine includes nothing of src/")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    layer_of("${target}")
    if(OUT_UNIT STREQUAL from_unit)
      continue()
    endif()
    if(OUT_LAYER LESS 0)
      message(SEND_ERROR "${file}: includes ${as}, whose folder has no layer in the table")
      math(EXPR faults "${faults} + 1")
    elseif(NOT OUT_LAYER LESS from_layer)
      message(SEND_ERROR "${file} (${from_unit}, layer ${from_layer}) includes ${as} "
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
