# cmake --install into a fresh prefix puts the programs, the assets, the desktop entry and the icon in place,
# and the installed client draws its first screen from the installed assets alone.
cmake_minimum_required(VERSION 3.25)
set(prefix ${WORK}/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(file bin/matka bin/matka-service share/matka/assets/screens/Login.json share/matka/assets/screens/Lobby.json
             share/matka/assets/pictures/banner1.png share/applications/matka.desktop
             share/icons/hicolor/256x256/apps/matka.png)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(STRINGS ${prefix}/share/applications/matka.desktop entry)
foreach(line "Exec=matka %u" "Icon=matka" "Type=Application" "MimeType=x-scheme-handler/matka;")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "matka.desktop lacks ${line}")
  endif()
endforeach()
file(WRITE ${prefix}/script "frames 2\ndump @Login.UsermobileLogin\n")
# Run from elsewhere, so that no assets folder of the source tree or the build is found instead.
execute_process(COMMAND ${prefix}/bin/matka --offscreen --script ${prefix}/script --data-dir ${prefix}/data
                        --app-url http://127.0.0.1:9/api/ --site-url http://127.0.0.1:9/
                WORKING_DIRECTORY ${prefix} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "\"type\":\"node\"")
  message(FATAL_ERROR "the installed client did not draw its first screen (${rc}): ${out} ${err}")
endif()
file(REMOVE_RECURSE ${prefix})
