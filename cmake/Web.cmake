# Under emscripten the skry target becomes the page's engine: a module factory, createSkry,
# that the page calls once for a game folder, writing the slot files into the module's memory
# file system and calling main through callMain for each run (web/engine-host.js drives it).
# One instance serves every run of an opened folder: main is called again for each command
# line, over the same memory file system. web/PageExports.cpp adds the page's own questions
# (the form's tables, a player record's fields).
target_sources(skry PRIVATE ${PROJECT_SOURCE_DIR}/web/PageExports.cpp)
target_link_libraries(skry PRIVATE skryrapidjson)
target_link_options(skry PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createSkry -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=FS,callMain,ENV,UTF8ToString,stackSave,stackRestore
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_skryPageTables,_skryPlayerFields
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web,worker -sDYNAMIC_EXECUTION=0)

# The same engine for node, on the real file system: skry_node.js (with skry_node.wasm beside
# it) runs like the native skry (arguments, environment, current directory, exit status), for
# the tests and the benchmark.
add_executable(skry_node src/cli/Main.cpp)
target_link_libraries(skry_node PRIVATE skrycore)
target_compile_options(skry_node PRIVATE ${SKRY_WARNINGS})
set_target_properties(skry_node PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
target_link_options(skry_node PRIVATE
  -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node
  --pre-js ${PROJECT_SOURCE_DIR}/web/node-environment.js
  --js-library ${PROJECT_SOURCE_DIR}/web/node-platform.js)
set_property(TARGET skry_node APPEND PROPERTY LINK_DEPENDS
             ${PROJECT_SOURCE_DIR}/web/node-environment.js ${PROJECT_SOURCE_DIR}/web/node-platform.js)

# The lock between processes: on node through node's own calls (web/node-platform.js); the
# page's engine, one process on a file system in memory, keeps the POSIX body, which holds.
target_sources(skry PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/DirectoryLock.cpp)
target_sources(skry_node PRIVATE ${PROJECT_SOURCE_DIR}/src/platform/DirectoryLock.cpp)
target_compile_definitions(skry_node PRIVATE SKRY_NODE_PLATFORM)

# Link-time optimization across the engine's files (a tenth off "-I" under node), WebAssembly's
# SIMD for the hexadecimal output's sixteen-bytes-at-a-time path, and bulk memory (memcpy as one
# instruction): every current browser and node have both.
foreach(target skryobjects skrycore skry skry_node)
  target_compile_options(${target} PRIVATE -flto -msimd128 -msse2 -mbulk-memory)
  target_link_options(${target} PRIVATE -flto -mbulk-memory)
endforeach()
