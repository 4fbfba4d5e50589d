# corvane_write_exports_map(<list file> <map file>): the linker's version script for libCorvane,
# exporting the names of the list (one a line, "#" lines are comments) and keeping every other
# symbol local. The map is written only when its text changes: it is a link dependency, and a
# rewrite at every configure would link the library and everything on it again.
# Also runs as a script: cmake -DLIST=<list file> -DMAP=<map file> -P CorvaneExportsMap.cmake
function(corvane_write_exports_map list_file map_file)
  file(STRINGS ${list_file} names REGEX "^[A-Za-z_]")
  list(JOIN names ";\n    " names)
  file(CONFIGURE OUTPUT ${map_file} CONTENT "{\n  global:\n    ${names};\n  local: *;\n};\n" @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED LIST AND DEFINED MAP)
  corvane_write_exports_map(${LIST} ${MAP})
endif()
