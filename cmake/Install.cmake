# What `cmake --install` puts where, and the .deb that CPack makes of it. The executable finds its content in
# ../share/bramblix/content relative to itself (see app/ContentLocator), so the prefix can be anything.
include(GNUInstallDirs)

set(BRAMBLIX_APP_ID io.bramblix.Bramblix)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION ${CMAKE_INSTALL_DATADIR}/bramblix/content)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${BRAMBLIX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${BRAMBLIX_APP_ID}.metainfo.xml
  ${CMAKE_BINARY_DIR}/packaging/${BRAMBLIX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${BRAMBLIX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/${size}x${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${BRAMBLIX_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/bramblix.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${BRAMBLIX_APP_ID}.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bramblix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Bramblix developers <dev@bramblix.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-view physics stunt-driving game")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The runtime halves of the -dev packages the build uses (Debian 12 names), and the font the text falls
# back to. Listed by hand rather than by dpkg-shlibdeps so a sanitizer build does not drag in its runtime.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libsdl2-2.0-0 (>= 2.26), libsdl2-ttf-2.0-0 (>= 2.20), libbox2d2 (>= 2.4), libstb0, libdeflate0, libstdc++6 (>= 12), libc6 (>= 2.36), fonts-dejavu-core")
include(CPack)
