# SPDX-License-Identifier: GPL-3.0-or-later
# Everything a desktop installation needs beyond the two programs: desktop
# entry, AppStream metainfo, theme icons, manual pages, documents; and the
# Debian package built from that install tree by CPack.
#
# Included last from the top-level list file, so the program targets exist.

set(velkor_pkg_src ${CMAKE_CURRENT_LIST_DIR})
set(velkor_pkg_bin ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${velkor_pkg_bin})

include(GNUInstallDirs)

if(TARGET velkor-calc)
  install(TARGETS velkor-calc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${velkor_pkg_src}/velkor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${velkor_pkg_src}/velkor.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Fixed-size theme icons. The window's icon drawing is wider than high; a
# square copy of it is rendered, so no size is squeezed or padded by guess.
# The scalable icon is installed with the pictures.
find_program(VELKOR_RSVG_CONVERT rsvg-convert REQUIRED)
set(velkor_icon_svg ${velkor_pkg_src}/velkor-icon-square.svg)
set(velkor_icon_pngs)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${velkor_pkg_bin}/icons/${size}x${size}/velkor.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${velkor_pkg_bin}/icons/${size}x${size}
    COMMAND ${VELKOR_RSVG_CONVERT} --width=${size} --height=${size} --format=png --output=${png} ${velkor_icon_svg}
    DEPENDS ${velkor_icon_svg}
    COMMENT "Rendering the ${size} x ${size} icon"
    VERBATIM)
  list(APPEND velkor_icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Manual pages and the changelog go in compressed the way Debian expects
# them: gzip -9 without name and time stamp, so two builds are identical.
find_program(VELKOR_GZIP gzip REQUIRED)
# Debian wants "Name <address>" here and in the changelog; we have no address
# to give, so the default is the bare name (lintian's two complaints about it
# are let through by packaging/validate, loudly). Set a full contact with
# -DVELKOR_DEB_MAINTAINER="Name <address>", or through DEBFULLNAME and
# DEBEMAIL as for Debian's own packaging tools.
set(velkor_default_maintainer "Velkor developers")
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if(DEFINED ENV{DEBFULLNAME} AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(velkor_default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  else()
    set(velkor_default_maintainer "Velkor developers <$ENV{DEBEMAIL}>")
  endif()
endif()
set(VELKOR_DEB_MAINTAINER "${velkor_default_maintainer}" CACHE STRING "Maintainer of the Debian package")
if(VELKOR_DEB_MAINTAINER MATCHES "<")
  set(velkor_changelog_signer "${VELKOR_DEB_MAINTAINER}")
else()
  set(velkor_changelog_signer "${VELKOR_DEB_MAINTAINER} <>")
endif()
configure_file(${velkor_pkg_src}/changelog.in ${velkor_pkg_bin}/changelog @ONLY)
set(velkor_gz)
foreach(src velkor.1 velkor-calc.1 changelog)
  if(src STREQUAL "changelog")
    set(in ${velkor_pkg_bin}/changelog)
  else()
    set(in ${velkor_pkg_src}/${src})
  endif()
  set(out ${velkor_pkg_bin}/${src}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${VELKOR_GZIP} -9nc ${in} > ${out}
    DEPENDS ${in}
    COMMENT "Compressing ${src}")
  list(APPEND velkor_gz ${out})
endforeach()
install(FILES ${velkor_pkg_bin}/velkor.1.gz ${velkor_pkg_bin}/velkor-calc.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

add_custom_target(velkor_packaging_files ALL DEPENDS ${velkor_icon_pngs} ${velkor_gz})

# Documents.
set(velkor_docdir ${CMAKE_INSTALL_DATADIR}/doc/velkor)
install(FILES ${velkor_pkg_src}/copyright ${velkor_pkg_bin}/changelog.gz
        DESTINATION ${velkor_docdir})
install(FILES ${PROJECT_SOURCE_DIR}/docs/screenshot.png DESTINATION ${velkor_docdir})
install(FILES ${PROJECT_SOURCE_DIR}/docs/FORMELN.md DESTINATION ${velkor_docdir} OPTIONAL)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkor)
set(CPACK_PACKAGE_VENDOR "Velkor developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "band-spread calculator for tuned RF circuits")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELKOR_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION
"Velkor is a small, exact desktop calculator for builders of tuned
radio-frequency circuits. From the wanted band, the coil and an existing
variable capacitor it designs the series and the parallel capacitor of two
circuit variants that spread the band over the capacitor's full rotation,
checks the band that standard values really give, and draws both tuning
curves.

The user interface is German. The package also holds velkor-calc, which
gives the same figures on the command line, as text, CSV or JSON.")
include(CPack)

# Validators for the desktop files and the package itself. A sanitizer
# build is never shipped, so it has no package to check.
if(VELKOR_BUILD_TESTS AND NOT VELKOR_SANITIZE)
  add_test(NAME packaging_validate
           COMMAND ${velkor_pkg_src}/validate ${PROJECT_BINARY_DIR})
  set_tests_properties(packaging_validate PROPERTIES
    SKIP_RETURN_CODE 77
    TIMEOUT 600
    # cpack re-runs the build's install step; nothing else may write the
    # build tree's install manifest at the same time.
    RUN_SERIAL ON)
endif()
