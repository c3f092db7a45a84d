# The program's generated texts (version, --help, manual page) and the files that come with it: the user guide
# and the examples beside the executable in the build tree, and in an installation the program, the guide, the
# examples and, on Linux, the desktop entry, the ".rvx" MIME type, the icons and the manual page, under the
# GNU standard folders.

# Debian and most systems name the documentation folder after the package, which is lower case.
set(CMAKE_INSTALL_DOCDIR share/doc/rendavoxil CACHE PATH "Documentation folder (DOCDIR)")
include(GNUInstallDirs)

# An installation keeps the guide and the examples in share/rendavoxil/; the program finds them from its bin/.
set(RENDAVOXIL_SHARED_DIR ${CMAKE_INSTALL_DATADIR}/rendavoxil)
file(RELATIVE_PATH RENDAVOXIL_SHARED_FILES_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/rendavoxil)

set(RENDAVOXIL_GENERATED ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/buildinfo.h.in ${RENDAVOXIL_GENERATED}/buildinfo.h @ONLY)

# --help and the manual page come from one text.
set(RENDAVOXIL_HELP_SOURCE ${CMAKE_SOURCE_DIR}/resources/help.txt)
set(RENDAVOXIL_HELP_VALUES -DVERSION=${PROJECT_VERSION}
    -DRENDAVOXIL_OFFICE_PROGRAM=${LIBREOFFICE_PROGRAM_DIR}/soffice.bin)
add_custom_command(OUTPUT ${RENDAVOXIL_GENERATED}/helptext.h
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${RENDAVOXIL_HELP_SOURCE} -DHEADER=${RENDAVOXIL_GENERATED}/helptext.h
            ${RENDAVOXIL_HELP_VALUES} -P ${CMAKE_CURRENT_LIST_DIR}/helptext.cmake
    DEPENDS ${RENDAVOXIL_HELP_SOURCE} ${CMAKE_CURRENT_LIST_DIR}/helptext.cmake
    COMMENT "Making the --help text"
    VERBATIM)
target_sources(rvx_app PRIVATE ${RENDAVOXIL_GENERATED}/helptext.h)
target_include_directories(rvx_app PRIVATE ${RENDAVOXIL_GENERATED})
target_include_directories(rvx_runtime PRIVATE ${RENDAVOXIL_GENERATED})

# The guide and the examples beside the executable, where a program that is not installed finds them.
file(GLOB RENDAVOXIL_EXAMPLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.rvx)
# The guide with its pictures.
file(GLOB RENDAVOXIL_GUIDE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/learn/user-guide.md
     ${CMAKE_SOURCE_DIR}/resources/learn/*.png)
if(CMAKE_CONFIGURATION_TYPES)
    set(RENDAVOXIL_PROGRAM_FOLDER ${CMAKE_BINARY_DIR}/$<CONFIG>)
else()
    set(RENDAVOXIL_PROGRAM_FOLDER ${CMAKE_BINARY_DIR})
endif()
add_custom_target(rvx_learn_folder
    COMMAND ${CMAKE_COMMAND} -E make_directory ${RENDAVOXIL_PROGRAM_FOLDER}/Learn/examples
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${RENDAVOXIL_GUIDE} ${RENDAVOXIL_PROGRAM_FOLDER}/Learn/
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${RENDAVOXIL_EXAMPLES} ${RENDAVOXIL_PROGRAM_FOLDER}/Learn/examples/
    COMMENT "Putting the user guide and the examples beside the program"
    VERBATIM)
add_dependencies(rendavoxil rvx_learn_folder)

install(TARGETS rendavoxil RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${RENDAVOXIL_GUIDE} DESTINATION ${RENDAVOXIL_SHARED_DIR})
install(FILES ${RENDAVOXIL_EXAMPLES} DESTINATION ${RENDAVOXIL_SHARED_DIR}/examples)

if(UNIX AND NOT APPLE)
    set(linux_files ${CMAKE_SOURCE_DIR}/resources/linux)
    # The menu entry names the program by the path it is installed at: KWin finds an entry by the path of the
    # program that asks for its restricted interfaces (the fake input device, screenshots), and the entry says
    # which it may use. The path is known when the program is installed, also into a package.
    install(CODE "
        set(RENDAVOXIL_INSTALLED_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/rendavoxil\")
        set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/rendavoxil.desktop\")
        message(STATUS \"Installing: \${entry}\")
        configure_file(\"${linux_files}/rendavoxil.desktop.in\" \"\${entry}\" @ONLY)
    ")
    install(FILES ${linux_files}/rendavoxil-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
            RENAME rendavoxil.xml)
    install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/rendavoxil.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    file(GLOB icon_sizes RELATIVE ${CMAKE_SOURCE_DIR}/resources/icons ${CMAKE_SOURCE_DIR}/resources/icons/*/rendavoxil.png)
    foreach(icon ${icon_sizes})
        get_filename_component(size ${icon} DIRECTORY)
        install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/${icon}
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()

    # The manual page and the package's change log, compressed as the system keeps them.
    find_program(GZIP_PROGRAM gzip)
    if(NOT GZIP_PROGRAM)
        message(FATAL_ERROR "gzip is needed to compress the manual page")
    endif()
    set(manual_page ${RENDAVOXIL_GENERATED}/rendavoxil.1)
    set(RENDAVOXIL_PACKAGE_MAINTAINER "Rendavoxil developers <maintainers@rendavoxil.invalid>" CACHE STRING
        "Name and mail address of whoever answers for the package")
    string(TIMESTAMP RENDAVOXIL_BUILD_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
    configure_file(${linux_files}/changelog.in ${RENDAVOXIL_GENERATED}/changelog @ONLY)
    add_custom_command(OUTPUT ${manual_page}.gz ${RENDAVOXIL_GENERATED}/changelog.gz
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${RENDAVOXIL_HELP_SOURCE} -DMANPAGE=${manual_page}
                ${RENDAVOXIL_HELP_VALUES} -P ${CMAKE_CURRENT_LIST_DIR}/helptext.cmake
        COMMAND ${GZIP_PROGRAM} -9nf ${manual_page}
        COMMAND ${GZIP_PROGRAM} -9nfk ${RENDAVOXIL_GENERATED}/changelog
        DEPENDS ${RENDAVOXIL_HELP_SOURCE} ${CMAKE_CURRENT_LIST_DIR}/helptext.cmake ${RENDAVOXIL_GENERATED}/changelog
        COMMENT "Making the manual page"
        VERBATIM)
    add_custom_target(rvx_manual_page DEPENDS ${manual_page}.gz ${RENDAVOXIL_GENERATED}/changelog.gz)
    add_dependencies(rendavoxil rvx_manual_page)
    install(FILES ${manual_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${linux_files}/copyright ${RENDAVOXIL_GENERATED}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
