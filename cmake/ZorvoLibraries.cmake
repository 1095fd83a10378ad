# One static library per top-level area. Sources are globbed inside the
# area's folder; platform folders are picked per target.
function(zorvo_area_library name dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  add_library(${name} STATIC ${_srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# Forgets cached find results that point into an older Windows library prefix
# (the prefix's name changes whenever tools/win-deps.sh rebuilds the set).
function(zorvo_forget_stale_finds)
  if(NOT WIN32 OR NOT ZORVO_WIN_PREFIX)
    return()
  endif()
  foreach(var ${ARGN})
    if(${var})
      string(FIND "${${var}}" "${ZORVO_WIN_PREFIX}" pos)
      string(FIND "${${var}}" "/win-deps/" in_deps)
      if(NOT pos EQUAL 0 AND NOT in_deps EQUAL -1)
        unset(${var} CACHE)
      endif()
    endif()
  endforeach()
endfunction()
