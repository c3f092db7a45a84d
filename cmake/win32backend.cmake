# The Windows backend of the platform layer as the library rvx_platform_win32, for the Windows build of the
# program and for the backend's test program. RENDAVOXIL_ROOT is the source tree's root.
include(${RENDAVOXIL_ROOT}/cmake/platformbase.cmake)
file(GLOB WIN32_BACKEND_SOURCES CONFIGURE_DEPENDS
     ${RENDAVOXIL_ROOT}/platform/win32/*.cpp ${RENDAVOXIL_ROOT}/platform/win32/*.h)
list(REMOVE_ITEM WIN32_BACKEND_SOURCES ${RVX_PLATFORM_SYSTEM_SOURCES}) # in rvx_platform_base
add_library(rvx_platform_win32 STATIC ${RENDAVOXIL_ROOT}/platform/startingconsole.h ${WIN32_BACKEND_SOURCES})
# Windows 7 and later.
target_compile_definitions(rvx_platform_win32 PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
target_link_libraries(rvx_platform_win32 PUBLIC rvx_platform_base user32 gdi32 advapi32 shell32 shlwapi ole32 ws2_32)
