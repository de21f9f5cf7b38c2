# The code a job file may carry (src/data/jobcode.h), compiled into the program: the engine's
# own objects from a database made afresh at build time, the current template's from the built
# Templates/kelpo10.fdb, so that a new revision of db/kelpo10.sql is accepted as it is built, and
# the earlier revisions' from db/kelpo10.code.
set(KELPO_JOBCODE_SOURCE ${CMAKE_BINARY_DIR}/generated/jobcodelists.cpp)
add_custom_command(
  OUTPUT ${KELPO_JOBCODE_SOURCE}
  # A lock folder of this step's own: the program folder keeps none (each user's engine locks
  # in a private folder of that user's).
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/engine-lock
  COMMAND ${CMAKE_COMMAND} -E env FIREBIRD=${KELPO_FIREBIRD_ROOT} FIREBIRD_LOCK=${CMAKE_BINARY_DIR}/generated/engine-lock
    $<TARGET_FILE:kelpo_codeprint> --source ${KELPO_JOBCODE_SOURCE} ${KELPO_PROGRAM_DIR}/Templates/kelpo10.fdb
    ${CMAKE_BINARY_DIR}/generated/engine ${PROJECT_SOURCE_DIR}/db/kelpo10.code
  DEPENDS kelpo_codeprint ${KELPO_PROGRAM_DIR}/Templates/kelpo10.fdb ${PROJECT_SOURCE_DIR}/db/kelpo10.code
  COMMENT "Listing the code of the job-file template"
  VERBATIM)
add_custom_target(kelpo_jobcode_lists DEPENDS ${KELPO_JOBCODE_SOURCE})
target_sources(kelpo_data PRIVATE ${KELPO_JOBCODE_SOURCE})
add_dependencies(kelpo_data kelpo_jobcode_lists)
