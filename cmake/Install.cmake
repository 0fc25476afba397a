# cmake --install: the two programs, the assets the client reads, and the desktop's entry and icon.
include(GNUInstallDirs)
install(TARGETS matka matka-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The client looks for its assets beside the program, then in ../share/matka/assets.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/matka/assets
        PATTERN README.md EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/matka.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The entry names the client as the handler of matka:// addresses; the desktop finds it through the cache of its
# applications folder, made again where the tool for it is installed (not into a staging DESTDIR).
install(CODE "set(matka_applications ${CMAKE_INSTALL_DATADIR}/applications)")
install(CODE [[
  find_program(MATKA_UPDATE_DESKTOP_DATABASE update-desktop-database)
  if(MATKA_UPDATE_DESKTOP_DATABASE AND "$ENV{DESTDIR}" STREQUAL "")
    execute_process(COMMAND ${MATKA_UPDATE_DESKTOP_DATABASE} -q "${CMAKE_INSTALL_PREFIX}/${matka_applications}")
  endif()
]])
install(FILES ${CMAKE_SOURCE_DIR}/assets/pictures/app-icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME matka.png)
