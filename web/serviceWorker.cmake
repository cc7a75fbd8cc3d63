# Writes the page's service worker: the template with the files it caches, each with the
# digest of its bytes, and a version made from their contents, so that any change to any
# of them is a new cache. index.html is cached as the page itself, './'.
# cmake -DTEMPLATE=sw.js -DOUTPUT=dir/sw.js -DDIR=dir "-DFILES=a;b;..." -P serviceWorker.cmake
set(digests "")
set(quoted "")
set(separator "")
foreach(file IN LISTS FILES)
  file(SHA256 ${DIR}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  set(path ${file})
  if(file STREQUAL "index.html")
    set(path "./")
  endif()
  string(APPEND quoted "${separator}['${path}', '${digest}']")
  set(separator ", ")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 TARSK_PAGE_VERSION)
set(TARSK_PAGE_FILES ${quoted})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
