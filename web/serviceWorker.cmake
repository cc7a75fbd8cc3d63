# Writes the page's service worker: the template with the files it caches and a version
# made from their contents, so that any change to any of them is a new cache.
# cmake -DTEMPLATE=sw.js -DOUTPUT=dir/sw.js -DDIR=dir "-DFILES=a;b;..." -P serviceWorker.cmake
set(digests "")
set(quoted "'./'")
foreach(file IN LISTS FILES)
  file(SHA256 ${DIR}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  string(APPEND quoted ", '${file}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 TARSK_PAGE_VERSION)
set(TARSK_PAGE_FILES ${quoted})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
