# The Windows package: ravinelo-VERSION-windows-x64.zip and its installer,
# ravinelo-VERSION-windows-x64-setup.exe, both made of one folder of the
# build, ravinelo-VERSION-windows-x64/, which holds the files as they are
# unpacked or installed:
#
#   ravinelo.exe      the console program
#   ravinelow.exe     the window (where the build has it)
#   Ravinelo\         everything else: ravinelo.pal and ravinelo.kuv (the
#                     title picture), samples\HORSES1.DAT to HORSES3.DAT,
#                     LICENSE.txt and README.txt
#
# The zip is unpacked into the game's folder, beside its own name files: so
# the two programs are all it puts there, and nothing else can replace a
# file of the game's (its HORSES1.DAT, a README.TXT of its own). The
# programs find the title picture and the samples in Ravinelo\ beside
# themselves, where the installer puts them too.
set(RAVINELO_PACKAGE ravinelo-${PROJECT_VERSION}-windows-x64)
set(RAVINELO_FILES_FROM_BIN Ravinelo)
set(RAVINELO_PICTURE_FROM_BIN ${RAVINELO_FILES_FROM_BIN})
set(RAVINELO_SAMPLES_FROM_BIN ${RAVINELO_FILES_FROM_BIN}/samples)

find_program(RAVINELO_MAKENSIS makensis)
if(NOT RAVINELO_MAKENSIS)
  message(FATAL_ERROR "The Windows installer needs makensis "
                      "(Debian package: nsis).")
endif()

# ravinelo_windows_text(SOURCE OUTPUT): the text SOURCE, its @VARIABLES@
# filled in, with CR LF line ends (for Notepad) as OUTPUT, written only when
# it changes.
function(ravinelo_windows_text source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(CONFIGURE "${text}" text @ONLY)
  file(CONFIGURE OUTPUT ${output} CONTENT "${text}" @ONLY NEWLINE_STYLE CRLF)
endfunction()

# Called once the whole build is read, so that it finds every program
# whichever file defines it.
function(ravinelo_windows_package)
  set(programs)
  foreach(program ravinelo ravinelow)
    if(TARGET ${program})
      list(APPEND programs ${program})
    endif()
  endforeach()
  if(NOT "ravinelo" IN_LIST programs)
    return()
  endif()

  set(stage ${PROJECT_BINARY_DIR}/${RAVINELO_PACKAGE})
  set(files ${stage}/${RAVINELO_FILES_FROM_BIN})
  set(zip ${PROJECT_BINARY_DIR}/${RAVINELO_PACKAGE}.zip)
  set(installer ${PROJECT_BINARY_DIR}/${RAVINELO_PACKAGE}-setup.exe)

  # The read-me and the licence with Windows' line ends, for Notepad.
  if("ravinelow" IN_LIST programs)
    set(RAVINELO_README_PROGRAMS "ravinelo.exe, ravinelow.exe")
    set(RAVINELO_README_WINDOW [[
Double-click ravinelow.exe to edit the names of the folder it is in, in a
window that looks like the PC's screen. ravinelo.exe is the same editor in
the console: start it from a command prompt in the game's folder.
]])
  else()
    set(RAVINELO_README_PROGRAMS "ravinelo.exe")
    set(RAVINELO_README_WINDOW [[
Double-click ravinelo.exe to edit the names of the folder it is in, in a
console window.
]])
  endif()
  ravinelo_windows_text(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/README.txt.in
                        ${PROJECT_BINARY_DIR}/windows/README.txt)
  ravinelo_windows_text(${PROJECT_SOURCE_DIR}/LICENSE
                        ${PROJECT_BINARY_DIR}/windows/LICENSE.txt)

  set(copies)
  set(entries)
  foreach(program ${programs})
    # The programs without their symbol tables, which only a debugger uses.
    list(APPEND copies COMMAND ${CMAKE_STRIP} -o ${stage}/${program}.exe
                               $<TARGET_FILE:${program}>)
    list(APPEND entries ${program}.exe)
  endforeach()
  set(data ${PROJECT_SOURCE_DIR}/data)
  add_custom_command(
    OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${files}/samples
    ${copies}
    COMMAND ${CMAKE_COMMAND} -E copy ${data}/ravinelo.pal ${data}/ravinelo.kuv
            ${PROJECT_BINARY_DIR}/windows/README.txt
            ${PROJECT_BINARY_DIR}/windows/LICENSE.txt ${files}
    COMMAND ${CMAKE_COMMAND} -E copy ${data}/HORSES1.DAT ${data}/HORSES2.DAT
            ${data}/HORSES3.DAT ${files}/samples
    COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf ${zip}
            --format=zip -- ${entries} ${RAVINELO_FILES_FROM_BIN}
    DEPENDS ${programs} ${data}/ravinelo.pal ${data}/ravinelo.kuv
            ${data}/HORSES1.DAT ${data}/HORSES2.DAT ${data}/HORSES3.DAT
            ${PROJECT_BINARY_DIR}/windows/README.txt
            ${PROJECT_BINARY_DIR}/windows/LICENSE.txt
    COMMENT "Making ${RAVINELO_PACKAGE}.zip"
    VERBATIM)
  set(makensis_options -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage}
                       -DOUTFILE=${installer})
  if("ravinelow" IN_LIST programs)
    list(APPEND makensis_options -DWINDOW)
  endif()
  add_custom_command(
    OUTPUT ${installer}
    COMMAND ${RAVINELO_MAKENSIS} ${makensis_options}
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/installer.nsi
    DEPENDS ${zip} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/installer.nsi
    COMMENT "Making ${RAVINELO_PACKAGE}-setup.exe"
    VERBATIM)
  add_custom_target(windows_package ALL DEPENDS ${zip} ${installer})

  if(RAVINELO_TESTS)
    set(tests ${PROJECT_SOURCE_DIR}/windows/tests/package)
    list(TRANSFORM entries PREPEND ${stage}/ OUTPUT_VARIABLE shipped)
    add_test(NAME windows_zip COMMAND ${tests}/zip_test.sh ${zip} ${stage})
    add_test(NAME windows_dlls
             COMMAND ${tests}/windows_dlls.sh ${CMAKE_OBJDUMP} ${shipped})
    add_executable(windows_show_links ${tests}/show_links.cc)
    target_link_libraries(windows_show_links PRIVATE ole32 uuid shell32)
    add_test(NAME windows_installer
             COMMAND ${tests}/installer_test.sh ${installer} ${stage}
                     $<TARGET_FILE:windows_show_links>
                     ${PROJECT_BINARY_DIR}/installer-prefix)
    set_tests_properties(windows_zip windows_dlls windows_installer
                         PROPERTIES LABELS windows)
    set_tests_properties(windows_installer PROPERTIES TIMEOUT 180)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
               CALL ravinelo_windows_package)
