# cmake -DPROGRAM=path -DNAME=aei-tool -DSUMMARY=text -DVERSION=4.3J -DOUT=file.1 [-DEMULATOR=...] -P ManPage.cmake
# Writes the manual page of a program from its own --help, so the page always says what the program says.
# A cross-built program runs under its emulator.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${status})")
endif()
# roff: a backslash is written \e, a line that begins with a dot or an apostrophe gets \& before it.
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
# The date of the build (SOURCE_DATE_EPOCH's, when set, for a reproducible page).
string(TIMESTAMP today "%Y-%m-%d" UTC)
string(TOUPPER "${NAME}" title)
file(WRITE ${OUT} ".TH ${title} 1 \"${today}\" \"${NAME} ${VERSION}\" \"Portable AEI Reader\"\n"
                  ".SH NAME\n${NAME} \\- ${SUMMARY}\n"
                  ".SH DESCRIPTION\nWhat \\fB${NAME} \\-\\-help\\fR prints:\n.PP\n.nf\n${help}.fi\n"
                  ".SH FILES\n.TP\n\\fI$XDG_DATA_HOME/portable\\-aei\\-reader\\fR\nThe handheld's data folder "
                  "when none is given (\\fI~/.local/share/portable\\-aei\\-reader\\fR without XDG_DATA_HOME).\n"
                  ".SH SEE ALSO\n${SEE_ALSO}\n")
