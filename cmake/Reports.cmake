# The report templates: reports/ of the sources is copied into Templates/ of the program
# folder, where the report frame runs them.
file(GLOB KELPO_REPORT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/reports/*.php ${PROJECT_SOURCE_DIR}/reports/*.inc)
set(KELPO_REPORT_FILES "")
foreach(src ${KELPO_REPORT_SOURCES})
  get_filename_component(name ${src} NAME)
  set(out ${KELPO_PROGRAM_DIR}/Templates/${name})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${out}
    DEPENDS ${src}
    COMMENT "Copying report template Templates/${name}"
    VERBATIM)
  list(APPEND KELPO_REPORT_FILES ${out})
endforeach()
add_custom_target(kelpo_report_templates ALL DEPENDS ${KELPO_REPORT_FILES})

# The catalogue tests run the copied templates.
if(TARGET tests_catalogue)
  add_dependencies(tests_catalogue kelpo_report_templates)
endif()
