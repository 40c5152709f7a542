# Writes the web page around the program: runtime/platform/web_page.html with the carried font's
# licence text in place of @FONT_LICENCE@, each "</" in it written "<\/" so that the text cannot
# close the element it stands in; with SCRIPT, that file's text in place of @SCRIPT@ (a script of
# the page's own, kept in a file of its own). Run by the build (cmake/card.cmake, app/maker):
#   cmake -DPAGE=<web_page.html> -DLICENCE=<licence text> [-DSCRIPT=<script>] -DOUT=<page written>
#         -P web_page_shell.cmake
cmake_policy(SET CMP0053 NEW)  # "@SCRIPT@" a string of its own, not the variable SCRIPT
file(READ ${PAGE} page)
file(READ ${LICENCE} licence)
string(REPLACE "</" "<\\/" licence "${licence}")
string(REPLACE "@FONT_LICENCE@" "${licence}" page "${page}")
if(DEFINED SCRIPT)
  file(READ ${SCRIPT} script)
  string(REPLACE "</" "<\\/" script "${script}")
  string(REPLACE "@SCRIPT@" "${script}" page "${page}")
endif()
file(WRITE ${OUT}.part "${page}")
file(RENAME ${OUT}.part ${OUT})
