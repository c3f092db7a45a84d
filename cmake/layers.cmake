# The program's layers are libraries, each linking only the layers below it: rvx_platform_base (and a backend),
# rvx_runtime, rvx_expr, one rvx_builtins_<area> per area of builtins/, rvx_exec, rvx_shell, rvx_app. The source
# tree's root is no include folder: a layer's headers, included as "<folder>/<name>.h", are found only in the
# include folder of its library, which forwards to them. A unit therefore sees its own layer and the layers its
# library links, and an include of a higher layer does not compile. RENDAVOXIL_ROOT is the source tree's root.
include_guard(GLOBAL)

# Writes text to the file at path unless it holds that text already, so that nothing is compiled again for it.
function(rvx_write_if_changed path text)
    set(old "")
    if(EXISTS ${path})
        file(READ ${path} old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE ${path} "${text}")
    endif()
endfunction()

# The public include folder <build>/layers/<target> of target: a forwarding header for every header under folder
# (relative to the root, subfolders included), made again when headers come or go.
function(rvx_layer_headers target folder)
    set(dir ${CMAKE_BINARY_DIR}/layers/${target})
    set(made)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${RENDAVOXIL_ROOT} ${RENDAVOXIL_ROOT}/${folder}/*.h)
    foreach(header ${headers})
        set(forward ${dir}/${header})
        rvx_write_if_changed(${forward} "#include \"${RENDAVOXIL_ROOT}/${header}\"\n")
        list(APPEND made ${forward})
    endforeach()
    file(GLOB_RECURSE present ${dir}/*.h)
    foreach(forward ${present})
        if(NOT forward IN_LIST made)
            file(REMOVE ${forward})
        endif()
    endforeach()
    target_include_directories(${target} PUBLIC ${dir})
endfunction()

# rvx_layer(<target> FOLDER <folder> [EXCEPT <file>...] LINKS <library>...): the static library of every source
# directly in the folder (but the files named), its headers public, linking the libraries given: the layers below
# and what it needs from outside.
function(rvx_layer target)
    cmake_parse_arguments(PARSE_ARGV 1 layer "" "FOLDER" "EXCEPT;LINKS")
    file(GLOB sources CONFIGURE_DEPENDS ${RENDAVOXIL_ROOT}/${layer_FOLDER}/*.cpp ${RENDAVOXIL_ROOT}/${layer_FOLDER}/*.h)
    foreach(file ${layer_EXCEPT})
        list(REMOVE_ITEM sources ${RENDAVOXIL_ROOT}/${layer_FOLDER}/${file})
    endforeach()
    add_library(${target} STATIC ${sources})
    rvx_layer_headers(${target} ${layer_FOLDER})
    target_link_libraries(${target} PUBLIC ${layer_LINKS})
endfunction()
