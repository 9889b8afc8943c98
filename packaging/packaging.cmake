# Installs the program where a Linux desktop finds it (menu entry, icon,
# AppStream metadata) and packs it as a Debian package with CPack.

include(GNUInstallDirs)

set(KOROMI_APP_ID io.github.koromi.Koromi)
set(koromi_packaging_dir ${CMAKE_CURRENT_LIST_DIR})

# The program links no shared library of its own, so it needs no RUNPATH.
set_target_properties(koromi PROPERTIES INSTALL_RPATH "")
install(TARGETS koromi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${koromi_packaging_dir}/${KOROMI_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${koromi_packaging_dir}/${KOROMI_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${koromi_packaging_dir}/icons/hicolor
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${koromi_packaging_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME koromi)
set(CPACK_PACKAGE_VENDOR "The KOROMI developers")
set(CPACK_PACKAGE_CONTACT "The KOROMI developers <koromi@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese multiple-document plain-text editor")
set(CPACK_PACKAGE_DESCRIPTION
  "KOROMI (ＫＯＲＯＭＩ) edits Japanese plain text in Shift_JIS (code page 932) in
any number of document windows inside one main window. It finds and replaces
exactly or ignoring case, width and kana type, converts whole texts to hiragana,
katakana, half-width or full-width, searches the text files of a folder and
prints with a header and a footer on every page.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
# dpkg-shlibdeps adds the shared libraries with their versions. Named here:
# what Qt and the program load at run time (the platform plugins, the Japanese
# translations of Qt's own dialogs, a Japanese font), and ICU, which the text
# services need even where the linker finds no call into it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libicu72, qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-gothic")
include(CPack)

if(KOROMI_TESTS)
  add_test(NAME packaging.install_tree
    COMMAND bash ${koromi_packaging_dir}/tests/install_tree_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND})
  set_tests_properties(packaging.install_tree PROPERTIES
    LABELS packaging SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
