# Turns the command-line help (resources/help.txt) into the text that --help prints and into the manual page,
# so that the two always say the same. Run as a script:
#   cmake -DSOURCE=help.txt -DVERSION=1.0 [-DHEADER=helptext.h] [-DMANPAGE=rendavoxil.1]
#         [-DRENDAVOXIL_...=value ...] -P helptext.cmake
# @NAME@ in the help text is replaced by the value of NAME.
#
# The help text's shape, which the manual page follows:
#   line 1                "name - what it does"                    -> NAME
#   "Usage: ..." and lines indented under it                       -> SYNOPSIS
#   paragraphs before the first heading                            -> DESCRIPTION
#   "Heading:" at the left margin                                  -> a section
#   "  term", its text from column 18 or on the lines below,
#   more text at column 18                                         -> a tagged paragraph
#   other lines at the left margin                                 -> a paragraph
cmake_minimum_required(VERSION 3.16)

foreach(required SOURCE VERSION)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "helptext.cmake needs -D${required}=...")
    endif()
endforeach()

file(READ "${SOURCE}" template)
string(CONFIGURE "${template}" text @ONLY)
string(REGEX MATCH "@[A-Za-z_]+@" unreplaced "${text}")
if(unreplaced)
    message(FATAL_ERROR "${SOURCE}: no value for ${unreplaced}")
endif()
if(text MATCHES "\\)rvxhelp\"")
    message(FATAL_ERROR "${SOURCE}: the text may not hold the literal's end marker")
endif()

if(DEFINED HEADER)
    set(header "// The text that --help prints, made from ${SOURCE} at build time.\n#pragma once\n\n")
    string(APPEND header "inline constexpr char kHelpText[] = R\"rvxhelp(${text})rvxhelp\";\n")
    file(WRITE "${HEADER}" "${header}")
endif()

if(NOT DEFINED MANPAGE)
    return()
endif()

set(description_column 17)

# Text for a troff text line: backslashes and minus signs escaped, a control character at the start guarded.
function(roff_text out line)
    string(REPLACE "\\" "\\e" line "${line}")
    string(REPLACE "-" "\\-" line "${line}")
    if(line MATCHES "^[.']")
        set(line "\\&${line}")
    endif()
    set(${out} "${line}" PARENT_SCOPE)
endfunction()

function(fail line_number message_text)
    message(FATAL_ERROR "${SOURCE}:${line_number}: ${message_text}")
endfunction()

set(page ".TH RENDAVOXIL 1 \"\" \"rendavoxil ${VERSION}\" \"User Commands\"\n")
set(state start) # start, synopsis, description, section
set(line_number 0)
set(rest "${text}")
while(NOT rest STREQUAL "")
    string(FIND "${rest}" "\n" end)
    if(end EQUAL -1)
        set(line "${rest}")
        set(rest "")
    else()
        string(SUBSTRING "${rest}" 0 ${end} line)
        math(EXPR next "${end} + 1")
        string(SUBSTRING "${rest}" ${next} -1 rest)
    endif()
    math(EXPR line_number "${line_number} + 1")
    string(STRIP "${line}" stripped)

    if(state STREQUAL "start")
        if(NOT line MATCHES "^([^ ]+) - (.+)$")
            fail(${line_number} "the first line must be \"name - what it does\"")
        endif()
        roff_text(summary "${CMAKE_MATCH_2}")
        string(APPEND page ".SH NAME\n${CMAKE_MATCH_1} \\- ${summary}\n")
        set(state after_name)
    elseif(stripped STREQUAL "")
        if(state STREQUAL "synopsis")
            string(APPEND page ".fi\n")
            set(state description_start)
        endif()
        set(paragraph_open FALSE)
    elseif(state STREQUAL "after_name")
        if(NOT line MATCHES "^Usage: (.+)$")
            fail(${line_number} "the name line must be followed by \"Usage: ...\"")
        endif()
        roff_text(usage "${CMAKE_MATCH_1}")
        string(APPEND page ".SH SYNOPSIS\n.nf\n${usage}\n")
        set(state synopsis)
    elseif(state STREQUAL "synopsis")
        roff_text(usage "${stripped}")
        string(APPEND page "${usage}\n")
    elseif(line MATCHES "^([A-Z][A-Za-z ]*):$")
        string(TOUPPER "${CMAKE_MATCH_1}" heading)
        string(APPEND page ".SH ${heading}\n")
        set(state section)
        set(paragraph_open FALSE)
    elseif(line MATCHES "^[^ ]")
        if(state STREQUAL "description_start")
            string(APPEND page ".SH DESCRIPTION\n")
            set(state description)
        elseif(NOT paragraph_open)
            string(APPEND page ".PP\n")
        endif()
        set(paragraph_open TRUE)
        roff_text(line "${line}")
        string(APPEND page "${line}\n")
    elseif(state STREQUAL "section" AND line MATCHES "^  [^ ]")
        # The term and its text share the line when the text starts at its column after a blank; a longer term
        # stands alone, its text on the lines below.
        set(term "${line}")
        set(description "")
        math(EXPR space_at "${description_column} - 1")
        string(LENGTH "${line}" length)
        if(length GREATER description_column)
            string(SUBSTRING "${line}" ${space_at} 2 boundary)
            if(boundary MATCHES "^ [^ ]$")
                string(SUBSTRING "${line}" 0 ${space_at} term)
                string(SUBSTRING "${line}" ${description_column} -1 description)
            endif()
        endif()
        string(STRIP "${term}" term)
        roff_text(term "${term}")
        string(REPLACE " " "\\ " term "${term}") # a tag is not broken across lines
        string(APPEND page ".TP\n\\fB${term}\\fR\n")
        if(NOT description STREQUAL "")
            roff_text(description "${description}")
            string(APPEND page "${description}\n")
        endif()
        set(paragraph_open TRUE)
    elseif(paragraph_open AND line MATCHES "^                 [^ ]")
        roff_text(continued "${stripped}")
        string(APPEND page "${continued}\n")
    else()
        fail(${line_number} "a line indented neither as a term (2 blanks) nor as its text (${description_column} blanks)")
    endif()
endwhile()
if(state STREQUAL "synopsis")
    string(APPEND page ".fi\n")
endif()

file(WRITE "${MANPAGE}" "${page}")
