# The boot script entry belongs to agendocore: the editor switches it too.
# The block names the folder the watcher runs from: that of the running
# program when the watcher lies beside it, else the build folder.
target_sources(agendocore PRIVATE ${CMAKE_CURRENT_LIST_DIR}/FixInUserBootscript.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/FixInUserBootscript.cpp PROPERTIES
  COMPILE_DEFINITIONS "AGENDO_WATCHER_BUILD_DIR=\"${CMAKE_RUNTIME_OUTPUT_DIRECTORY}\"")
