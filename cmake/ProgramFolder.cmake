# Lays out the program folder beside the executable: the working folders the program
# expects and a private Firebird root that runs the embedded engine as SuperClassic,
# so that the program and the report interpreter it starts can share one database file.
# FDB/ is where the start page first offers to make and open job files.
foreach(dir Templates INSTALL PHP Help Dictionary FDB)
  file(MAKE_DIRECTORY ${KELPO_PROGRAM_DIR}/${dir})
endforeach()

set(KELPO_FIREBIRD_HOME /usr/lib/x86_64-linux-gnu/firebird/3.0 CACHE PATH "Installed Firebird 3 engine")
set(KELPO_FIREBIRD_ROOT ${KELPO_PROGRAM_DIR}/firebird)
file(MAKE_DIRECTORY ${KELPO_FIREBIRD_ROOT})
file(WRITE ${KELPO_FIREBIRD_ROOT}/firebird.conf
  "# Written by the build. SuperClassic lets several processes open one database file.\n"
  "ServerMode = SuperClassic\n"
  "# A job file may come from anyone: it loads no library functions, reads and writes no\n"
  "# outside files as tables, and starts no trace.\n"
  "UdfAccess = None\n"
  "ExternalFileAccess = None\n"
  "TracePlugin =\n")
foreach(item plugins firebird.msg plugins.conf)
  if(NOT EXISTS ${KELPO_FIREBIRD_HOME}/${item})
    message(FATAL_ERROR "Firebird engine file ${KELPO_FIREBIRD_HOME}/${item} is missing: run scripts/install-deps")
  endif()
  file(CREATE_LINK ${KELPO_FIREBIRD_HOME}/${item} ${KELPO_FIREBIRD_ROOT}/${item} SYMBOLIC)
endforeach()

# No lock folder here: each user's engine keeps its locks in a private folder of that user's
# (the program sets FIREBIRD_LOCK). One left by an earlier build, open to group firebird, goes.
file(REMOVE_RECURSE ${KELPO_FIREBIRD_ROOT}/lock)

# The character-set module must be a real file under the root: the engine refuses a linked one,
# and connections in WIN1251 then fail with "CHARACTER SET WIN1251 is not defined".
if(IS_SYMLINK ${KELPO_FIREBIRD_ROOT}/intl)
  file(REMOVE ${KELPO_FIREBIRD_ROOT}/intl)
endif()
file(MAKE_DIRECTORY ${KELPO_FIREBIRD_ROOT}/intl)
file(COPY ${KELPO_FIREBIRD_HOME}/intl/libfbintl.so ${KELPO_FIREBIRD_HOME}/intl/fbintl.conf
  DESTINATION ${KELPO_FIREBIRD_ROOT}/intl FOLLOW_SYMLINK_CHAIN)

# The help pages shipped with the program.
file(COPY ${CMAKE_SOURCE_DIR}/help/ DESTINATION ${KELPO_PROGRAM_DIR}/Help)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/help/kelpo/kelpo.html)
