# Every library comes from Debian packages that scripts/setup installs.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(Boost 1.74 REQUIRED)
# Picture files: their format and size.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# The engine layer's physics world; an imported target, so its headers count as third-party.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
if(VANTREL_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VANTREL_BENCH)
  find_package(benchmark REQUIRED)
  # Only the transport comparison benchmark uses ENet.
  pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
endif()
