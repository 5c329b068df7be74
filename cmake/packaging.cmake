# The suite's place on a Linux system: the programs go to bin/ (each
# drello_program installs itself), the documentation and the sample control
# files that drello-install copies into a new site to share/drello/, a manual
# page for each program to share/man/man1/. The data folder is also laid out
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

set(DRELLO_MAN_PAGES artsend dialsys joblist spoolsum grpdirs drello-install)
foreach(page ${DRELLO_MAN_PAGES})
  install(FILES ${PROJECT_SOURCE_DIR}/man/${page}.1 DESTINATION share/man/man1)
endforeach()

# A Debian package: cpack -G DEB in the build folder.
set(CPACK_PACKAGE_NAME drello)
set(CPACK_PACKAGE_VERSION 1.1.5)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode programs for a UUCP mail and news site")
set(CPACK_PACKAGE_DESCRIPTION
  "DRELLO 1.1 Release 5: artsend posts news articles, dialsys calls a neighbour through a Hayes modem, joblist and spoolsum show the UUCP queue, grpdirs creates the news tree and drello-install lays out a new site.")
set(CPACK_PACKAGE_CONTACT "DRELLO maintainers <drello@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
include(CPack)
