# The Windows package: ravinelo-VERSION-windows-x64.zip and its installer,
# ravinelo-VERSION-windows-x64-setup.exe, both made of one folder of the
# build, ravinelo-VERSION-windows-x64/, which holds the files as they are
# unpacked or installed:
#
#   ravinelo.exe      the console program
#   ravinelow.exe     the window (where the build has it)
#   Ravinelo\         everything else: the programs' modules (DLLs),
#                     ravinelo.pal and ravinelo.kuv (the title picture),
#                     samples\HORSES1.DAT to HORSES3.DAT, the message
#                     catalogues (locale\LANG\LC_MESSAGES\ravinelo.mo),
#                     LICENSE.txt and README.txt
#
# The zip is unpacked into the game's folder, beside its own name files: so
# the programs are all it puts there, and nothing else can replace a file
# of the game's (its HORSES1.DAT, a title picture or a README.TXT of its
# own). The programs find the rest in Ravinelo\ beside themselves, where
# the installer puts it too.
set(RAVINELO_PACKAGE ravinelo-${PROJECT_VERSION}-windows-x64)
set(RAVINELO_FILES_FROM_BIN Ravinelo)
set(RAVINELO_PICTURE_FROM_BIN ${RAVINELO_FILES_FROM_BIN})
set(RAVINELO_SAMPLES_FROM_BIN ${RAVINELO_FILES_FROM_BIN}/samples)
set(RAVINELO_MODULES_FROM_BIN ${RAVINELO_FILES_FROM_BIN})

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
  set(modules)
  foreach(module ravinelo-terminal ravinelo-window)
    if(TARGET ${module})
      list(APPEND modules ${module})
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

  # The package's files: their paths in it, and the commands that put them
  # in the stage. The programs and modules go without their symbol tables,
  # which only a debugger uses.
  set(data ${PROJECT_SOURCE_DIR}/data)
  set(copies)
  set(paths)
  foreach(program ${programs})
    list(APPEND copies COMMAND ${CMAKE_STRIP} -o ${stage}/${program}.exe
                               $<TARGET_FILE:${program}>)
    list(APPEND paths ${program}.exe)
  endforeach()
  foreach(module ${modules})
    list(APPEND copies COMMAND ${CMAKE_STRIP} -o ${files}/${module}.dll
                               $<TARGET_FILE:${module}>)
    list(APPEND paths ${RAVINELO_FILES_FROM_BIN}/${module}.dll)
  endforeach()
  set(texts ${PROJECT_BINARY_DIR}/windows/README.txt
            ${PROJECT_BINARY_DIR}/windows/LICENSE.txt)
  set(picture ${data}/ravinelo.pal ${data}/ravinelo.kuv)
  set(samples ${data}/HORSES1.DAT ${data}/HORSES2.DAT ${data}/HORSES3.DAT)
  foreach(file ${picture} ${texts})
    get_filename_component(name ${file} NAME)
    list(APPEND paths ${RAVINELO_FILES_FROM_BIN}/${name})
  endforeach()
  foreach(file ${samples})
    get_filename_component(name ${file} NAME)
    list(APPEND paths ${RAVINELO_SAMPLES_FROM_BIN}/${name})
  endforeach()
  # The message catalogues, in the package's files as in the build.
  set(catalogue_copies)
  foreach(language ${RAVINELO_LANGUAGES})
    set(catalogue ${RAVINELO_FILES_FROM_BIN}/locale/${language}/LC_MESSAGES)
    list(APPEND catalogue_copies
         COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${catalogue}
         COMMAND ${CMAKE_COMMAND} -E copy
                 ${PROJECT_BINARY_DIR}/${catalogue}/ravinelo.mo ${stage}/${catalogue})
    list(APPEND paths ${catalogue}/ravinelo.mo)
  endforeach()
  list(TRANSFORM paths PREPEND ${stage}/ OUTPUT_VARIABLE staged)

  add_custom_command(
    OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${RAVINELO_SAMPLES_FROM_BIN}
    ${copies}
    COMMAND ${CMAKE_COMMAND} -E copy ${picture} ${texts} ${files}
    COMMAND ${CMAKE_COMMAND} -E copy ${samples} ${stage}/${RAVINELO_SAMPLES_FROM_BIN}
    ${catalogue_copies}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E tar cf ${zip}
            --format=zip -- ${paths}
    DEPENDS ${programs} ${modules} ${picture} ${samples} ${texts}
            ${RAVINELO_CATALOGUES}
    COMMENT "Making ${RAVINELO_PACKAGE}.zip"
    VERBATIM)

  # The installer's lists of the same files, to install and to remove, the
  # folders last.
  set(install_files)
  set(remove_files)
  set(folders)
  foreach(path ${paths})
    get_filename_component(folder ${path} DIRECTORY)
    string(REPLACE "/" "\\" path_there "\\${path}")
    string(REPLACE "/" "\\" folder_there "\\${folder}")
    if(folder)
      # The folder and those it is in, each removed once empty.
      set(above ${folder})
      while(above)
        string(REPLACE "/" "\\" above_there "\\${above}")
        list(APPEND folders ${above_there})
        get_filename_component(above ${above} DIRECTORY)
      endwhile()
    else()
      set(folder_there "")
    endif()
    string(APPEND install_files "  SetOutPath \"$INSTDIR${folder_there}\"\n"
                                "  File \"${stage}/${path}\"\n")
    string(APPEND remove_files "  Delete \"$INSTDIR${path_there}\"\n")
  endforeach()
  string(REPLACE "/" "\\" samples_there ${RAVINELO_SAMPLES_FROM_BIN})
  list(REMOVE_DUPLICATES folders)
  list(SORT folders ORDER DESCENDING)
  foreach(folder ${folders})
    string(APPEND remove_files "  RMDir \"$INSTDIR${folder}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/windows/package-files.nsh
       CONTENT "; The package's files, made by package.cmake.
!define SAMPLES \"${samples_there}\"
!macro InstallFiles
${install_files}!macroend
!macro RemoveFiles
${remove_files}!macroend
")

  set(makensis_options -V2 -INPUTCHARSET UTF8 -DVERSION=${PROJECT_VERSION}
                       -DFILES=${PROJECT_BINARY_DIR}/windows/package-files.nsh
                       -DICON=${PROJECT_BINARY_DIR}/windows/ravinelo.ico
                       -DOUTFILE=${installer})
  if("ravinelow" IN_LIST programs)
    list(APPEND makensis_options -DWINDOW)
  endif()
  add_custom_command(
    OUTPUT ${installer}
    COMMAND ${RAVINELO_MAKENSIS} ${makensis_options}
            ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/installer.nsi
    DEPENDS ${zip} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/installer.nsi
            ${PROJECT_BINARY_DIR}/windows/package-files.nsh
            ${PROJECT_BINARY_DIR}/windows/ravinelo.ico
    COMMENT "Making ${RAVINELO_PACKAGE}-setup.exe"
    VERBATIM)
  add_custom_target(windows_package ALL DEPENDS ${zip} ${installer})

  if(RAVINELO_TESTS)
    set(tests ${PROJECT_SOURCE_DIR}/windows/tests/package)
    set(binaries ${staged})
    list(FILTER binaries INCLUDE REGEX "\\.(exe|dll)$")
    add_test(NAME windows_zip COMMAND ${tests}/zip_test.sh ${zip} ${stage})
    # The program as the zip has it finds its module and its title picture.
    add_test(NAME windows_zip_editor
             COMMAND ${PROJECT_SOURCE_DIR}/windows/tests/editor_e2e.sh
                     ${stage}/ravinelo.exe ${PROJECT_SOURCE_DIR})
    set_tests_properties(windows_zip_editor PROPERTIES TIMEOUT 300)
    # And speaks Finnish from the catalogue in the zip.
    add_test(NAME windows_zip_language
             COMMAND ${PROJECT_SOURCE_DIR}/windows/tests/language_e2e.sh
                     ${stage}/ravinelo.exe)
    add_test(NAME windows_system_dlls
             COMMAND ${PROJECT_SOURCE_DIR}/windows/tests/system_dlls.sh
                     ${CMAKE_OBJDUMP} ${binaries})
    add_executable(windows_show_links ${tests}/show_links.cc)
    target_link_libraries(windows_show_links PRIVATE ole32 uuid shell32)
    add_test(NAME windows_installer
             COMMAND ${tests}/installer_test.sh ${installer} ${stage}
                     $<TARGET_FILE:windows_show_links>
                     ${PROJECT_BINARY_DIR}/installer-prefix)
    set_tests_properties(windows_zip windows_zip_editor windows_zip_language
                         windows_system_dlls
                         windows_installer
                         PROPERTIES LABELS windows)
    set_tests_properties(windows_installer PROPERTIES TIMEOUT 180)

    # The floor of windows/tests/bench/startup_bench.sh, stripped as the
    # programs of the package are.
    add_executable(windows_startup_hello
                   ${PROJECT_SOURCE_DIR}/windows/tests/bench/hello.cc)
    target_sources(windows_startup_hello PRIVATE
                   $<TARGET_OBJECTS:ravinelo_windows_resources>)
    add_custom_command(TARGET windows_startup_hello POST_BUILD
                       COMMAND ${CMAKE_STRIP} $<TARGET_FILE:windows_startup_hello>)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
               CALL ravinelo_windows_package)
