# From Linux: the Windows program, cross-built with mingw-w64 and tested under wine (CTest label "wine").
#
# With RENDAVOXIL_WINDOWS_PROGRAM (the default), every build also builds the whole Windows program with
# tools/windows-build.sh into build-windows/ (Qt for mingw-w64 is built first, once per machine: about 15 minutes
# on two cores), and the tests run it: the golden scripts and guide examples, a console run, the window, the
# installer (tests/windows/*.py and the golden test), all in one wine session per test run (tools/wine-session.sh:
# a private desktop and a wine prefix, made by the fixture windows_session and ended by windows_session_end).
# Without it, only the Windows backend and its test program are cross-built, as a project of their own.
#
# Either way the backend's cases run as the tests win32_<case>, each on a private desktop, in a wine prefix made
# for the run by the fixture win32_prefix; the cases take turns on it.
option(RENDAVOXIL_WINDOWS_PROGRAM "Cross-build the whole Windows program with Qt for mingw-w64 and test it under wine" ON)
find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(WINE64 wine64 PATHS /usr/lib/wine)
if(NOT MINGW_CXX OR NOT WINE64)
    message(WARNING "No x86_64-w64-mingw32-g++-posix or wine64 (tools/deps.sh installs them): "
                    "the Windows program is neither built nor tested.")
    return()
endif()

if(RENDAVOXIL_WINDOWS_PROGRAM)
    set(WINDOWS_BUILD ${CMAKE_SOURCE_DIR}/build-windows)
    add_custom_target(rvx_windows_program ALL
        COMMAND ${CMAKE_SOURCE_DIR}/tools/windows-build.sh --package
        COMMENT "Building the Windows program into build-windows/ (tools/windows-build.sh)"
        VERBATIM)
    set(WIN32_BACKEND_TESTS ${WINDOWS_BUILD}/tests/win32/win32_backend_tests.exe)
    set(WIN32_SPREADSHEET_DIR ${WINDOWS_BUILD}/tests/win32/spreadsheet)
else()
    include(ExternalProject)
    set(WIN32_CROSS_DIR ${CMAKE_BINARY_DIR}/win32-cross)
    ExternalProject_Add(rvx_win32_cross
        SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/win32
        BINARY_DIR ${WIN32_CROSS_DIR}
        CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
        BUILD_ALWAYS ON
        INSTALL_COMMAND "")
    set(WIN32_BACKEND_TESTS ${WIN32_CROSS_DIR}/win32_backend_tests.exe)
    set(WIN32_SPREADSHEET_DIR ${WIN32_CROSS_DIR}/spreadsheet)
endif()

include(${CMAKE_SOURCE_DIR}/cmake/win32testcases.cmake)
set(WIN32_WINE_TEST ${CMAKE_SOURCE_DIR}/tools/wine-test.sh)
set(WIN32_PREFIX ${CMAKE_BINARY_DIR}/win32-wineprefix)
add_test(NAME win32_prefix COMMAND ${WIN32_WINE_TEST} init ${WIN32_PREFIX})
add_test(NAME win32_prefix_cleanup COMMAND ${WIN32_WINE_TEST} clean ${WIN32_PREFIX})
set_tests_properties(win32_prefix PROPERTIES FIXTURES_SETUP win32_wine RESOURCE_LOCK win32_wine TIMEOUT 300 LABELS wine)
set_tests_properties(win32_prefix_cleanup PROPERTIES FIXTURES_CLEANUP win32_wine RESOURCE_LOCK win32_wine LABELS wine)
foreach(case ${WIN32_BACKEND_TEST_CASES})
    add_test(NAME win32_${case} COMMAND ${WIN32_WINE_TEST} run ${WIN32_PREFIX} ${WIN32_BACKEND_TESTS} ${case})
    set_tests_properties(win32_${case} PROPERTIES FIXTURES_REQUIRED win32_wine RESOURCE_LOCK win32_wine TIMEOUT 180
                         LABELS wine)
endforeach()

# The COM client of the spreadsheet forms against the spreadsheet stand-in, registered in the prefix as
# "Excel.Application" by the fixture win32_spreadsheet_register. The cases of tests/win32/spreadsheet/comclienttests.cpp.
add_test(NAME win32_spreadsheet_register
         COMMAND ${WIN32_WINE_TEST} run ${WIN32_PREFIX} ${WIN32_SPREADSHEET_DIR}/spreadsheet_standin.exe /regserver)
set_tests_properties(win32_spreadsheet_register PROPERTIES FIXTURES_REQUIRED win32_wine FIXTURES_SETUP win32_spreadsheet
                     RESOURCE_LOCK win32_wine TIMEOUT 120 LABELS "wine;win32-spreadsheet")
foreach(case values unregistered notanswering stop stopduringstart exits twoapplications)
    add_test(NAME win32_spreadsheet_com_${case}
             COMMAND ${WIN32_WINE_TEST} run ${WIN32_PREFIX} ${WIN32_SPREADSHEET_DIR}/com_client_tests.exe ${case})
    set_tests_properties(win32_spreadsheet_com_${case} PROPERTIES FIXTURES_REQUIRED "win32_wine;win32_spreadsheet"
                         RESOURCE_LOCK win32_wine TIMEOUT 120 LABELS "wine;win32-spreadsheet")
