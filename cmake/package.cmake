# The Debian package of an installation (cmake/programfiles.cmake): `cpack -G DEB` in the build folder, once the
# program is built (./run --package does both). Its dependencies come from the libraries the program links
# (dpkg-shlibdeps); what it only uses when present is recommended.

# Installing (and packaging) needs the program, not every test and benchmark of the build folder.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rendavoxil)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Rendavoxil developers")
set(CPACK_PACKAGE_CONTACT "${RENDAVOXIL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop automation with scripts")
# The summary is the first line; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Rendavoxil runs scripts written in its own line-oriented language (.rvx
files): they move the mouse, press keys, capture the screen, find pictures
on it and read text from it, work with files, CSV tables, spreadsheets and
HTTP requests, and talk to the user in dialogs. Scripts are written and run
in the program's window, started by system-wide hotkeys, or run from the
command line with their output on the terminal.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Chinese text in the window and Qt's own dialogs, opening folders and addresses, the .rvx file type, the
# office that the spreadsheet functions drive, and the window on a Wayland compositor (without it the window is
# an X client of XWayland there).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-wqy-microhei | fonts-noto-cjk, qttranslations5-l10n, xdg-utils, shared-mime-info, libreoffice-calc, qtwayland5")

# LibreOffice's UNO libraries load companions that live only in LibreOffice's program folder, so a program
# that links them must search that folder. The checker is told so.
if(RENDAVOXIL_HAVE_OFFICE)
    file(WRITE ${RENDAVOXIL_GENERATED}/lintian-overrides
         "# The spreadsheet functions link LibreOffice's UNO libraries, which load their private companions\n"
         "# (libreglo.so, libunoidllo.so, libxmlreaderlo.so) from LibreOffice's program folder only.\n"
         "rendavoxil: custom-library-search-path RUNPATH ${LIBREOFFICE_PROGRAM_DIR} [usr/bin/rendavoxil]\n")
    install(FILES ${RENDAVOXIL_GENERATED}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
            RENAME rendavoxil)
endif()

include(CPack)
