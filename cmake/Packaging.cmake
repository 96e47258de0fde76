# Installing (make install / uninstall) and the Debian package (make deb), in one place.
include(GNUInstallDirs)

# Who answers for the package: its Maintainer field, the changelog's signature and the
# copyright file's contact.
set(KAREL_MAINTAINER "Karel-projekti <karel@karel-opetus.fi>")

# Man pages and the changelog are installed compressed, as Debian wants them: gzip -9 without
# the name and time stamp, so that the same sources give the same bytes.
set(KAREL_DOC_BUILD ${CMAKE_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${KAREL_DOC_BUILD}/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${KAREL_DOC_BUILD}/copyright @ONLY)
set(KAREL_COMPRESSED)
foreach(source ${PROJECT_SOURCE_DIR}/man/karel.1 ${PROJECT_SOURCE_DIR}/man/karel-check.1
               ${PROJECT_SOURCE_DIR}/man/karel.5 ${KAREL_DOC_BUILD}/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${KAREL_DOC_BUILD}/${name}.gz
                     COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${source} ${KAREL_DOC_BUILD}/${name}.gz
                     DEPENDS ${source} VERBATIM)
  list(APPEND KAREL_COMPRESSED ${KAREL_DOC_BUILD}/${name}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${KAREL_COMPRESSED})

install(TARGETS karel karel-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KAREL_DOC_BUILD}/karel.1.gz ${KAREL_DOC_BUILD}/karel-check.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The language guide.
install(FILES ${KAREL_DOC_BUILD}/karel.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES ${KAREL_DOC_BUILD}/copyright ${KAREL_DOC_BUILD}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The lesson pack as pupils and teachers use it; the generator of its worlds stays behind.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/karel/examples
        FILES_MATCHING PATTERN "*.KAR" PATTERN "*.TAVOITE" PATTERN "*.KGB" PATTERN "README.md")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME karel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teaching environment for the Karel robot language")
# Debian shows the long description as it stands: lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "A full-screen, Finnish-language environment for learning to program with Karel
the robot: write a Karel program, design the robot's world, and watch the
program run step by step or at nine speeds, in an 80x25 terminal.

karel-check grades pupils' programs without the screen, against a goal world,
as text, CSV, JSON Lines, TAP or JUnit XML for course systems. A lesson pack of
twelve exercises, from the first MOVE to recursion, comes with it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KAREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps names the libraries the binaries link, ncursesw and tinfo among them; without
# it the runtime libraries are named by hand.
find_program(KAREL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KAREL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libncursesw6, libtinfo6")
endif()
include(CPack)
