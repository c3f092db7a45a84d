# The platform layer's own part as the library rvx_platform_base: the services' interfaces, their result and
# names, and the desktop that holds them; plain C++, for every backend and the recording fake.
# RENDAVOXIL_ROOT is the source tree's root.
if(NOT TARGET rvx_platform_base)
    file(GLOB PLATFORM_BASE_SOURCES CONFIGURE_DEPENDS ${RENDAVOXIL_ROOT}/platform/*.cpp ${RENDAVOXIL_ROOT}/platform/*.h
         ${RENDAVOXIL_ROOT}/platform/services/*.h)
    add_library(rvx_platform_base STATIC ${PLATFORM_BASE_SOURCES})
    target_include_directories(rvx_platform_base PUBLIC ${RENDAVOXIL_ROOT})
endif()
