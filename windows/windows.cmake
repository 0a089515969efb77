# The Windows build, cross-built with mingw-w64 (toolchain-mingw-w64.cmake)
# and tested under wine. It builds the libraries with the same layering as
# the Linux build, the Windows hosts, and the unit tests that run on what
# sys has for Windows so far.

# ravinelo_windows_library(NAME DIR SOURCES... [LINK libs...]): the sources
# named (relative to DIR) of the folder DIR as NAME, exporting DIR's headers.
function(ravinelo_windows_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;LINK")
  list(TRANSFORM arg_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/${dir}/)
  add_library(${name} STATIC ${arg_SOURCES})
  target_link_libraries(${name} PUBLIC ${arg_LINK})
  ravinelo_export(${name} ${dir})
endfunction()

# The layers above sys build as they are. sys has a Windows side of its own
# in sys/win32 for what it has so far; the system-independent files of sys
# build as they are too.
ravinelo_library(ravinelo_pc pc)
ravinelo_windows_library(ravinelo_sys sys
  SOURCES message_values.cc retry.cc write_all.cc win32/c_numbers.cc
          win32/descriptor.cc win32/errors.cc win32/file_status.cc
          win32/folder_files.cc win32/folders.cc win32/guarded_files.cc
          win32/handles.cc win32/loaded_module.cc win32/locks.cc
          win32/messages.cc win32/paths.cc
          win32/process.cc win32/signals.cc win32/text.cc)
target_link_libraries(ravinelo_sys PUBLIC advapi32)
ravinelo_library(ravinelo_runtime runtime ravinelo_pc ravinelo_sys)
ravinelo_library(ravinelo_names names ravinelo_runtime)
ravinelo_library(ravinelo_title title ravinelo_runtime)
ravinelo_library(ravinelo_app app ravinelo_names ravinelo_title)
# The command line takes the terminal's table of picture modes, headers
# alone, as on Linux.
add_library(ravinelo_terminal_headers INTERFACE)
ravinelo_export(ravinelo_terminal_headers hosts/terminal)
target_link_libraries(ravinelo_app PUBLIC ravinelo_terminal_headers)
# The message catalogues beside the program.
target_compile_definitions(ravinelo_app PRIVATE
  RAVINELO_LOCALE_DIR_FROM_BIN="locale")

# The console host, on the Win32 console API, and its module: the program
# loads it as its terminal module (hosts/module/host_module.h), a DLL with
# its own copies of pc and sys, that gives the program only the port's
# functions.
ravinelo_library(ravinelo_windows_console hosts/windows_console ravinelo_pc
                 ravinelo_sys)
ravinelo_library(ravinelo_host_module hosts/module ravinelo_pc ravinelo_sys)
add_library(ravinelo-terminal MODULE
            hosts/windows_console/module/console_module.cc)
set_target_properties(ravinelo-terminal PROPERTIES PREFIX "" SUFFIX ".dll")
target_link_options(ravinelo-terminal PRIVATE -static -Wl,--exclude-all-symbols)
target_link_libraries(ravinelo-terminal PRIVATE ravinelo_windows_console
                      ravinelo_host_module)

# The PC's display as the windows draw it, with the text-mode font taken
# from the VGA BIOS at build time as on Linux, by the same tool built for
# the machine that builds.
set(RAVINELO_VGA_BIOS /usr/share/seabios/vgabios-stdvga.bin CACHE FILEPATH
    "VGA BIOS image that the window's text-mode font is taken from")
if(NOT EXISTS ${RAVINELO_VGA_BIOS})
  message(FATAL_ERROR "Ravinelo needs the VGA BIOS ${RAVINELO_VGA_BIOS} for "
                      "the window's font (Debian package: seabios), or "
                      "RAVINELO_VGA_BIOS set to another VGA BIOS image.")
endif()
find_program(RAVINELO_BUILD_CXX NAMES g++ c++ REQUIRED)
set(font_dir ${PROJECT_SOURCE_DIR}/hosts/display/font)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/make_glyph_table
  COMMAND ${RAVINELO_BUILD_CXX} -std=c++20 -O1 -I${PROJECT_SOURCE_DIR}
          ${font_dir}/make_glyph_table.cc ${font_dir}/vga_font.cc
          -o ${PROJECT_BINARY_DIR}/make_glyph_table
  DEPENDS ${font_dir}/make_glyph_table.cc ${font_dir}/vga_font.cc
          ${font_dir}/vga_font.h
  COMMENT "Building the font tool for this machine")
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/glyph_table.cc
  COMMAND ${PROJECT_BINARY_DIR}/make_glyph_table ${RAVINELO_VGA_BIOS}
          ${PROJECT_BINARY_DIR}/glyph_table.cc
  DEPENDS ${PROJECT_BINARY_DIR}/make_glyph_table ${RAVINELO_VGA_BIOS}
  COMMENT "Taking the text-mode font from ${RAVINELO_VGA_BIOS}")
ravinelo_library(ravinelo_display hosts/display ravinelo_pc)
target_sources(ravinelo_display PRIVATE ${PROJECT_BINARY_DIR}/glyph_table.cc)

# The window host, on Win32 itself: GDI for the pixels, the sound card for
# the bell.
ravinelo_library(ravinelo_windows_window hosts/windows_window ravinelo_pc
                 ravinelo_sys ravinelo_display ravinelo_windows_console)
target_link_libraries(ravinelo_windows_window PUBLIC gdi32 winmm)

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

# The window host's module, loaded for --window.
add_library(ravinelo-window MODULE
            hosts/windows_window/module/window_module.cc)
