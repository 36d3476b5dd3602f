# The translators' template, from the texts the sources mark with Tr, TrN, TrC and N_.
#   cmake -DSOURCE=DIR -DVERSION=V -DOUT=FILE -P po/template.cmake          writes FILE
#   cmake -DSOURCE=DIR -DVERSION=V -DOUT=FILE -DCHECK=POT -P po/template.cmake
#       writes FILE and fails when the committed template POT differs from it (the creation date
#       aside), so that a new or changed text cannot ship without reaching the translators.
# Locations name the file without its line, so that moving code about leaves the template alone.
find_program(XGETTEXT xgettext REQUIRED)
file(GLOB_RECURSE sources RELATIVE ${SOURCE} ${SOURCE}/src/*.cpp ${SOURCE}/src/*.hpp ${SOURCE}/src/*.inl)
list(SORT sources)
execute_process(
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --keyword --keyword=Tr --keyword=TrN:1,2
          --keyword=TrC:1c,2 --keyword=N_ --add-comments=TRANSLATORS: --sort-output --add-location=file
          --package-name=ludo --package-version=${VERSION} --copyright-holder=The\ Ludo\ developers
          --msgid-bugs-address=https://example.com/ludo --output=${OUT} ${sources}
  WORKING_DIRECTORY ${SOURCE}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext failed (${status})")
endif()
if(NOT DEFINED CHECK)
  return()
endif()

function(without_date file out)
  if(EXISTS ${file})
    file(READ ${file} text)
  else()
    set(text "")
  endif()
  string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\"\n" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
without_date(${CHECK} committed)
without_date(${OUT} fresh)
if(NOT committed STREQUAL fresh)
  execute_process(COMMAND diff -u ${CHECK} ${OUT})
  message(FATAL_ERROR "po/ludo.pot is out of date with the texts in the sources (above: what changed). "
                      "Write it afresh with `cmake --build --preset asan --target pot`, commit it, and bring "
                      "the catalogues up to date with `msgmerge --update po/LANG.po po/ludo.pot`.")
endif()
message(STATUS "po/ludo.pot holds every text the sources mark")
