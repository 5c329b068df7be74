# The suite's place on a Linux system: the programs go to bin/ (each
# drello_program installs itself), the documentation and the sample control
# files that drello-install copies into a new site to share/drello/, the
# manual pages to share/man/. The data folder is also laid out
# in the build folder (build/share/drello beside build/bin), so a
# drello-install run from the build finds it the same way an installed one
# does.
set(DRELLO_DATA_FILES active batcher.cfg dist drello.doc headers l.sys modrecdg sys)
foreach(file ${DRELLO_DATA_FILES})
  configure_file(${PROJECT_SOURCE_DIR}/sample/dist/${file} ${CMAKE_BINARY_DIR}/share/drello/${file} COPYONLY)
  install(FILES ${PROJECT_SOURCE_DIR}/sample/dist/${file} DESTINATION share/drello)
endforeach()
# The sample batch sender: sends the batch files artsend fills as rnews jobs
# of Taylor UUCP (not a program of the suite; run by cron or by hand).
configure_file(${PROJECT_SOURCE_DIR}/sample/sendbatches.sh ${CMAKE_BINARY_DIR}/share/drello/sendbatches.sh COPYONLY)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/sample/sendbatches.sh DESTINATION share/drello)

# The manual pages, compressed as a Linux system keeps them: one per program in
# section 1 (section 8 for drello-expire, which cron runs, and drello-rnews,
# which uuxqt runs), the site's files in section 5.
set(DRELLO_MAN_PAGES artsend.1 dialsys.1 joblist.1 spoolsum.1 grpdirs.1 drello-install.1 drello.5 drello-expire.8
    drello-rnews.8)
set(DRELLO_MAN_GZ "")
foreach(page ${DRELLO_MAN_PAGES})
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${page})
  set(gz ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/man/${page} > ${gz}
    DEPENDS ${PROJECT_SOURCE_DIR}/man/${page} VERBATIM)
  list(APPEND DRELLO_MAN_GZ ${gz})
  install(FILES ${gz} DESTINATION share/man/man${section})
endforeach()

# The package's documentation: the README (the newcomer's guide drello.doc
# points at), the terms of use and the changelog, in share/doc/drello.
set(DRELLO_MAINTAINER "DRELLO maintainers <drello@example.org>" CACHE STRING
    "Name and mail address of whoever builds and distributes the package")
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog.gz ${CMAKE_BINARY_DIR}/doc/README.md.gz
  COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/doc/changelog > ${CMAKE_BINARY_DIR}/doc/changelog.gz
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/README.md > ${CMAKE_BINARY_DIR}/doc/README.md.gz
  DEPENDS ${CMAKE_BINARY_DIR}/doc/changelog ${PROJECT_SOURCE_DIR}/README.md VERBATIM)
add_custom_target(drello_docs ALL DEPENDS ${DRELLO_MAN_GZ} ${CMAKE_BINARY_DIR}/doc/changelog.gz
                  ${CMAKE_BINARY_DIR}/doc/README.md.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/doc/changelog.gz
              ${CMAKE_BINARY_DIR}/doc/README.md.gz
        DESTINATION share/doc/drello)

# A Debian package: cpack -G DEB in the build folder, with the programs
# stripped as Debian ships them.
set(CPACK_PACKAGE_NAME drello)
set(CPACK_PACKAGE_VERSION 1.1.5)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode programs for a UUCP mail and news site")
set(CPACK_PACKAGE_DESCRIPTION "DRELLO 1.1 Release 5: artsend posts news articles, dialsys calls a
neighbour through a Hayes modem, joblist and spoolsum show the UUCP
queue, grpdirs creates the news tree and drello-install lays out a new
site.")
set(CPACK_PACKAGE_CONTACT "${DRELLO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DRELLO_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS uucp)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "inn2, socat")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
