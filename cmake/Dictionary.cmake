# Spell-checking dictionaries in Dictionary/ of the program folder: Hunspell's Russian and
# American English dictionaries of Debian's hunspell-ru and hunspell-en-us. The Russian word
# list also gets the words of src/spelling/archival_words_ru.dic (archival abbreviations, the
# single letters). The user dictionary Dictionary/User.dic is the program's own and is never
# written by the build.
# Writes dic with the words of extra appended and its first line (the word count) raised to
# match; written again whenever either file changes (both are configure dependencies).
function(kelpo_merge_words dic extra out)
  file(READ ${dic} words)
  file(STRINGS ${extra} added ENCODING UTF-8 REGEX "^[^#]")
  list(LENGTH added n)
  string(REGEX MATCH "^[0-9]+" count "${words}")
  math(EXPR count "${count} + ${n}")
  string(REGEX REPLACE "^[0-9]+" "${count}" words "${words}")
  if(NOT words MATCHES "\n$")
    string(APPEND words "\n")
  endif()
  list(JOIN added "\n" lines)
  file(WRITE ${out}.new "${words}${lines}\n")
  file(COPY_FILE ${out}.new ${out} ONLY_IF_DIFFERENT)
  file(REMOVE ${out}.new)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dic} ${extra})
endfunction()

set(KELPO_HUNSPELL_DIR /usr/share/hunspell CACHE PATH "Installed Hunspell dictionaries")
foreach(name ru_RU en_US)
  foreach(ext aff dic)
    set(src ${KELPO_HUNSPELL_DIR}/${name}.${ext})
    if(NOT EXISTS ${src})
      message(FATAL_ERROR "Dictionary ${src} is missing: install hunspell-ru and hunspell-en-us (scripts/install-deps)")
    endif()
    set(out ${KELPO_PROGRAM_DIR}/Dictionary/${name}.${ext})
    if(name STREQUAL "ru_RU" AND ext STREQUAL "dic")
      kelpo_merge_words(${src} ${CMAKE_SOURCE_DIR}/src/spelling/archival_words_ru.dic ${out})
    else()
      # configure_file copies again whenever the installed file changes.
      configure_file(${src} ${out} COPYONLY)
    endif()
  endforeach()
endforeach()