endforeach()

if(NOT RENDAVOXIL_WINDOWS_PROGRAM)
    return()
endif()

# The Windows program's own tests, in one wine session.
set(WINDOWS_PROGRAM ${WINDOWS_BUILD}/Rendavoxil/Rendavoxil.exe)
set(WINDOWS_SETUP ${WINDOWS_BUILD}/rendavoxil-${PROJECT_VERSION}-win64-setup.exe)
set(WINE_SESSION_TOOL ${CMAKE_SOURCE_DIR}/tools/wine-session.sh)
set(WINE_SESSION ${CMAKE_BINARY_DIR}/wine-session)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME windows_session COMMAND ${WINE_SESSION_TOOL} start ${WINE_SESSION})
add_test(NAME windows_session_end COMMAND ${WINE_SESSION_TOOL} stop ${WINE_SESSION})
set_tests_properties(windows_session PROPERTIES FIXTURES_SETUP windows_wine TIMEOUT 300 LABELS wine)
set_tests_properties(windows_session_end PROPERTIES FIXTURES_CLEANUP windows_wine LABELS wine)
# A test that runs its command in the session.
function(add_windows_test name)
    add_test(NAME windows_${name} COMMAND ${WINE_SESSION_TOOL} run ${WINE_SESSION} ${ARGN})
    set_tests_properties(windows_${name} PROPERTIES FIXTURES_REQUIRED windows_wine TIMEOUT 600 LABELS wine)
endfunction()
set(tests_folder ${CMAKE_SOURCE_DIR}/tests/windows)
add_windows_test(golden env RENDAVOXIL_TEST_WINE=${WINE64} RENDAVOXIL_TEST_WINDOWS_PROGRAM=${WINDOWS_PROGRAM}
                 $<TARGET_FILE:test_scripts_golden>)
add_windows_test(console ${Python3_EXECUTABLE} ${tests_folder}/console.py ${WINDOWS_PROGRAM})
add_windows_test(codepage ${Python3_EXECUTABLE} ${tests_folder}/codepage.py ${WINDOWS_PROGRAM})
add_windows_test(window ${Python3_EXECUTABLE} ${tests_folder}/window.py ${WINDOWS_PROGRAM}
                 ${CMAKE_BINARY_DIR}/windows-screenshots)
add_windows_test(typing ${Python3_EXECUTABLE} ${tests_folder}/typing.py ${WINDOWS_PROGRAM})
# The installer makes a prefix of its own, on a desktop of its own.
find_program(WINESERVER wineserver PATHS /usr/lib/wine)
add_test(NAME windows_installer COMMAND ${CMAKE_SOURCE_DIR}/tools/with-desktop.sh ${Python3_EXECUTABLE}
                                        ${tests_folder}/installer.py ${WINDOWS_SETUP} ${CMAKE_BINARY_DIR}/installer-prefix)
set_tests_properties(windows_installer PROPERTIES ENVIRONMENT "WINE=${WINE64};WINESERVER=${WINESERVER}" TIMEOUT 600
                     LABELS wine)
# The window and typing tests move the pointer and the focus of the session's desktop and read its clipboard, which
# scripts of the golden test write.
set_tests_properties(windows_window windows_golden windows_typing PROPERTIES RESOURCE_LOCK windows_desktop)

# The spreadsheet forms of the Windows program through COM automation of "Excel.Application", in the session, against
# the stand-in registered in its prefix: the spreadsheet tests of tests/excel with the same expected output as
# against LibreOffice Calc on Linux, and how runs end (tst_spreadsheetcom, which presses Ctrl+T on the desktop).
set(SPREADSHEET_STANDIN ${WIN32_SPREADSHEET_DIR}/spreadsheet_standin.exe)
add_windows_test(spreadsheet_register ${WINE64} ${SPREADSHEET_STANDIN} /regserver)
set_tests_properties(windows_spreadsheet_register PROPERTIES FIXTURES_SETUP windows_spreadsheet
                     LABELS "wine;win32-spreadsheet")
foreach(test spreadsheetforms spreadsheetscripts spreadsheetcom)
    add_windows_test(${test} env RENDAVOXIL_TEST_WINE=${WINE64} RENDAVOXIL_TEST_WINDOWS_PROGRAM=${WINDOWS_PROGRAM}
                     RENDAVOXIL_TEST_STANDIN=${SPREADSHEET_STANDIN} $<TARGET_FILE:test_excel_${test}>)
    set_tests_properties(windows_${test} PROPERTIES FIXTURES_REQUIRED "windows_wine;windows_spreadsheet"
                         RESOURCE_LOCK windows_spreadsheet LABELS "wine;win32-spreadsheet")
endforeach()
set_tests_properties(windows_spreadsheetcom PROPERTIES RESOURCE_LOCK "windows_spreadsheet;windows_desktop")
