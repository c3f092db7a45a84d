# The code of the Wayland protocols the program speaks, generated with wayland-scanner from the protocol files of
# platform/wayland/protocols/ (taken from Debian's wlroots source package; each file carries its licence), as the
# C library rvx_wayland_protocols. rvx_generate_wayland_protocol serves the tests' protocols as well.
enable_language(C)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

# Appends the client header and the code of one protocol file, made into folder, to the list named sources.
function(rvx_generate_wayland_protocol xml folder sources)
    get_filename_component(name ${xml} NAME_WE)
    set(header ${folder}/${name}-client.h)
    set(code ${folder}/${name}.c)
    add_custom_command(OUTPUT ${header} ${code}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                       COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
                       COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
                       DEPENDS ${xml} VERBATIM)
    set(${sources} ${${sources}} ${header} ${code} PARENT_SCOPE)
endfunction()

set(RVX_WAYLAND_GENERATED ${CMAKE_BINARY_DIR}/wayland-protocols)
file(GLOB RVX_WAYLAND_XML CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/wayland/protocols/*.xml)
# xdg-shell, for the program's own small windows (and the tests' client), from the system's wayland-protocols.
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
list(APPEND RVX_WAYLAND_XML ${WAYLAND_PROTOCOLS_DIR}/stable/xdg-shell/xdg-shell.xml)
set(RVX_WAYLAND_PROTOCOL_SOURCES)
foreach(xml ${RVX_WAYLAND_XML})
    rvx_generate_wayland_protocol(${xml} ${RVX_WAYLAND_GENERATED} RVX_WAYLAND_PROTOCOL_SOURCES)
endforeach()
add_library(rvx_wayland_protocols STATIC ${RVX_WAYLAND_PROTOCOL_SOURCES})
target_include_directories(rvx_wayland_protocols PUBLIC ${RVX_WAYLAND_GENERATED})
target_link_libraries(rvx_wayland_protocols PUBLIC PkgConfig::WAYLAND)
