# The scripts of the local database server check: install/ of the sources is copied into
# INSTALL/ of the program folder, executable.
foreach(name install-firebird.sh remove-firebird.sh)
  configure_file(${PROJECT_SOURCE_DIR}/install/${name} ${KELPO_PROGRAM_DIR}/INSTALL/${name} COPYONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
