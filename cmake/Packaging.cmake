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
               ${PROJECT_SOURCE_DIR}/man/karel.5 ${PROJECT_SOURCE_DIR}/man/karel-server.8
               ${KAREL_DOC_BUILD}/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${KAREL_DOC_BUILD}/${name}.gz
                     COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${source} ${KAREL_DOC_BUILD}/${name}.gz
                     DEPENDS ${source} VERBATIM)
  list(APPEND KAREL_COMPRESSED ${KAREL_DOC_BUILD}/${name}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${KAREL_COMPRESSED})

install(TARGETS karel karel-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT karel)
install(FILES ${KAREL_DOC_BUILD}/karel.1.gz ${KAREL_DOC_BUILD}/karel-check.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT karel)
# The language guide.
install(FILES ${KAREL_DOC_BUILD}/karel.5.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man5
        COMPONENT karel)
install(FILES ${KAREL_DOC_BUILD}/copyright ${KAREL_DOC_BUILD}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT karel)
# The lesson pack as pupils and teachers use it; the generator of its worlds stays behind.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/karel/examples COMPONENT karel
        FILES_MATCHING PATTERN "*.KAR" PATTERN "*.TAVOITE" PATTERN "*.KGB" PATTERN "README.md")

# The class server, a package of its own: a pupil's machine needs neither its libraries nor its
# service. Its site is the page's build (make site) when there is one; without it the server
# answers the API alone. The service's own files (the unit, its options) are packed but left out
# of make install, which is for trying things out under a PREFIX and starts no service.
set(KAREL_SERVER_SITE_BUILD "${PROJECT_SOURCE_DIR}/build-web/site"
    CACHE PATH "The page's site that the server's package ships (make site builds it)")
if(TARGET karel-server)
  install(TARGETS karel-server RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
  install(FILES ${KAREL_DOC_BUILD}/karel-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
          COMPONENT server)
  install(FILES ${KAREL_DOC_BUILD}/copyright ${KAREL_DOC_BUILD}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/karel-server COMPONENT server)
  # The page's font is Debian's own (fonts-dejavu-core): a link to it rather than a copy, relative
  # within /usr as Debian wants it.
  set(site_dir ${CMAKE_INSTALL_DATADIR}/karel/site)
  install(DIRECTORY ${KAREL_SERVER_SITE_BUILD}/ DESTINATION ${site_dir} COMPONENT server OPTIONAL
          PATTERN DejaVuSansMono.ttf EXCLUDE)
  install(CODE "
    if(EXISTS \"${KAREL_SERVER_SITE_BUILD}/DejaVuSansMono.ttf\")
      set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${site_dir}/DejaVuSansMono.ttf\")
      message(STATUS \"Installing: \${link}\")
      set(font /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf)
      if(\"\${CMAKE_INSTALL_PREFIX}\" STREQUAL /usr)
        set(font ../../fonts/truetype/dejavu/DejaVuSansMono.ttf)
      endif()
      file(CREATE_LINK \${font} \"\${link}\" SYMBOLIC)
    endif()" COMPONENT server)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/server/karel-server.service
          DESTINATION /lib/systemd/system COMPONENT server_system EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/server/karel-server.default
          DESTINATION /etc/default RENAME karel-server COMPONENT server_system EXCLUDE_FROM_ALL)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME karel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(KAREL_SUMMARY "teaching environment for the Karel robot language")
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
  set(CPACK_DEBIAN_KAREL_PACKAGE_DEPENDS "libc6, libstdc++6, libncursesw6, libtinfo6")
  string(JOIN ", " KAREL_SERVER_LIBRARIES "" libc6 libstdc++6 libsqlite3-0 libpq5 libsodium23 libssl3
         libzip4 libcpp-httplib0.11)
endif()

# One package per group: karel, and karel-server when the server is built. Both come from one
# source, so they share its changelog and copyright.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_SOURCE karel)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_KAREL_GROUP karel)
set(CPACK_DEBIAN_KAREL_PACKAGE_NAME karel)
# Each package's first line is its own summary: CPack would put one summary
# (CPACK_PACKAGE_DESCRIPTION_SUMMARY) before every package's description, so that one stays unset.
set(CPACK_DEBIAN_KAREL_DESCRIPTION "${KAREL_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_COMPONENTS_ALL karel)
if(TARGET karel-server)
  list(APPEND CPACK_COMPONENTS_ALL server server_system)
  set(CPACK_COMPONENT_SERVER_GROUP server)
  set(CPACK_COMPONENT_SERVER_SYSTEM_GROUP server)
  set(CPACK_DEBIAN_SERVER_PACKAGE_NAME karel-server)
  set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION education)
  set(CPACK_DEBIAN_SERVER_DESCRIPTION "class server for Karel: pupils' sign-in, hand-in and the teacher's view
karel-server serves Karel's page to a school's pupils and keeps their work:
pupils sign in to their class with a word, hand in programs that are graded at
once with the same grader as karel-check, and the teacher follows the class in
a table of pupils and exercises, with CSV and zip exports.

It keeps its data in SQLite under /var/lib/karel-server, or in PostgreSQL for
several server processes. The systemd unit runs it as its own system user,
listening on localhost until configured.")
  # karel brings the lesson pack the server offers as assignments; adduser makes the service's
  # user; the page's font is a link to fonts-dejavu-core's. The libraries come from dpkg-shlibdeps, or are named below without it.
  set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS
      "karel (= ${PROJECT_VERSION}), adduser, fonts-dejavu-core${KAREL_SERVER_LIBRARIES}")
  set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
      ${PROJECT_SOURCE_DIR}/packaging/server/conffiles ${PROJECT_SOURCE_DIR}/packaging/server/postinst
      ${PROJECT_SOURCE_DIR}/packaging/server/prerm ${PROJECT_SOURCE_DIR}/packaging/server/postrm)
endif()
include(CPack)
