# Release files made when the tree is configured, from the ones kept in the tree: the manual pages
# and the changelog compressed as Debian wants them, the changelog in Debian's format from
# CHANGELOG.md, the machine-readable copyright file from LICENSE. Only CMake and gzip are needed.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE)

# The copyright as LICENSE states it ("Copyright (c) 2026 the vorrel authors"), for every file that
# names it: VORREL_COPYRIGHT "2026 the vorrel authors", VORREL_COPYRIGHT_HOLDER "the vorrel authors".
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE vorrel_license_lines)
list(GET vorrel_license_lines 0 VORREL_LICENSE_NAME)
list(FILTER vorrel_license_lines INCLUDE REGEX "^Copyright \\(c\\) ")
if(NOT VORREL_LICENSE_NAME STREQUAL "MIT License" OR
   NOT vorrel_license_lines MATCHES "^Copyright \\(c\\) (([0-9-]+) (.+))$")
  message(FATAL_ERROR "LICENSE must begin with \"MIT License\" and hold \"Copyright (c) YEAR HOLDER\"")
endif()
set(VORREL_COPYRIGHT ${CMAKE_MATCH_1})
set(VORREL_COPYRIGHT_HOLDER ${CMAKE_MATCH_3})

# Both releases ship CHANGELOG.md: its newest version must be the one being built.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md vorrel_newest REGEX "^## " LIMIT_COUNT 1)
if(NOT vorrel_newest MATCHES "^## ${PROJECT_VERSION} \\(")
  message(FATAL_ERROR "CHANGELOG.md begins with \"${vorrel_newest}\", not with version ${PROJECT_VERSION}")
endif()

# gzip_file(SOURCE OUTPUT): OUTPUT is SOURCE compressed at the highest level, with no name and no
# date in its header, so that the same SOURCE always gives the same bytes.
function(gzip_file source output)
  find_program(VORREL_GZIP gzip REQUIRED)
  execute_process(COMMAND ${VORREL_GZIP} -9 -n -c ${source} OUTPUT_FILE ${output} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
endfunction()

# rfc2822_date(DATE OUTPUT): "2027-01-02" as a changelog trailer dates it, "Sat, 02 Jan 2027".
function(rfc2822_date date output)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "CHANGELOG.md: \"${date}\" is not a date as 2027-01-02")
  endif()
  set(year ${CMAKE_MATCH_1})
  math(EXPR month "1${CMAKE_MATCH_2} - 100")
  math(EXPR day "1${CMAKE_MATCH_3} - 100")
  # The day of the week by Sakamoto's rule: 0 is Sunday.
  set(month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET month_offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year_part "${year} - 1")
  else()
    set(year_part ${year})
  endif()
  math(EXPR weekday "(${year_part} + ${year_part} / 4 - ${year_part} / 100 + ${year_part} / 400 + ${offset} + ${day}) % 7")
  set(day_names Sun Mon Tue Wed Thu Fri Sat)
  set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET day_names ${weekday} day_name)
  list(GET month_names ${index} month_name)
  set(${output} "${day_name}, ${CMAKE_MATCH_3} ${month_name} ${year}" PARENT_SCOPE)
endfunction()

# debian_changelog(OUTPUT MAINTAINER): CHANGELOG.md in Debian's changelog format, newest first as
# there, each change a "  * " item wrapped at 78 columns.
function(debian_changelog output maintainer)
  file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md text)
  # CMake lists are split at ";": the changelog's own semicolons are kept aside as a control byte.
  string(ASCII 1 semicolon)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(result "")
  set(item "")
  set(version "")
  set(trailer "")
  list(APPEND lines "## end")  # closes the last version
  foreach(line IN LISTS lines)
    if(line MATCHES "^- (.*)$" OR line MATCHES "^## " OR line STREQUAL "")
      if(item)  # the item gathered so far, wrapped
        string(REGEX REPLACE " +" ";" words "${item}")
        set(wrapped "  *")
        set(column 3)
        foreach(word IN LISTS words)
          string(LENGTH "${word}" length)
          math(EXPR end "${column} + 1 + ${length}")
          if(end GREATER 78)
            string(APPEND wrapped "\n   ")
            set(column 3)
            math(EXPR end "${column} + 1 + ${length}")
          endif()
          string(APPEND wrapped " ${word}")
          set(column ${end})
        endforeach()
        string(APPEND result "${wrapped}\n")
        set(item "")
      endif()
    endif()
    if(line MATCHES "^## ")
      if(version)
        string(APPEND result "\n${trailer}\n")
      endif()
      if(line STREQUAL "## end")
        break()
      endif()
      if(NOT line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9-]+)\\)$")
        message(FATAL_ERROR "CHANGELOG.md: \"${line}\" is not a heading as \"## 1.1.0 (2027-01-02)\"")
      endif()
      set(version ${CMAKE_MATCH_1})
      rfc2822_date(${CMAKE_MATCH_2} date)
      string(APPEND result "vorrel (${version}) unstable; urgency=medium\n\n")
      set(trailer " -- ${maintainer}  ${date} 00:00:00 +0000\n")
    elseif(version AND line MATCHES "^- (.*)$")
      set(item "${CMAKE_MATCH_1}")
    elseif(item AND line MATCHES "^  +(.*)$")
      string(APPEND item " ${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT version)
    message(FATAL_ERROR "CHANGELOG.md holds no version")
  endif()
  string(REPLACE "${semicolon}" ";" result "${result}")
  file(WRITE ${output} "${result}")
endfunction()

# debian_copyright(OUTPUT): LICENSE as Debian's machine-readable copyright file.
function(debian_copyright output)
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE lines)
  set(body "")
  set(after_copyright FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^Copyright \\(c\\) ")
      set(after_copyright TRUE)
    elseif(after_copyright AND line STREQUAL "")
      if(body)
        string(APPEND body " .\n")
      endif()
    elseif(after_copyright)
      string(APPEND body " ${line}\n")
    endif()
  endforeach()
  file(WRITE ${output}
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: vorrel\n"
    "\n"
    "Files: *\n"
    "Copyright: ${VORREL_COPYRIGHT}\n"
    "License: Expat\n"
    "${body}")
endfunction()
