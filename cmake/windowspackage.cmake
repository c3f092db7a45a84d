# The Windows program's icon and, in a build for Windows made on Linux with mingw-w64 (tools/windows-build.sh), its
# package: the program folder Rendavoxil/ of the build folder (target windows_folder, part of every build, so that
# the folder always holds the program just built), and the target windows_package: a zip of that folder and an
# installer made with NSIS's makensis (per user or per machine, a Start menu entry, an uninstaller; /S installs
# and uninstalls silently). A build on Windows deploys with Qt's windeployqt instead.
enable_language(RC)
# The program's icon in the executable.
target_sources(rendavoxil PRIVATE ${CMAKE_SOURCE_DIR}/resources/windows/rendavoxil.rc)
# Threads get the stack they have on Linux, 8 MB, where a Windows program's default is 1 or 2: the interpreter's
# recursion over deeply nested expressions needs more than 2 MB before its depth limit ends it.
if(MINGW)
    target_link_options(rendavoxil PRIVATE -Wl,--stack,8388608)
elseif(MSVC)
    target_link_options(rendavoxil PRIVATE /STACK:8388608)
endif()
if(NOT (CMAKE_HOST_UNIX AND MINGW))
    return()
endif()

set(WINDOWS_FOLDER ${CMAKE_BINARY_DIR}/Rendavoxil)
set(WINDOWS_PACKAGE_NAME rendavoxil-${PROJECT_VERSION}-win64)
set(WINDOWS_NSIS_LISTS ${CMAKE_BINARY_DIR}/installer-files.nsh)

# Qt's folder, from where its CMake files were found.
get_filename_component(WINDOWS_QT_PREFIX ${Qt5Core_DIR}/../../.. ABSOLUTE)

# The mingw runtime that Qt's libraries link (the program itself links it statically).
set(WINDOWS_RUNTIME_DLLS)
foreach(dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE path
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The compiler does not know ${dll}, which Qt's libraries need beside the program.")
    endif()
    get_filename_component(path ${path} REALPATH)
    list(APPEND WINDOWS_RUNTIME_DLLS ${path})
endforeach()

# Qt's own Chinese texts (its dialogs' buttons) and the licence texts, from the Debian packages of the same
# sources (qttranslations5-l10n, libqt5core5a, the mingw-w64 compiler's).
set(WINDOWS_TRANSLATIONS /usr/share/qt5/translations/qtbase_zh_CN.qm CACHE FILEPATH
    "Qt's Chinese translation file for the Windows program folder")
set(WINDOWS_LICENCES
    Rendavoxil=${CMAKE_SOURCE_DIR}/resources/linux/copyright
    Qt=/usr/share/doc/libqt5core5a/copyright
    Qt-translations=/usr/share/doc/qttranslations5-l10n/copyright
    LGPL-3=/usr/share/common-licenses/LGPL-3
    GPL-3=/usr/share/common-licenses/GPL-3
    GCC-runtime=/usr/share/doc/gcc-mingw-w64-base/copyright
    mingw-w64-runtime=/usr/share/doc/mingw-w64-x86-64-dev/copyright)
foreach(file ${WINDOWS_TRANSLATIONS} ${WINDOWS_LICENCES})
    string(REGEX REPLACE "^[^=]*=" "" path ${file})
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "${path} is missing (tools/deps.sh installs the package that holds it).")
    endif()
endforeach()

add_custom_target(windows_folder ALL
    BYPRODUCTS ${WINDOWS_NSIS_LISTS}
    COMMAND ${CMAKE_COMMAND} -DFOLDER=${WINDOWS_FOLDER} -DPROGRAM=$<TARGET_FILE:rendavoxil> -DSTRIP=${CMAKE_STRIP}
            -DLEARN=${RENDAVOXIL_PROGRAM_FOLDER}/Learn -DQT_PREFIX=${WINDOWS_QT_PREFIX}
            "-DRUNTIME_DLLS=${WINDOWS_RUNTIME_DLLS}" "-DTRANSLATIONS=${WINDOWS_TRANSLATIONS}"
            -DSOURCE_DIR=${CMAKE_SOURCE_DIR} "-DLICENCES=${WINDOWS_LICENCES}" -DNSIS_LISTS=${WINDOWS_NSIS_LISTS}
            -P ${CMAKE_SOURCE_DIR}/cmake/windowsfolder.cmake
    COMMENT "Making the program folder Rendavoxil/"
    VERBATIM)
add_dependencies(windows_folder rendavoxil)

find_program(MAKENSIS makensis)
set(package_outputs ${CMAKE_BINARY_DIR}/${WINDOWS_PACKAGE_NAME}.zip)
set(package_commands
    COMMAND ${CMAKE_COMMAND} -E rm -f ${WINDOWS_PACKAGE_NAME}.zip
    COMMAND ${CMAKE_COMMAND} -E tar cf ${WINDOWS_PACKAGE_NAME}.zip --format=zip Rendavoxil)
if(MAKENSIS)
    list(APPEND package_outputs ${CMAKE_BINARY_DIR}/${WINDOWS_PACKAGE_NAME}-setup.exe)
    list(APPEND package_commands
        COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DLISTS=${WINDOWS_NSIS_LISTS}
                -DICON=${CMAKE_SOURCE_DIR}/resources/windows/rendavoxil.ico
                -DOUTFILE=${CMAKE_BINARY_DIR}/${WINDOWS_PACKAGE_NAME}-setup.exe
                ${CMAKE_SOURCE_DIR}/resources/windows/installer.nsi)
else()
    message(WARNING "No makensis (Debian package nsis): the Windows package is made without its installer.")
endif()
# The lists name every file of the folder with its time: they change when the folder does.
add_custom_command(OUTPUT ${package_outputs} ${package_commands}
    DEPENDS ${WINDOWS_NSIS_LISTS} ${CMAKE_SOURCE_DIR}/resources/windows/installer.nsi
            ${CMAKE_SOURCE_DIR}/resources/windows/rendavoxil.ico
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Making ${WINDOWS_PACKAGE_NAME}.zip and the installer"
    VERBATIM)
add_custom_target(windows_package DEPENDS ${package_outputs})
add_dependencies(windows_package windows_folder)
