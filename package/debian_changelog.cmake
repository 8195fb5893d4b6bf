# Run by CPack after it has staged the files of the Debian package: puts the
# Debian changelog in the package, compressed as Debian wants it, naming the
# package's version and maintainer as they stand when the package is built
# (so that `cpack -D CPACK_DEBIAN_PACKAGE_MAINTAINER=...` names the right one).
if(CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL "")
  message(FATAL_ERROR "A package names its maintainer: configure with "
                      "-DMIDLINE_MAINTAINER='Your Name <you@example.org>'.")
endif()

set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(maintainer "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
set(doc_dir "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in" "${doc_dir}/changelog.Debian" @ONLY)
execute_process(COMMAND gzip -9nf "${doc_dir}/changelog.Debian" COMMAND_ERROR_IS_FATAL ANY)
