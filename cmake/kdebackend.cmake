# The KDE Plasma desktop on Wayland, part of the Linux backend: KWin's fake input on the program's Wayland
# connection, its scripts and its screenshots over D-Bus.
find_package(Qt5 REQUIRED COMPONENTS DBus)
file(GLOB KDE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/wayland/kde/*.cpp
     ${CMAKE_SOURCE_DIR}/platform/wayland/kde/*.h)
target_sources(rvx_platform_unix PRIVATE ${KDE_SOURCES})
target_link_libraries(rvx_platform_unix PUBLIC Qt5::DBus)
