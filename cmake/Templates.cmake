# Database templates: each SQL script db/<name>.sql becomes Templates/<name>.fdb in the
# program folder, made with the Debian Firebird tools (isql-fb) on the build's private
# Firebird root. No database file is kept in the sources.
#
# This file has two roles. Included from CMakeLists.txt it declares the build rules;
# run with `cmake -P` it builds one template (the rules call it that way):
#   cmake -DSQL=<script> -DOUT=<file.fdb> -DISQL=<isql-fb> -DFIREBIRD_ROOT=<root>
#         -DCHARSET=<default character set> -DVERSION=<schema version> -P Templates.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  foreach(var SQL OUT ISQL FIREBIRD_ROOT CHARSET VERSION)
    if(NOT DEFINED ${var})
      message(FATAL_ERROR "Templates.cmake: ${var} is not set")
    endif()
  endforeach()

  # Built under a temporary name and renamed at the end, so that a failed build never
  # leaves a half-made template where the program looks for it.
  set(tmp "${OUT}.tmp")
  file(REMOVE "${tmp}")
  get_filename_component(outdir "${OUT}" DIRECTORY)
  file(MAKE_DIRECTORY "${outdir}")

  file(READ "${SQL}" body)
  set(script "${tmp}.sql")
  file(WRITE "${script}"
    "SET SQL DIALECT 3;\n"
    "SET NAMES UTF8;\n"
    "CREATE DATABASE '${tmp}' USER 'SYSDBA' PAGE_SIZE 16384 DEFAULT CHARACTER SET ${CHARSET};\n"
    "${body}\n")

  set(ENV{FIREBIRD} "${FIREBIRD_ROOT}")
  # A lock folder of this build step alone: nothing else opens the file it makes.
  set(lockdir "${tmp}.lock")
  file(REMOVE_RECURSE "${lockdir}")
  file(MAKE_DIRECTORY "${lockdir}")
  file(CHMOD "${lockdir}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(ENV{FIREBIRD_LOCK} "${lockdir}")
  execute_process(
    COMMAND "${ISQL}" -q -b -i "${script}"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  file(REMOVE "${script}")
  if(NOT rc EQUAL 0 OR NOT EXISTS "${tmp}")
    file(REMOVE "${tmp}")
    file(REMOVE_RECURSE "${lockdir}")
    # isql counts lines in the generated script: three lines of set-up precede the SQL file.
    message(FATAL_ERROR "Building ${OUT} from ${SQL} failed (${rc}); line numbers below "
                        "are those of the SQL file plus 3:\n${out}\n${err}")
  endif()

  # The upgrade chain relies on the version a template carries: a script that sets another
  # one (or none) fails the build.
  file(WRITE "${script}" "SET LIST ON;\nSELECT GEN_ID(VERSION, 0) AS SCHEMA_VERSION FROM RDB$DATABASE;\n")
  execute_process(
    COMMAND "${ISQL}" -q -b -user SYSDBA -i "${script}" "${tmp}"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  file(REMOVE "${script}")
  string(REGEX MATCH "SCHEMA_VERSION +([0-9]+)" found "${out}")
  if(NOT rc EQUAL 0 OR NOT CMAKE_MATCH_1 STREQUAL "${VERSION}")
    file(REMOVE "${tmp}")
    message(FATAL_ERROR "${SQL} must set generator VERSION to ${VERSION}:\n${out}\n${err}")
  endif()

  # The engine creates files readable by owner and group only; job files copied from the
  # template must be writable by the user who runs the program.
  file(CHMOD "${tmp}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(RENAME "${tmp}" "${OUT}")
  file(REMOVE_RECURSE "${lockdir}")
  return()
endif()

find_program(KELPO_ISQL NAMES isql-fb isql-fb3 DOC "Firebird 3 interactive SQL tool")
if(NOT KELPO_ISQL)
  message(FATAL_ERROR "isql-fb is missing: run scripts/install-deps (package firebird3.0-utils)")
endif()

set(KELPO_TEMPLATE_FILES "")

# kelpo_db_template(<name> VERSION <v> [CHARSET <set>] [DIR <folder>]): <folder>/<name>.fdb
# (default Templates/ of the program folder) from db/<name>.sql, made with the default
# character set <set> (UTF8 unless given) and checked to carry schema version <v>.
function(kelpo_db_template name)
  cmake_parse_arguments(T "" "VERSION;CHARSET;DIR" "" ${ARGN})
  if(NOT T_CHARSET)
    set(T_CHARSET UTF8)
  endif()
  if(NOT T_DIR)
    set(T_DIR ${KELPO_PROGRAM_DIR}/Templates)
  endif()
  set(sql ${PROJECT_SOURCE_DIR}/db/${name}.sql)
  set(out ${T_DIR}/${name}.fdb)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND}
      -DSQL=${sql} -DOUT=${out} -DISQL=${KELPO_ISQL} -DFIREBIRD_ROOT=${KELPO_FIREBIRD_ROOT}
      -DCHARSET=${T_CHARSET} -DVERSION=${T_VERSION}
      -P ${PROJECT_SOURCE_DIR}/cmake/Templates.cmake
    DEPENDS ${sql} ${PROJECT_SOURCE_DIR}/cmake/Templates.cmake
    COMMENT "Building database template Templates/${name}.fdb"
    VERBATIM)
  set(KELPO_TEMPLATE_FILES ${KELPO_TEMPLATE_FILES} ${out} PARENT_SCOPE)
endfunction()

kelpo_db_template(kelpo10 VERSION 10)
# The steps of the schema upgrade, one template per version it reaches (4 to 9).
kelpo_db_template(kelpo4 VERSION 4 CHARSET WIN1251)
kelpo_db_template(kelpo5 VERSION 5 CHARSET WIN1251)
kelpo_db_template(kelpo6 VERSION 6)
kelpo_db_template(kelpo7 VERSION 7)
kelpo_db_template(kelpo8 VERSION 8)
kelpo_db_template(kelpo9 VERSION 9)
# Version 3 is never made by the program: the tests make their old files from it.
set(KELPO_TEST_FIXTURE_DIR ${CMAKE_BINARY_DIR}/tests/fixtures)
kelpo_db_template(kelpo3 VERSION 3 CHARSET NONE DIR ${KELPO_TEST_FIXTURE_DIR})

add_custom_target(kelpo_templates ALL DEPENDS ${KELPO_TEMPLATE_FILES})

# Tests copy the built templates, so they are built first.
if(TARGET tests_data)
  add_dependencies(tests_data kelpo_templates)
endif()
