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

# The zip and the installer, made of the programs and modules this file
# defines, and the layout they share: where a program finds the title
# picture, the samples and the modules, relative to its own folder
# (RAVINELO_PICTURE_FROM_BIN, RAVINELO_SAMPLES_FROM_BIN,
# RAVINELO_MODULES_FROM_BIN).
include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)

# The layers above sys build as they are. sys has a Windows side of its own
# in sys/win32 for what it has so far; the system-independent files of sys
# build as they are too.
ravinelo_library(ravinelo_pc pc)
ravinelo_windows_library(ravinelo_sys sys
  SOURCES message_values.cc retry.cc write_all.cc win32/c_numbers.cc
          win32/descriptor.cc win32/errors.cc win32/file_status.cc
          win32/folder_files.cc win32/folders.cc win32/guarded_files.cc
          win32/handles.cc win32/loaded_module.cc win32/locks.cc
          win32/message_catalogue.cc win32/messages.cc win32/paths.cc
          win32/process.cc win32/signals.cc win32/text.cc)
target_link_libraries(ravinelo_sys PUBLIC advapi32)
ravinelo_library(ravinelo_runtime runtime ravinelo_pc ravinelo_sys)
ravinelo_library(ravinelo_names names ravinelo_runtime)
ravinelo_library(ravinelo_title title ravinelo_runtime)
ravinelo_library(ravinelo_app app ravinelo_names ravinelo_title)
# The command line takes the terminal's table of picture modes, headers
# alone, as on Linux.
ravinelo_library(ravinelo_host_module hosts/module ravinelo_pc ravinelo_sys)
ravinelo_library(ravinelo_vt hosts/vt ravinelo_pc)
add_library(ravinelo_terminal_headers INTERFACE)
ravinelo_export(ravinelo_terminal_headers hosts/terminal)
target_link_libraries(ravinelo_terminal_headers INTERFACE ravinelo_host_module
                      ravinelo_vt)
target_link_libraries(ravinelo_app PUBLIC ravinelo_terminal_headers)
# The message catalogues, compiled by msgfmt as on Linux, in the folder of
# the package's files beside the program: locale\LANG\LC_MESSAGES.
target_compile_definitions(ravinelo_app PRIVATE
  RAVINELO_LOCALE_DIR_FROM_BIN="${RAVINELO_FILES_FROM_BIN}/locale")
find_program(RAVINELO_MSGFMT msgfmt)
if(NOT RAVINELO_MSGFMT)
  message(FATAL_ERROR "Ravinelo needs msgfmt for its message catalogues "
                      "(Debian package: gettext).")
endif()
file(STRINGS ${PROJECT_SOURCE_DIR}/po/LINGUAS RAVINELO_LANGUAGES REGEX "^[^#]")
set(RAVINELO_CATALOGUES)
foreach(language ${RAVINELO_LANGUAGES})
  set(folder ${PROJECT_BINARY_DIR}/${RAVINELO_FILES_FROM_BIN}/locale/${language}/LC_MESSAGES)
  add_custom_command(
    OUTPUT ${folder}/ravinelo.mo
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${RAVINELO_MSGFMT} --check -o ${folder}/ravinelo.mo
            ${PROJECT_SOURCE_DIR}/po/${language}.po
    DEPENDS ${PROJECT_SOURCE_DIR}/po/${language}.po
    COMMENT "Compiling the ${language} messages")
  list(APPEND RAVINELO_CATALOGUES ${folder}/ravinelo.mo)
endforeach()
add_custom_target(ravinelo_catalogues ALL DEPENDS ${RAVINELO_CATALOGUES})

# The console host, on the Win32 console API, and its module: the program
# loads it as its terminal module (hosts/module/host_module.h), a DLL with
# its own copies of pc and sys, that gives the program only the port's
# functions.
ravinelo_library(ravinelo_symbols hosts/symbols ravinelo_pc)
ravinelo_library(ravinelo_windows_console hosts/windows_console ravinelo_pc
                 ravinelo_sys ravinelo_symbols ravinelo_vt)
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
# Its module, which the program loads for --window (and ravinelow always).
add_library(ravinelo-window MODULE
            hosts/windows_window/module/window_module.cc)
set_target_properties(ravinelo-window PROPERTIES PREFIX "" SUFFIX ".dll")
target_link_options(ravinelo-window PRIVATE -static -Wl,--exclude-all-symbols)
target_link_libraries(ravinelo-window PRIVATE ravinelo_windows_window
                      ravinelo_host_module)

# What every program of the Windows build carries: the manifest (the UTF-8
# code page for the program's narrow strings and argv, long paths, the
# Windows versions it was made for), the icon and the version.
string(REPLACE "." ";" version_parts ${PROJECT_VERSION})
list(GET version_parts 0 RAVINELO_VERSION_MAJOR)
list(GET version_parts 1 RAVINELO_VERSION_MINOR)
math(EXPR RAVINELO_VERSION_MINOR "${RAVINELO_VERSION_MINOR}")
# The icon is drawn from the title picture by the picture converter, a
# program of the native build (make windows builds it first), in the sizes
# Windows shows.
set(RAVINELO_PICTURE_TOOL "" CACHE FILEPATH
    "ravinelo-picture of a native build, which draws the program's icon")
