# The test package/changelogVersion: the newest entry of debian/changelog is the
# version of project(), which the package of cpack carries beside that changelog.
# Usage: cmake -DCHANGELOG=debian/changelog -DVERSION=1.0.0 -P changelogVersion.cmake
file(STRINGS "${CHANGELOG}" newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^tarsk \\(([^)]+)\\) ")
  message(FATAL_ERROR "${CHANGELOG} does not begin with an entry of tarsk: ${newest}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG} is at version ${CMAKE_MATCH_1}, project() at ${VERSION}: "
    "a new version needs its entry (dch -v ${VERSION})")
endif()
