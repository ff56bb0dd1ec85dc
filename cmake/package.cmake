# The Debian packages, `make deb`: build/polivista_VERSION_ARCH.deb, the demo, and, where the
# converter is built, build/ascconv_VERSION_ARCH.deb, made by CPack from the installation of
# each component under /usr, their programs stripped and their dependencies found by
# dpkg-shlibdeps: the demo's need nothing of the converter's (assimp, draco).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME polivista)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PACKAGE_MAINTAINER}")
# Each package's description, its first line the summary (no summary for all: CPack would put it
# before each).
set(CPACK_COMPONENT_POLIVISTA_DESCRIPTION
    "VGA-era real-time 3D demonstration of spinning meshes
polivista and dudidaz re-create a real-time 3D demonstration written for DOS
and VGA. They load a 3D Studio ASCII mesh (.asc), centre it, fit it to a fixed
size and show it spinning in 320x200 with 256 colours, as a wireframe or
flat-shaded under one light, with keys for the mode, the colour ramp and the
light. polivista paints the faces from the farthest to the nearest and reports
its frame rate; dudidaz paints them in the order of the file. Their text is
Spanish.
.
They run on a small emulated PC that shows its screen in a window (SDL2), or
runs headless and repeatable to the byte for scripts, writing PNG captures and
animated GIF recordings. Sample models come with them; the package ascconv
converts models of today's formats for them.")
set(CPACK_DEBIAN_POLIVISTA_PACKAGE_NAME polivista)
set(CPACK_DEBIAN_ASCCONV_PACKAGE_NAME ascconv)
set(CPACK_DEBIAN_ASCCONV_PACKAGE_SUGGESTS polivista)
set(CPACK_COMPONENT_ASCCONV_DESCRIPTION
    "converter of 3D models to and from 3D Studio ASCII meshes
ascconv brings a model of today's formats (OBJ, STL, PLY, glTF, FBX, 3DS,
COLLADA, ...) into the 3D Studio ASCII mesh (.asc) that the demonstrations
polivista and dudidaz show, simplifying larger ones to what they can show, and
takes an .asc out to those formats.")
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
# A package of each component; the licence file stays out of them.
set(CPACK_COMPONENTS_ALL polivista)
if(TARGET ascconv)
  list(APPEND CPACK_COMPONENTS_ALL ascconv)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
include(CPack)
