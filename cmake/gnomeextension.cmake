# The program's GNOME Shell extension (platform/wayland/gnome/shell-extension/): its uuid and version, which the
# GNOME services compare with the running extension's; beside the executable in the build tree (where
# "rendavoxil --gnome-extension" installs it from for the user) and, in an installation, in GNOME Shell's
# system-wide extension folder.
set(RVX_GNOME_EXTENSION_UUID rendavoxil@rendavoxil)
set(RVX_GNOME_EXTENSION_VERSION 1)
set(extension_source ${CMAKE_SOURCE_DIR}/platform/wayland/gnome/shell-extension/${RVX_GNOME_EXTENSION_UUID})
set(extension_built ${RENDAVOXIL_PROGRAM_FOLDER}/gnome-shell/${RVX_GNOME_EXTENSION_UUID})
configure_file(${extension_source}/metadata.json.in ${RENDAVOXIL_GENERATED}/gnome-shell/metadata.json @ONLY)
add_custom_target(rvx_gnome_extension
    COMMAND ${CMAKE_COMMAND} -E make_directory ${extension_built}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${RENDAVOXIL_GENERATED}/gnome-shell/metadata.json
            ${extension_source}/extension.js ${extension_built}/
    COMMENT "Putting the GNOME Shell extension beside the program"
    VERBATIM)
add_dependencies(rendavoxil rvx_gnome_extension)
install(FILES ${RENDAVOXIL_GENERATED}/gnome-shell/metadata.json ${extension_source}/extension.js
        DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions/${RVX_GNOME_EXTENSION_UUID})
target_compile_definitions(rvx_platform_unix PRIVATE RVX_GNOME_EXTENSION_UUID="${RVX_GNOME_EXTENSION_UUID}"
                           RVX_GNOME_EXTENSION_VERSION=${RVX_GNOME_EXTENSION_VERSION})
