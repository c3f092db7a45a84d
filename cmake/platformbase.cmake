# The platform layer's own part as the library rvx_platform_base, the lowest layer: the services' interfaces, their
# result and names, and the desktop that holds them (plain C++, for every backend and the recording fake); and the
# functions of the system itself, not of its desktop, that the layers above call: the block cipher, the system's
# code page and what a file shares with its name, one implementation for each system, the same for the program
# and its tests. Its include folder holds the headers of platform/ with its backends' folders, and nothing above.
# RENDAVOXIL_ROOT is the source tree's root.
include(${RENDAVOXIL_ROOT}/cmake/layers.cmake)
if(NOT TARGET rvx_platform_base)
    file(GLOB PLATFORM_BASE_SOURCES CONFIGURE_DEPENDS ${RENDAVOXIL_ROOT}/platform/*.cpp ${RENDAVOXIL_ROOT}/platform/*.h
         ${RENDAVOXIL_ROOT}/platform/services/*.h)
    if(WIN32)
        set(RVX_PLATFORM_SYSTEM_SOURCES cngcipher.cpp systemcodepage.cpp fileidentity.cpp widetext.cpp widetext.h)
        list(TRANSFORM RVX_PLATFORM_SYSTEM_SOURCES PREPEND ${RENDAVOXIL_ROOT}/platform/win32/)
    else()
        # The cipher library; Windows has a cipher of its own (CNG).
        find_package(OpenSSL REQUIRED COMPONENTS Crypto)
        set(RVX_PLATFORM_SYSTEM_SOURCES opensslcipher.cpp systemcodepage.cpp fileidentity.cpp)
        list(TRANSFORM RVX_PLATFORM_SYSTEM_SOURCES PREPEND ${RENDAVOXIL_ROOT}/platform/posix/)
    endif()
    add_library(rvx_platform_base STATIC ${PLATFORM_BASE_SOURCES} ${RVX_PLATFORM_SYSTEM_SOURCES})
    rvx_layer_headers(rvx_platform_base platform)
    if(WIN32)
        # Windows 7 and later.
        target_compile_definitions(rvx_platform_base PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
        target_link_libraries(rvx_platform_base PUBLIC bcrypt)
    else()
        target_link_libraries(rvx_platform_base PUBLIC OpenSSL::Crypto)
    endif()
endif()
