# From Linux: the Windows backend and its test program, cross-built with mingw-w64 as a project of their own,
# and their cases run under wine as the tests win32_<case>. One wine prefix per test run, made by the fixture
# win32_prefix and removed by win32_prefix_cleanup; the cases take turns on it.
find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(WINE64 wine64 PATHS /usr/lib/wine)
if(NOT MINGW_CXX OR NOT WINE64)
    message(WARNING "No x86_64-w64-mingw32-g++-posix or wine64 (tools/deps.sh installs them): "
                    "the Windows backend is neither built nor tested.")
    return()
endif()

include(ExternalProject)
set(WIN32_CROSS_DIR ${CMAKE_BINARY_DIR}/win32-cross)
ExternalProject_Add(rvx_win32_cross
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/win32
    BINARY_DIR ${WIN32_CROSS_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")

include(${CMAKE_SOURCE_DIR}/cmake/win32testcases.cmake)
set(WIN32_WINE_TEST ${CMAKE_SOURCE_DIR}/tools/wine-test.sh)
set(WIN32_PREFIX ${CMAKE_BINARY_DIR}/win32-wineprefix)
add_test(NAME win32_prefix COMMAND ${WIN32_WINE_TEST} init ${WIN32_PREFIX})
add_test(NAME win32_prefix_cleanup COMMAND ${WIN32_WINE_TEST} clean ${WIN32_PREFIX})
set_tests_properties(win32_prefix PROPERTIES FIXTURES_SETUP win32_wine RESOURCE_LOCK win32_wine TIMEOUT 300)
set_tests_properties(win32_prefix_cleanup PROPERTIES FIXTURES_CLEANUP win32_wine RESOURCE_LOCK win32_wine)
foreach(case ${WIN32_BACKEND_TEST_CASES})
    add_test(NAME win32_${case}
             COMMAND ${WIN32_WINE_TEST} run ${WIN32_PREFIX} ${WIN32_CROSS_DIR}/win32_backend_tests.exe ${case})
    set_tests_properties(win32_${case} PROPERTIES FIXTURES_REQUIRED win32_wine RESOURCE_LOCK win32_wine TIMEOUT 180)
endforeach()

# The COM client of the spreadsheet forms against the spreadsheet stand-in, registered in the prefix as
# "Excel.Application" by the fixture win32_spreadsheet_register. The cases of tests/win32/spreadsheet/comclienttests.cpp.
set(WIN32_SPREADSHEET_DIR ${WIN32_CROSS_DIR}/spreadsheet)
add_test(NAME win32_spreadsheet_register
         COMMAND ${WIN32_WINE_TEST} run ${WIN32_PREFIX} ${WIN32_SPREADSHEET_DIR}/spreadsheet_standin.exe /regserver)
set_tests_properties(win32_spreadsheet_register PROPERTIES FIXTURES_REQUIRED win32_wine FIXTURES_SETUP win32_spreadsheet
                     RESOURCE_LOCK win32_wine TIMEOUT 120 LABELS win32-spreadsheet)
foreach(case values unregistered notanswering stop exits twoapplications)
    add_test(NAME win32_spreadsheet_com_${case}
             COMMAND ${WIN32_WINE_TEST} run ${WIN32_PREFIX} ${WIN32_SPREADSHEET_DIR}/com_client_tests.exe ${case})
    set_tests_properties(win32_spreadsheet_com_${case} PROPERTIES FIXTURES_REQUIRED "win32_wine;win32_spreadsheet"
                         RESOURCE_LOCK win32_wine TIMEOUT 120 LABELS win32-spreadsheet)
endforeach()
