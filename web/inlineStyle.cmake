# Writes the page's index.html with the style sheet inside it in place of its link, and
# without the indentation of its lines: the page holds no element whose white space is
# kept as written, so a line's leading blanks only add to what a first visit fetches.
# cmake -DHTML=index.html -DCSS=style.min.css -DOUTPUT=dir/index.html -P inlineStyle.cmake
set(link "<link rel=\"stylesheet\" href=\"style.css\">")
file(READ ${HTML} html)
file(READ ${CSS} css)
string(STRIP "${css}" css)
string(FIND "${html}" "${link}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${HTML} has no ${link}")
endif()
string(TOLOWER "${css}" lower)
string(FIND "${lower}" "</style" end)
if(NOT end EQUAL -1)
  message(FATAL_ERROR "${CSS} holds </style, which would end the style element early")
endif()
string(REGEX REPLACE "\n[ \t]+" "\n" html "${html}")
string(REPLACE "${link}" "<style>${css}</style>" html "${html}")
file(WRITE ${OUTPUT} "${html}")
