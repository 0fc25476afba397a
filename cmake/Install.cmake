# cmake --install: the two programs, the assets the client reads, and the desktop's entry and icon.
include(GNUInstallDirs)
install(TARGETS matka matka-service RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The client looks for its assets beside the program, then in ../share/matka/assets.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/matka/assets
        PATTERN README.md EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/matka.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/assets/pictures/app-icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
        RENAME matka.png)
