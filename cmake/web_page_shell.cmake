# Writes the web page around the program: runtime/platform/web_page.html with the carried font's
# licence text in place of @FONT_LICENCE@, each "</" in it written "<\/" so that the text cannot
# close the element it stands in. Run by the build (cmake/card.cmake):
#   cmake -DPAGE=<web_page.html> -DLICENCE=<licence text> -DOUT=<page written> -P web_page_shell.cmake
file(READ ${PAGE} page)
file(READ ${LICENCE} licence)
string(REPLACE "</" "<\\/" licence "${licence}")
string(REPLACE "@FONT_LICENCE@" "${licence}" page "${page}")
file(WRITE ${OUT}.part "${page}")
file(RENAME ${OUT}.part ${OUT})
