# packaging.cmake -- what `cmake --install` puts where, and the Debian package
# and tarball CPack makes of it (`cd build && cpack`).
#
#   bin/                      KUBOLUX4, grafconf (programs/), scene-render, scene-import, scene-export, mtf2svg
#   share/kubolux4/           the default GRAFCARD.CFG (read when the user has none), scenes/
#   share/man/man1/           a page for each of the six programs (gzip -9n)
#   share/doc/kubolux4/       README.md, copyright, changelog.gz
#   share/applications/       kubolux4.desktop (the viewer, opening scenes: %f)
#   share/mime/packages/      kubolux4.xml (.3dd scenes, .seq sequences)
#   share/icons/hicolor/      the icon, drawn by the viewer (tools/make-icon.sh): PNGs and an SVG
set(KUBOLUX_TOOLS scene-render scene-import scene-export mtf2svg)
set(KUBOLUX_MAN_PAGES KUBOLUX4 grafconf ${KUBOLUX_TOOLS})
set(KUBOLUX_ICON_SIZES 16 24 32 48 64 128 256)

install(TARGETS ${KUBOLUX_TOOLS} RUNTIME DESTINATION bin)
install(FILES cardcfg/GRAFCARD.CFG DESTINATION share/kubolux4)
install(DIRECTORY scenes/ DESTINATION share/kubolux4/scenes)
install(FILES README.md packaging/copyright DESTINATION share/doc/kubolux4)
install(FILES packaging/kubolux4.desktop DESTINATION share/applications)
install(FILES packaging/kubolux4-mime.xml DESTINATION share/mime/packages RENAME kubolux4.xml)

# Man pages and the changelog, compressed as Debian wants them (no name or time inside).
find_program(KUBOLUX_GZIP gzip REQUIRED)
set(package_dir ${CMAKE_BINARY_DIR}/package)
set(compressed)
foreach(page ${KUBOLUX_MAN_PAGES})
  configure_file(docs/${page}.1.in ${package_dir}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${package_dir}/${page}.1.gz
    COMMAND ${KUBOLUX_GZIP} -9nkf ${package_dir}/${page}.1
    DEPENDS ${package_dir}/${page}.1 VERBATIM)
  list(APPEND compressed ${package_dir}/${page}.1.gz)
  install(FILES ${package_dir}/${page}.1.gz DESTINATION share/man/man1)
endforeach()
configure_file(packaging/changelog ${package_dir}/changelog COPYONLY)
add_custom_command(OUTPUT ${package_dir}/changelog.gz
  COMMAND ${KUBOLUX_GZIP} -9nkf ${package_dir}/changelog
  DEPENDS ${package_dir}/changelog VERBATIM)
add_custom_target(kubolux_compressed_docs ALL DEPENDS ${compressed} ${package_dir}/changelog.gz)
install(FILES ${package_dir}/changelog.gz DESTINATION share/doc/kubolux4)

# The icon: the viewer plays the sample house into a metafile, mtf2svg draws
# it, rsvg-convert rasterises the sizes.
find_program(KUBOLUX_RSVG_CONVERT rsvg-convert)
if(KUBOLUX_RSVG_CONVERT AND NOT KUBOLUX_FUZZ)
  set(icon_dir ${package_dir}/icon)
  set(icons ${icon_dir}/kubolux4.svg)
  foreach(size ${KUBOLUX_ICON_SIZES})
    list(APPEND icons ${icon_dir}/kubolux4-${size}.png)
    install(FILES ${icon_dir}/kubolux4-${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME kubolux4.png)
  endforeach()
  add_custom_command(OUTPUT ${icons}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/make-icon.sh ${CMAKE_BINARY_DIR} ${icon_dir}
    DEPENDS KUBOLUX4 mtf2svg ${CMAKE_SOURCE_DIR}/tools/make-icon.sh
            ${CMAKE_SOURCE_DIR}/scenes/haus.3dd
    COMMENT "Drawing the icon" VERBATIM)
  add_custom_target(kubolux_icon ALL DEPENDS ${icons})
  install(FILES ${icon_dir}/kubolux4.svg DESTINATION share/icons/hicolor/scalable/apps)
else()
  if(NOT KUBOLUX_FUZZ)
    message(WARNING "rsvg-convert (librsvg2-bin) not found: the icon is neither made nor installed")
  endif()
endif()

# CPack: a Debian package and a tarball of the same files.
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_PACKAGE_NAME kubolux4)
set(CPACK_PACKAGE_VENDOR "KUBOLUX4 developers")
set(CPACK_PACKAGE_CONTACT "KUBOLUX4 developers <kubolux4@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D scene viewer and animator on an emulated DOS PC")
set(CPACK_PACKAGE_DESCRIPTION
    "KUBOLUX4 shows scenes of polygons and spheres (.3dd files) and common 3D
meshes in central perspective, as wire frames or lit filled polygons, and runs
demonstrations, manual control, animation sequences and a clock, with a
German user interface, on a small emulated PC with VGA and SVGA cards. It
comes with grafconf, its graphics configuration program, and the tools
scene-render (sequences into PNG frames, a GIF or a video), scene-import
(meshes into scene files), scene-export (scenes and their sequences into glTF,
OBJ, PLY or STL) and mtf2svg (metafiles into SVG drawings).")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
include(CPack)
