# Run by `cmake --install`: puts the desktop entry in place with the installed program's full path
# in its Exec lines. A menu started before <prefix>/bin was on the session's PATH (a first install
# into ~/.local, whose bin folder joins the PATH only at the next login) still starts the program.
# Expects TAVRELIN_DESKTOP_ENTRY (the source entry), TAVRELIN_BINDIR and TAVRELIN_STAGING (a folder
# of the build tree for the written entry).
set(bindir "${TAVRELIN_BINDIR}")
if(NOT IS_ABSOLUTE "${bindir}")
  set(bindir "${CMAKE_INSTALL_PREFIX}/${bindir}")
endif()
set(program "${bindir}/tavrelin")
file(READ "${TAVRELIN_DESKTOP_ENTRY}" entry)
# A path that would need quoting in an Exec line keeps the bare name, found on the PATH.
if(program MATCHES "^[A-Za-z0-9/._+-]+$")
  string(REPLACE "Exec=tavrelin" "Exec=${program}" entry "${entry}")
else()
  message(STATUS "The desktop entry starts `tavrelin` from the PATH: ${program} needs quoting")
endif()
file(MAKE_DIRECTORY "${TAVRELIN_STAGING}")
file(WRITE "${TAVRELIN_STAGING}/tavrelin.desktop" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${TAVRELIN_DATADIR}/applications" TYPE FILE
     FILES "${TAVRELIN_STAGING}/tavrelin.desktop")
