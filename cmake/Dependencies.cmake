# Third-party libraries, all from Debian packages (see ./run for the package lists).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(spdlog REQUIRED)
find_package(CURL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(SDL2 REQUIRED)
# Only the tests and benchmarks need these; ./run test and ./run bench install them.
find_package(GTest QUIET)
find_package(benchmark QUIET)
find_package(CLI11 REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(QRENCODE REQUIRED IMPORTED_TARGET libqrencode)
find_package(OpenSSL REQUIRED)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)

# stb_image ships as a header; one translation unit of ours holds its implementation.
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
find_path(IMGUI_BACKENDS_DIR imgui_impl_sdlrenderer.h PATH_SUFFIXES imgui/backends REQUIRED)
