# The web build's libraries: those tools/web-libraries.sh built with emcc into one prefix, and the header-only ones
# from Debian's packages. They take the target names the native build finds, so the layers' own CMake files serve
# both builds.
set(MATKA_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build-web/libraries/prefix" CACHE PATH
    "Where tools/web-libraries.sh installed the libraries built with emcc")
if(NOT EXISTS "${MATKA_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No libraries built with emcc in ${MATKA_WEB_PREFIX}: ./run web builds them")
endif()

# Most of the first load is the WebAssembly, so the browser build is made for size; emcc's -Oz at the link runs
# binaryen's wasm-opt for size as well.
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG")

# Exceptions are off in emcc by default; the client's routines and decoders rely on them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Header-only libraries come from the host's packages, one folder each, so that no other host header is seen.
set(MATKA_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
foreach(folder nlohmann spdlog fmt stb fast_float)
  if(NOT EXISTS "/usr/include/${folder}")
    message(FATAL_ERROR "/usr/include/${folder} is missing: ./run web installs the packages that hold it")
  endif()
  file(MAKE_DIRECTORY "${MATKA_HOST_HEADERS}")
  file(CREATE_LINK "/usr/include/${folder}" "${MATKA_HOST_HEADERS}/${folder}" SYMBOLIC)
endforeach()
set(STB_INCLUDE_DIR "${MATKA_HOST_HEADERS}/stb")

# matka_web_library(NAME [LIB file] [INCLUDE dirs...] [DEFINE defs...] [LINK options...])
function(matka_web_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LIB" "INCLUDE;DEFINE;LINK")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(arg_LIB)
    target_link_libraries(${name} INTERFACE "${MATKA_WEB_PREFIX}/lib/${arg_LIB}")
  endif()
  target_include_directories(${name} SYSTEM INTERFACE ${arg_INCLUDE})
  target_compile_definitions(${name} INTERFACE ${arg_DEFINE})
  target_link_options(${name} INTERFACE ${arg_LINK})
endfunction()

# The page has one thread.
matka_web_library(Threads::Threads)
matka_web_library(nlohmann_json::nlohmann_json INCLUDE "${MATKA_HOST_HEADERS}")
matka_web_library(fmt::fmt INCLUDE "${MATKA_HOST_HEADERS}" DEFINE FMT_HEADER_ONLY)
matka_web_library(FastFloat::fast_float INCLUDE "${MATKA_HOST_HEADERS}")
matka_web_library(spdlog::spdlog INCLUDE "${MATKA_HOST_HEADERS}" DEFINE SPDLOG_FMT_EXTERNAL FMT_HEADER_ONLY)
matka_web_library(SQLite::SQLite3 LIB libsqlite3.a INCLUDE "${MATKA_WEB_PREFIX}/include")
matka_web_library(PNG::PNG LIB libpng16.a INCLUDE "${MATKA_WEB_PREFIX}/include")
target_link_libraries(PNG::PNG INTERFACE "${MATKA_WEB_PREFIX}/lib/libz.a")
matka_web_library(Freetype::Freetype LIB libfreetype.a INCLUDE "${MATKA_WEB_PREFIX}/include/freetype2")
target_link_libraries(Freetype::Freetype INTERFACE "${MATKA_WEB_PREFIX}/lib/libz.a")
matka_web_library(SDL2::SDL2 LIB libSDL2.a INCLUDE "${MATKA_WEB_PREFIX}/include/SDL2" LINK -sMAX_WEBGL_VERSION=2)
matka_web_library(imgui::imgui LIB libimgui.a INCLUDE "${MATKA_WEB_PREFIX}/include/imgui" DEFINE IMGUI_ENABLE_FREETYPE)
target_link_libraries(imgui::imgui INTERFACE SDL2::SDL2 Freetype::Freetype)
matka_web_library(stb::resize LIB libstb.a)

# The C++ library of this emcc lacks <coroutine>; the routines find the small one of the runtime instead.
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/platform/runtime/compat")

# The controllers register themselves at start-up, so the client links their archive whole; CMake knows how only
# for the native linkers, and wasm-ld takes the same flags.
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_CXX_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
