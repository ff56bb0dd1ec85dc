# The Debian package, `make deb`: build/polivista_VERSION_ARCH.deb, made by CPack from the
# installation under /usr, its programs stripped and its dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME polivista)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "VGA-era real-time 3D demonstration of spinning meshes")
set(CPACK_PACKAGE_DESCRIPTION
    "polivista and dudidaz re-create a real-time 3D demonstration written for DOS
and VGA. They load a 3D Studio ASCII mesh (.asc), centre it, fit it to a fixed
size and show it spinning in 320x200 with 256 colours, as a wireframe or
flat-shaded under one light, with keys for the mode, the colour ramp and the
light. polivista paints the faces from the farthest to the nearest and reports
its frame rate; dudidaz paints them in the order of the file. Their text is
Spanish.
.
They run on a small emulated PC that shows its screen in a window (SDL2), or
runs headless and repeatable to the byte for scripts, writing PNG captures and
animated GIF recordings. Sample models come with them, and ascconv converts
models between .asc and today's formats (OBJ, STL, PLY, glTF, 3DS, ...),
simplifying larger ones to what the programs can show.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed with the prefix /usr below DESTDIR, so the pages are filled in with /usr and not with
# CPack's staging directory.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package-directories.cmake)
# One package of the one component: the licence file stays out of it.
set(CPACK_COMPONENTS_ALL polivista)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
