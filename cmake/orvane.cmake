# Helpers shared by the folders' CMakeLists.

# orvane_library(NAME SOURCES ... [DEPS ...]): a static library of the given sources, with the
# repository root as include root.
function(orvane_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    if(NOT ARG_SOURCES)
        message(FATAL_ERROR "orvane_library(${name}): no sources")
    endif()
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    if(ARG_DEPS)
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    endif()
endfunction()

# orvane_glob(VAR DIR...): every .cpp directly in the given folders.
macro(orvane_glob var)
    set(${var})
    foreach(dir ${ARGN})
        file(GLOB _orvane_found CONFIGURE_DEPENDS ${dir}/*.cpp)
        list(APPEND ${var} ${_orvane_found})
    endforeach()
endmacro()