if(NOT EXISTS "${RAVINELO_PICTURE_TOOL}")
  message(FATAL_ERROR "The Windows build draws its icon with ravinelo-picture "
                      "of a native build: build it (make build, then cmake "
                      "--build build --target ravinelo-picture) and give it as "
                      "-DRAVINELO_PICTURE_TOOL=build/tools/ravinelo-picture; "
                      "make windows does both.")
endif()
set(icon_pictures)
foreach(size 16 32 48 256)
  set(picture ${PROJECT_BINARY_DIR}/windows/icon-${size}.png)
  add_custom_command(
    OUTPUT ${picture}
    COMMAND ${RAVINELO_PICTURE_TOOL} to-icon ${size}
            ${PROJECT_SOURCE_DIR}/data/ravinelo.pal
            ${PROJECT_SOURCE_DIR}/data/ravinelo.kuv ${picture}
    DEPENDS ${PROJECT_SOURCE_DIR}/data/ravinelo.pal
            ${PROJECT_SOURCE_DIR}/data/ravinelo.kuv
    COMMENT "Drawing the ${size} x ${size} icon")
  list(APPEND icon_pictures ${picture})
endforeach()
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/windows/ravinelo.ico
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/make-icon.sh
          ${PROJECT_BINARY_DIR}/windows/ravinelo.ico ${icon_pictures}
  DEPENDS ${icon_pictures} ${CMAKE_CURRENT_LIST_DIR}/make-icon.sh
  COMMENT "Making the program's icon")
add_custom_target(ravinelo_windows_icon
                  DEPENDS ${PROJECT_BINARY_DIR}/windows/ravinelo.ico)

configure_file(${CMAKE_CURRENT_LIST_DIR}/ravinelo.rc.in
               ${PROJECT_BINARY_DIR}/windows/ravinelo.rc @ONLY)
add_library(ravinelo_windows_resources OBJECT
            ${PROJECT_BINARY_DIR}/windows/ravinelo.rc)
add_dependencies(ravinelo_windows_resources ravinelo_windows_icon)
set_source_files_properties(${PROJECT_BINARY_DIR}/windows/ravinelo.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/ravinelo.manifest;${PROJECT_BINARY_DIR}/windows/ravinelo.ico")
target_include_directories(ravinelo_windows_resources PRIVATE
                           ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_BINARY_DIR}/windows)

# The program: the console's editor (console subsystem). It finds its title
# picture, the samples and its module in the folder of the package's files
# beside itself (package.cmake), so that the whole can be unpacked into the
# game's folder; in the build folder the module is beside the program.
add_executable(ravinelo app/main.cc)
target_sources(ravinelo PRIVATE $<TARGET_OBJECTS:ravinelo_windows_resources>)
target_link_libraries(ravinelo PRIVATE ravinelo_app ravinelo_host_module)
target_compile_definitions(ravinelo PRIVATE
  RAVINELO_PICTURE_DIR_FROM_BIN="${RAVINELO_PICTURE_FROM_BIN}"
  RAVINELO_EXAMPLES_DIR_FROM_BIN="${RAVINELO_SAMPLES_FROM_BIN}"
  RAVINELO_MODULE_DIR_FROM_BIN="${RAVINELO_MODULES_FROM_BIN}")
add_dependencies(ravinelo ravinelo-terminal ravinelo-window)
# The same program of the window subsystem: no console is opened for it,
# and it runs the editor in its window (what a double-click opens).
add_executable(ravinelow WIN32 app/main.cc)
target_sources(ravinelow PRIVATE $<TARGET_OBJECTS:ravinelo_windows_resources>)
target_link_libraries(ravinelow PRIVATE ravinelo_app ravinelo_host_module)
target_compile_definitions(ravinelow PRIVATE
  RAVINELO_WINDOW_PROGRAM
  RAVINELO_PICTURE_DIR_FROM_BIN="${RAVINELO_PICTURE_FROM_BIN}"
  RAVINELO_EXAMPLES_DIR_FROM_BIN="${RAVINELO_SAMPLES_FROM_BIN}"
  RAVINELO_MODULE_DIR_FROM_BIN="${RAVINELO_MODULES_FROM_BIN}")
add_dependencies(ravinelow ravinelo-window)
# The title picture and the samples where the program looks for them in the
# build folder too, as in the zip.
foreach(file ravinelo.pal ravinelo.kuv)
  configure_file(${PROJECT_SOURCE_DIR}/data/${file}
                 ${PROJECT_BINARY_DIR}/${RAVINELO_PICTURE_FROM_BIN}/${file} COPYONLY)
endforeach()
foreach(file HORSES1.DAT HORSES2.DAT HORSES3.DAT)
  configure_file(${PROJECT_SOURCE_DIR}/data/${file}
                 ${PROJECT_BINARY_DIR}/${RAVINELO_SAMPLES_FROM_BIN}/${file} COPYONLY)
endforeach()

if(RAVINELO_TESTS)
  enable_testing()
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/tests ${PROJECT_BINARY_DIR}/windows-tests)
endif()
