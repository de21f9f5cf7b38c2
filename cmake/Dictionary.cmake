# Spell-checking dictionaries in Dictionary/ of the program folder: Hunspell's Russian and
# American English dictionaries of Debian's hunspell-ru and hunspell-en-us. The user dictionary
# Dictionary/User.dic is the program's own and is never written by the build.
set(KELPO_HUNSPELL_DIR /usr/share/hunspell CACHE PATH "Installed Hunspell dictionaries")
foreach(name ru_RU en_US)
  foreach(ext aff dic)
    set(src ${KELPO_HUNSPELL_DIR}/${name}.${ext})
    if(NOT EXISTS ${src})
      message(FATAL_ERROR "Dictionary ${src} is missing: install hunspell-ru and hunspell-en-us (scripts/install-deps)")
    endif()
    # configure_file copies again whenever the installed file changes.
    configure_file(${src} ${KELPO_PROGRAM_DIR}/Dictionary/${name}.${ext} COPYONLY)
  endforeach()
endforeach()
