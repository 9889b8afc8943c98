# Installs the program where a Linux desktop finds it (menu entry, icon,
# AppStream metadata) with its manual pages, copyright and changelog, and packs
# it as a Debian package with CPack.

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
install(FILES ${koromi_packaging_dir}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME koromi)
# A stripped install (cpack, cmake --install --strip) also drops the compiler's
# identification and note sections, as Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:koromi>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")

# The manual pages, in English and Japanese, and the changelog, compressed the
# way Debian's policy asks (gzip -9n: best compression, no name or time stamp).
find_program(KOROMI_GZIP gzip REQUIRED)
set(koromi_docs_dir ${CMAKE_CURRENT_BINARY_DIR}/koromi-docs)
set(koromi_compressed_docs)
function(koromi_compressed_doc source destination)
  set(plain ${koromi_docs_dir}/${destination})
  if(source MATCHES "[.]in$")
    configure_file(${koromi_packaging_dir}/${source} ${plain} @ONLY)
  else()
    configure_file(${koromi_packaging_dir}/${source} ${plain} COPYONLY)
  endif()
  add_custom_command(OUTPUT ${plain}.gz
    COMMAND ${KOROMI_GZIP} -9nkf ${plain}
    DEPENDS ${plain}
    COMMENT "Compressing ${destination}"
    VERBATIM)
  list(APPEND koromi_compressed_docs ${plain}.gz)
  set(koromi_compressed_docs ${koromi_compressed_docs} PARENT_SCOPE)
endfunction()
koromi_compressed_doc(man/koromi.1.in man/man1/koromi.1)
koromi_compressed_doc(man/ja/koromi.1.in man/ja/man1/koromi.1)
koromi_compressed_doc(changelog doc/changelog)
add_custom_target(koromi_docs ALL DEPENDS ${koromi_compressed_docs})
install(FILES ${koromi_docs_dir}/man/man1/koromi.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${koromi_docs_dir}/man/ja/man1/koromi.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
install(FILES ${koromi_docs_dir}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME koromi)
set(CPACK_PACKAGE_VENDOR "The KOROMI developers")
set(CPACK_PACKAGE_CONTACT "The KOROMI developers <koromi@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese multiple-document plain-text editor")
# Each line stays within 80 columns, the full-width letters counting two.
set(CPACK_PACKAGE_DESCRIPTION
  "KOROMI (ＫＯＲＯＭＩ) edits Japanese plain text, read and written in its
own form (Shift_JIS, UTF-8, EUC-JP, ISO-2022-JP, UTF-16 or UTF-32), in any
number of document windows inside one main window. It finds and replaces
exactly or ignoring case, width and kana type, converts whole texts to
hiragana, katakana, half-width or full-width, searches the text files of a
folder and prints with a header and a footer on every page.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
# dpkg-shlibdeps adds the shared libraries with their versions, ICU among them.
# Named here: what Qt and the program load at run time, which no linker sees:
# the platform plugins, the Japanese translations of Qt's own dialogs and a
# Japanese font, any of several.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, \
fonts-ipafont-gothic | fonts-noto-cjk | fonts-vlgothic | fonts-ipaexfont-gothic")
# The Wayland platform plugin, and an input method's Qt 6 module for typing
# Japanese (IBus needs none: Qt's own plugin speaks to it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fcitx5-frontend-qt6 | ibus")
include(CPack)

if(KOROMI_TESTS)
  add_test(NAME packaging.install_tree
    COMMAND bash ${koromi_packaging_dir}/tests/install_tree_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND})
  set_tests_properties(packaging.install_tree PROPERTIES
    LABELS packaging SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
