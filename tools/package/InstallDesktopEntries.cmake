# Run by cmake --install: writes the desktop entries with the full path of
# the installed programs in their Exec lines and installs them. A direct
# installation then updates the MIME and menu databases of its prefix.
if(IS_ABSOLUTE "${AGENDO_BINDIR}")
  set(programs "${AGENDO_BINDIR}")
else()
  set(programs "${CMAKE_INSTALL_PREFIX}/${AGENDO_BINDIR}")
endif()
# A path with characters the Exec line reserves goes in double quotes, with
# '"', '`', '$' and '\' escaped by a backslash, and that backslash doubled as
# every backslash of a string value of the file.
set(quote "")
if(NOT programs MATCHES "^[A-Za-z0-9/._+-]+$")
  set(backslash "\\")
  string(REPLACE "${backslash}" "${backslash}${backslash}" programs "${programs}")
  foreach(special "\"" "`" "$")
    string(REPLACE "${special}" "${backslash}${special}" programs "${programs}")
  endforeach()
  string(REPLACE "${backslash}" "${backslash}${backslash}" programs "${programs}")
  set(quote "\"")
endif()

# Installations may run side by side (packages, tests): each writes its
# entries into a folder of its own destination.
string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(work "${AGENDO_ENTRIES_WORK}/${destination}")
set(entries "")
foreach(entry agendo vigilbar agendo-tracker)
  file(READ "${AGENDO_ENTRIES_SOURCE}/${entry}.desktop" text)
  string(REGEX REPLACE "\nExec=([^ \n]+)" "\nExec=@PROGRAMS@/\\1@END@" text "${text}")
  string(REPLACE "@PROGRAMS@" "${quote}${programs}" text "${text}")
  string(REPLACE "@END@" "${quote}" text "${text}")
  file(WRITE "${work}/${entry}.desktop" "${text}")
  list(APPEND entries "${work}/${entry}.desktop")
endforeach()
if(IS_ABSOLUTE "${AGENDO_DATADIR}")
  set(data "${AGENDO_DATADIR}")
else()
  set(data "${CMAKE_INSTALL_PREFIX}/${AGENDO_DATADIR}")
endif()
file(INSTALL DESTINATION "${data}/applications" TYPE FILE FILES ${entries})

if("$ENV{DESTDIR}" STREQUAL "")
  find_program(AGENDO_UPDATE_MIME update-mime-database)
  find_program(AGENDO_UPDATE_MENU update-desktop-database)
  if(AGENDO_UPDATE_MIME)
    execute_process(COMMAND "${AGENDO_UPDATE_MIME}" "${data}/mime" OUTPUT_QUIET ERROR_QUIET)
  endif()
  if(AGENDO_UPDATE_MENU)
    execute_process(COMMAND "${AGENDO_UPDATE_MENU}" -q "${data}/applications"
      OUTPUT_QUIET ERROR_QUIET)
  endif()
endif()
