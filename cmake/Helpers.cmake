# Each folder lists its own files with one of these three.
function(ozn_sources)
    target_sources(ozn PRIVATE ${ARGN})
endfunction()

function(ozn_tests)
    target_sources(ozn_tests PRIVATE ${ARGN})
endfunction()

function(ozn_benchmarks)
    target_sources(ozn_bench PRIVATE ${ARGN})
endfunction()

# Adds every folder below the current one that has a CMakeLists.txt.
function(ozn_add_folders)
    file(GLOB_RECURSE lists CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        if(folder)
            add_subdirectory("${folder}")
        endif()
    endforeach()
endfunction()

# The compiler options that all of the project's own targets share.
function(ozn_set_options target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra
        -fsigned-char
        -ffp-contract=off # results decide stored bytes
        "-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=")
endfunction()

function(ozn_precompile target)
    if(OZN_PRECOMPILE_HEADERS)
        target_precompile_headers(${target} PRIVATE
            <algorithm> <array> <charconv> <cmath> <cstring> <deque> <functional> <list> <map> <memory>
            <optional> <set> <span> <sstream> <string> <unordered_map> <unordered_set> <vector> ${ARGN})
    endif()
endfunction()
