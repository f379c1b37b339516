# The rooms of the pages, checked: cmake -DPAGES_DIR=<app/ui/page> -P page_folders.cmake
#
# The folders beneath PAGES_DIR are of two kinds, declared once in its
# README.md. The table under the heading "## Shared folders" names each shared
# folder and the shared folders it may include; each of those must be listed
# above it, so no two shared folders include each other. Every other folder
# is a page folder: it may include its own files and any shared folder, and
# no other page folder. The files at the top (pages.cpp) may include anything.
# Every folder must be named in the README (`name/`), and every shared folder
# the README names must exist. Pages are included by their full path
# ("ui/page/<folder>/..."), never by a relative one.
#
# Prints every breach, one a line, and fails when there is one.

cmake_minimum_required(VERSION 3.25)

if(NOT PAGES_DIR OR NOT IS_DIRECTORY "${PAGES_DIR}")
  message(FATAL_ERROR "page folders: PAGES_DIR is not a folder: '${PAGES_DIR}'")
endif()
set(readme "${PAGES_DIR}/README.md")
if(NOT EXISTS "${readme}")
  message(FATAL_ERROR "page folders: ${readme} is missing: it declares the shared folders")
endif()

set(breaches "")
macro(breach text)
  list(APPEND breaches "${text}")
endmacro()

# ---- the README: one list element per line (";" and brackets would split or
# join CMake list elements, so they are replaced first).
file(READ "${readme}" text)
string(REPLACE ";" "," text "${text}")
string(REPLACE "[" "(" text "${text}")
string(REPLACE "]" ")" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(shared "")
set(in_shared FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^## ")
    if(line MATCHES "^## Shared folders")
      set(in_shared TRUE)
    else()
      set(in_shared FALSE)
    endif()
  elseif(in_shared AND line MATCHES "^\\| *`([a-z0-9_]+)/` *\\|([^|]*)\\|")
    set(name "${CMAKE_MATCH_1}")
    set(cell "${CMAKE_MATCH_2}")
    string(REGEX MATCHALL "`[a-z0-9_]+/`" uses "${cell}")
    set(allowed "")
    foreach(use IN LISTS uses)
      string(REGEX REPLACE "[`/]" "" use "${use}")
      if(NOT use IN_LIST shared)
        breach("README.md: the shared folder ${name}/ may include ${use}/, which is not a shared folder listed above it")
      endif()
      list(APPEND allowed "${use}")
    endforeach()
    list(APPEND shared "${name}")
    set(allowed_${name} "${allowed}")
  endif()
endforeach()
if(NOT shared)
  message(FATAL_ERROR "page folders: ${readme} has no table of shared folders under \"## Shared folders\"")
endif()

# ---- the folders: every one named in the README, every shared one present.
file(GLOB entries RELATIVE "${PAGES_DIR}" "${PAGES_DIR}/*")
set(folders "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${PAGES_DIR}/${entry}")
    list(APPEND folders "${entry}")
    string(FIND "${text}" "`${entry}/`" at)
    if(at EQUAL -1)
      breach("README.md does not name the folder ${entry}/: add it to the map")
    endif()
  endif()
endforeach()
foreach(name IN LISTS shared)
  if(NOT name IN_LIST folders)
    breach("README.md lists the shared folder ${name}/, which does not exist")
  endif()
endforeach()

# ---- the includes of every file in a folder.
file(GLOB_RECURSE files RELATIVE "${PAGES_DIR}" "${PAGES_DIR}/*.h" "${PAGES_DIR}/*.cpp")
list(SORT files)
foreach(file IN LISTS files)
  if(NOT file MATCHES "^([^/]+)/")
    continue()   # pages.cpp and pages.h: the one place that includes every page
  endif()
  set(room "${CMAKE_MATCH_1}")
  file(STRINGS "${PAGES_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(include IN LISTS includes)
    if(NOT include MATCHES "[\"<]([^\">]+)[\">]")
      continue()
    endif()
    set(path "${CMAKE_MATCH_1}")
    if(path MATCHES "(^|/)\\.\\./")
      breach("${file} includes \"${path}\": include a page's file by its full path \"ui/page/...\"")
      continue()
    endif()
    if(NOT path MATCHES "^ui/page/([^/]+)/")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    if(target STREQUAL room)
      continue()
    endif()
    if(NOT target IN_LIST shared)
      breach("${file} includes \"${path}\": ${target}/ is a page folder, which only pages.cpp includes (README.md)")
    elseif(room IN_LIST shared AND NOT target IN_LIST allowed_${room})
      breach("${file} includes \"${path}\": the shared folder ${room}/ may not include ${target}/ (README.md)")
    endif()
  endforeach()
endforeach()

if(breaches)
  list(LENGTH breaches count)
  foreach(b IN LISTS breaches)
    message("${b}")
  endforeach()
  message(FATAL_ERROR "page folders: ${count} breach(es) of the rooms in ${readme}")
endif()
list(LENGTH files count)
message(STATUS "page folders: ${count} files keep to the rooms of ${readme}")
