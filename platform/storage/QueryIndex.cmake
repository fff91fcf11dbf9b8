# The query language, the volume index, BQuery and the index functions.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/QueryPattern.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueryNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueryParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueryMatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StreamingChecker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResultAttrCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VolumeIndex.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IndexFiller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LiveQueryWatcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BQuery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fs_index.cpp)
