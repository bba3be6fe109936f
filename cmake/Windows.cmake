# The Windows build, cross-compiled with MinGW-w64 (cmake/mingw-w64.cmake): the same business
# code over the Windows side of the platform layer, each `Foo_windows.cpp` beside the Linux file
# of its concern. Connector/C is a static build with SChannel (scripts/build-windows.sh) found
# under MONITOR_MARIADB_DIR; everything links statically, so the executable needs no DLL beyond
# the system's own.

enable_language(C)  # the test's control helper

set(MONITOR_MARIADB_DIR "" CACHE PATH "Connector/C for Windows, as installed by its own build")
if(NOT EXISTS "${MONITOR_MARIADB_DIR}/lib/mariadb/libmariadbclient.a")
  message(FATAL_ERROR "MONITOR_MARIADB_DIR must name a Windows build of Connector/C "
                      "(scripts/build-windows.sh makes one)")
endif()
add_library(mariadb_windows STATIC IMPORTED)
set_target_properties(mariadb_windows PROPERTIES
  IMPORTED_LOCATION "${MONITOR_MARIADB_DIR}/lib/mariadb/libmariadbclient.a"
  INTERFACE_INCLUDE_DIRECTORIES "${MONITOR_MARIADB_DIR}/include/mariadb"
  INTERFACE_LINK_LIBRARIES "ws2_32;secur32;crypt32;bcrypt;shlwapi;advapi32;version")

# Linux files whose concern has a Windows file of its own, and Linux files no Windows build needs
# (signals, systemd's notify socket).
file(GLOB_RECURSE CORE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(REMOVE_ITEM CORE_SOURCES ${CMAKE_SOURCE_DIR}/src/MonitorPedidoCozimar.cpp)
foreach(windowsFile IN LISTS CORE_SOURCES)
  if(windowsFile MATCHES "^(.*)_windows\\.cpp$")
    list(REMOVE_ITEM CORE_SOURCES "${CMAKE_MATCH_1}.cpp")
  endif()
endforeach()
list(FILTER CORE_SOURCES EXCLUDE REGEX "/platform/service/(ControlDispatcher|SystemdNotifier)\\.cpp$")
# The fault tests' statement countdown runs in the Linux test builds only.
list(FILTER CORE_SOURCES EXCLUDE REGEX "/platform/dataset/FaultInjection\\.cpp$")

add_library(monitor_core STATIC ${CORE_SOURCES})
target_include_directories(monitor_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
# localtime_r and its kin, which MinGW-w64 provides over the C runtime's own when asked.
target_compile_definitions(monitor_core PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
                                               _WIN32_WINNT=0x0601
                                               _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
target_link_libraries(monitor_core PUBLIC mariadb_windows user32 monitor_flags)
target_link_options(monitor_core PUBLIC -static)

add_executable(MonitorPedidoCozimar src/MonitorPedidoCozimar.cpp)
target_link_libraries(MonitorPedidoCozimar PRIVATE monitor_core)
target_compile_definitions(MonitorPedidoCozimar PRIVATE MONITOR_VERSION="${PROJECT_VERSION}")
set_target_properties(MonitorPedidoCozimar PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

option(MONITOR_TESTS "Build the test suite" ON)
if(MONITOR_TESTS)
  enable_testing()
  # Debian's GoogleTest source, built for Windows with the rest.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
  # The tests that need no database: they run under Wine with the real Windows functions where
  # the Linux build has its stand-ins.
  add_executable(monitor_tests
    tests/text/TextoTest.cpp
    tests/platform/Cp1252Test.cpp
    tests/platform/SysUtilsTest.cpp
    tests/platform/MessageLoopTest.cpp
    tests/platform/ProfileAndCodePageTest.cpp)
  target_include_directories(monitor_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(monitor_tests PRIVATE monitor_core gtest gtest_main)
  gtest_discover_tests(monitor_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
endif()

# The process test under Wine's service manager, and the MSI installed and removed with Wine's
# msiexec; both need the project's MariaDB servers (scripts/test-windows.sh starts them).
if(MONITOR_TESTS)
  add_executable(ControlaServico tests/windows/ControlaServico.c)
  target_link_options(ControlaServico PRIVATE -municode -static)
  set_target_properties(ControlaServico PROPERTIES LINKER_LANGUAGE C)
  add_test(NAME ServiceUnderWine
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/service-under-wine.sh
                   $<TARGET_FILE:MonitorPedidoCozimar> $<TARGET_FILE:ControlaServico>)
  set_tests_properties(ServiceUnderWine PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
set(MONITOR_MSI "" CACHE FILEPATH "The MSI that scripts/build-windows.sh builds, for its test")
if(MONITOR_TESTS AND MONITOR_MSI)
  add_test(NAME MsiUnderWine COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/msi-under-wine.sh
                                     ${MONITOR_MSI})
  set_tests_properties(MsiUnderWine PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
if(MONITOR_TESTS)
  add_test(NAME TlsUnderWine COMMAND bash ${CMAKE_SOURCE_DIR}/tests/windows/tls-under-wine.sh
                                     $<TARGET_FILE:MonitorPedidoCozimar>)
  set_tests_properties(TlsUnderWine PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
