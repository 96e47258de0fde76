# Installing (make install / uninstall) and the Debian package (make deb), in one place.
include(GNUInstallDirs)

install(TARGETS karel karel-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/karel.1 ${PROJECT_SOURCE_DIR}/man/karel-check.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The language guide.
install(FILES ${PROJECT_SOURCE_DIR}/man/karel.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
# The lesson pack as pupils and teachers use it; the generator of its worlds stays behind.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/karel/examples
        FILES_MATCHING PATTERN "*.KAR" PATTERN "*.TAVOITE" PATTERN "*.KGB" PATTERN "README.md")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME karel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teaching environment for the Karel robot language")
set(CPACK_PACKAGE_DESCRIPTION
    "A full-screen, Finnish-language environment for writing Karel robot programs, \
designing the robot's world and watching the programs run, with karel-check for grading \
programs without the screen and a lesson pack of exercises.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Karel project <karel@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://localhost/karel")
# dpkg-shlibdeps names the libraries the binaries link, ncursesw and tinfo among them; without
# it the runtime libraries are named by hand.
find_program(KAREL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KAREL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libncursesw6, libtinfo6")
endif()
include(CPack)
