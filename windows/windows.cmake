# The Windows build, cross-built with mingw-w64 (toolchain-mingw-w64.cmake)
# and tested under wine. It builds the portable libraries with the same
# layering as the Linux build, and their unit tests; the pieces that are
# built on POSIX calls are left out until they have their Windows side.

# ravinelo_windows_library(NAME DIR SOURCES... [LINK libs...]): the sources
# named (relative to DIR) of the folder DIR as NAME, exporting DIR's headers.
function(ravinelo_windows_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;LINK")
  list(TRANSFORM arg_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/${dir}/)
  add_library(${name} STATIC ${arg_SOURCES})
  target_link_libraries(${name} PUBLIC ${arg_LINK})
  ravinelo_export(${name} ${dir})
endfunction()

# The portable pieces: pure state and text, no system calls.
ravinelo_library(ravinelo_pc pc)
ravinelo_windows_library(ravinelo_sys sys
  SOURCES retry.cc write_all.cc)
ravinelo_windows_library(ravinelo_runtime runtime
  SOURCES console_numbers.cc display.cc number_lexer.cc reply_editor.cc
          stops.cc text_console.cc
  LINK ravinelo_pc ravinelo_sys)
ravinelo_windows_library(ravinelo_title title SOURCES picture_format.cc
  LINK ravinelo_runtime)

# What every program of the Windows build carries: the manifest (the UTF-8
# code page for the program's narrow strings and argv, the common controls,
# long paths, the Windows versions it was made for) and the version.
string(REPLACE "." ";" version_parts ${PROJECT_VERSION})
list(GET version_parts 0 RAVINELO_VERSION_MAJOR)
list(GET version_parts 1 RAVINELO_VERSION_MINOR)
math(EXPR RAVINELO_VERSION_MINOR "${RAVINELO_VERSION_MINOR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/ravinelo.rc.in
               ${PROJECT_BINARY_DIR}/windows/ravinelo.rc @ONLY)
add_library(ravinelo_windows_resources OBJECT
            ${PROJECT_BINARY_DIR}/windows/ravinelo.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/windows/ravinelo.rc PROPERTIES
  OBJECT_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/ravinelo.manifest)
target_include_directories(ravinelo_windows_resources PRIVATE
                           ${CMAKE_CURRENT_LIST_DIR})

if(RAVINELO_TESTS)
  enable_testing()
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests ${PROJECT_BINARY_DIR}/windows-tests)
endif()
