# The web build: zandovir and zandovir-study as ES modules with their .wasm beside
# them (zandovir.mjs + zandovir.wasm, zandovir-study.mjs + zandovir-study.wasm),
# loaded by web/lib/zandovir-core.mjs. Each run is a fresh instance that ends with
# its program: main is called by the host, exit runs the program's own exit.
set(ZANDOVIR_WEB_EXPORTS
    _main _malloc _free _zandovir_web_put_file _zandovir_web_set_clock _zandovir_web_set_utf8
    _zandovir_web_set_folder_error _zandovir_web_set_program_name)
list(JOIN ZANDOVIR_WEB_EXPORTS "," ZANDOVIR_WEB_EXPORT_LIST)
foreach(program zandovir zandovir-study)
  set_target_properties(${program} PROPERTIES SUFFIX ".mjs")
  target_link_options(${program} PRIVATE
    -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createProgram
    -sEXIT_RUNTIME=1 -sINVOKE_RUN=0
    # The host hands over the bytes of the .wasm: compiled at once, in Node.js and
    # in a worker alike.
    -sWASM_ASYNC_COMPILATION=0
    # No Node.js branch: its loader needs CommonJS; the host gives the bytes instead.
    -sENVIRONMENT=web,worker -sFORCE_FILESYSTEM=1
    -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB
    -sEXPORTED_FUNCTIONS=${ZANDOVIR_WEB_EXPORT_LIST}
    -sEXPORTED_RUNTIME_METHODS=callMain,FS,ccall)
endforeach()