set_target_properties(ravinelo-window PROPERTIES PREFIX "" SUFFIX ".dll")
target_link_options(ravinelo-window PRIVATE -static -Wl,--exclude-all-symbols)
target_link_libraries(ravinelo-window PRIVATE ravinelo_windows_window
                      ravinelo_host_module)

# The program: the console's editor (console subsystem). It finds its title
# picture, the samples and the module beside itself, so that the whole can
# be unpacked into the game's folder.
add_executable(ravinelo app/main.cc)
target_sources(ravinelo PRIVATE $<TARGET_OBJECTS:ravinelo_windows_resources>)
target_link_libraries(ravinelo PRIVATE ravinelo_app ravinelo_host_module)
target_compile_definitions(ravinelo PRIVATE
  RAVINELO_PICTURE_DIR_FROM_BIN="."
  RAVINELO_EXAMPLES_DIR_FROM_BIN="examples"
  RAVINELO_MODULE_DIR_FROM_BIN=".")
add_dependencies(ravinelo ravinelo-terminal ravinelo-window)
# The same program of the window subsystem: no console is opened for it,
# and it runs the editor in its window (what a double-click opens).
add_executable(ravinelow WIN32 app/main.cc)
target_sources(ravinelow PRIVATE $<TARGET_OBJECTS:ravinelo_windows_resources>)
target_link_libraries(ravinelow PRIVATE ravinelo_app ravinelo_host_module)
target_compile_definitions(ravinelow PRIVATE
  RAVINELO_WINDOW_PROGRAM
  RAVINELO_PICTURE_DIR_FROM_BIN="."
  RAVINELO_EXAMPLES_DIR_FROM_BIN="examples"
  RAVINELO_MODULE_DIR_FROM_BIN=".")
add_dependencies(ravinelow ravinelo-window)
# Beside the program in the build folder, as in the zip.
foreach(file ravinelo.pal ravinelo.kuv)
  configure_file(${PROJECT_SOURCE_DIR}/data/${file} ${PROJECT_BINARY_DIR}/${file}
                 COPYONLY)
endforeach()
foreach(file HORSES1.DAT HORSES2.DAT HORSES3.DAT)
  configure_file(${PROJECT_SOURCE_DIR}/data/${file}
                 ${PROJECT_BINARY_DIR}/examples/${file} COPYONLY)
endforeach()

# The zip to unpack into the game's folder: the program and its module
# (stripped), the title picture, the samples, the README and the licence.
set(RAVINELO_ZIP ravinelo-${PROJECT_VERSION}-windows-x64)
set(zip_dir ${PROJECT_BINARY_DIR}/${RAVINELO_ZIP})
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/${RAVINELO_ZIP}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_dir}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_dir}/examples
  COMMAND ${CMAKE_STRIP} -o ${zip_dir}/ravinelo.exe $<TARGET_FILE:ravinelo>
  COMMAND ${CMAKE_STRIP} -o ${zip_dir}/ravinelo-terminal.dll
          $<TARGET_FILE:ravinelo-terminal>
  COMMAND ${CMAKE_STRIP} -o ${zip_dir}/ravinelow.exe $<TARGET_FILE:ravinelow>
  COMMAND ${CMAKE_STRIP} -o ${zip_dir}/ravinelo-window.dll
          $<TARGET_FILE:ravinelo-window>
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/ravinelo.pal
          ${PROJECT_SOURCE_DIR}/data/ravinelo.kuv ${PROJECT_SOURCE_DIR}/README.md
          ${PROJECT_SOURCE_DIR}/LICENSE ${zip_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/HORSES1.DAT
          ${PROJECT_SOURCE_DIR}/data/HORSES2.DAT
          ${PROJECT_SOURCE_DIR}/data/HORSES3.DAT ${zip_dir}/examples
  COMMAND ${CMAKE_COMMAND} -E tar cf ${PROJECT_BINARY_DIR}/${RAVINELO_ZIP}.zip
          --format=zip ${RAVINELO_ZIP}
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  DEPENDS ravinelo ravinelo-terminal ravinelow ravinelo-window
  COMMENT "Packing ${RAVINELO_ZIP}.zip")
add_custom_target(ravinelo-zip DEPENDS ${PROJECT_BINARY_DIR}/${RAVINELO_ZIP}.zip)

# The installer (NSIS), made from the same packed folder.
find_program(RAVINELO_MAKENSIS makensis)
if(NOT RAVINELO_MAKENSIS)
  message(FATAL_ERROR "The Windows build needs makensis for its installer "
                      "(Debian package: nsis).")
endif()
set(RAVINELO_INSTALLER ravinelo-${PROJECT_VERSION}-windows-x64-setup.exe)
set(ZIP_DIR ${zip_dir})
configure_file(${CMAKE_CURRENT_LIST_DIR}/ravinelo.nsi.in
               ${PROJECT_BINARY_DIR}/windows/ravinelo.nsi @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/${RAVINELO_INSTALLER}
  COMMAND ${RAVINELO_MAKENSIS} -V2 -NOCD ${PROJECT_BINARY_DIR}/windows/ravinelo.nsi
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  DEPENDS ${PROJECT_BINARY_DIR}/${RAVINELO_ZIP}.zip
          ${PROJECT_BINARY_DIR}/windows/ravinelo.nsi
  COMMENT "Making ${RAVINELO_INSTALLER}")
add_custom_target(ravinelo-installer ALL
                  DEPENDS ${PROJECT_BINARY_DIR}/${RAVINELO_INSTALLER})

if(RAVINELO_TESTS)
  enable_testing()
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests ${PROJECT_BINARY_DIR}/windows-tests)
endif()
