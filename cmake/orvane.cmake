# Helpers shared by the folders' CMakeLists.

# orvane_library(NAME DIR [DEPS ...]): a static library from every .cpp in DIR (and, for the
# platform layer, the per-OS subfolder), with the repository root as include root.
function(orvane_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    if(ARG_SOURCES)
        add_library(${name} STATIC ${ARG_SOURCES})
        set(scope PUBLIC)
    else()
        # A layer whose sources have not been written yet still links.
        add_library(${name} INTERFACE)
        set(scope INTERFACE)
    endif()
    target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
    if(ARG_DEPS)
        target_link_libraries(${name} ${scope} ${ARG_DEPS})
    endif()
    set_property(GLOBAL PROPERTY ${name}_SCOPE ${scope})
endfunction()

# orvane_glob(VAR DIR...): every .cpp directly in the given folders.
macro(orvane_glob var)
    set(${var})
    foreach(dir ${ARGN})
        file(GLOB _orvane_found CONFIGURE_DEPENDS ${dir}/*.cpp)
        list(APPEND ${var} ${_orvane_found})
    endforeach()
endmacro()
