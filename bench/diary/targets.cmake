# The diary data generator: a library of generated entries and writers (Jet through our engine, and
# SQLite), and the diary-gen program. Included by bench/diary (benchmarks) and tests/diary_gen (its
# test), whichever comes first.
if(TARGET diary_gen_data)
  return()
endif()
find_package(SQLite3 REQUIRED)
set(_dir ${CMAKE_CURRENT_LIST_DIR})
add_library(diary_gen_data STATIC ${_dir}/diary_data.cpp ${_dir}/diary_files.cpp)
target_include_directories(diary_gen_data PUBLIC ${_dir})
target_link_libraries(diary_gen_data PUBLIC diary_jet SQLite::SQLite3 OpenSSL::Crypto)
target_compile_definitions(diary_gen_data PRIVATE DIARY_GEN_INITIAL_PASSWORD="${DIARY_INITIAL_PASSWORD}")

add_executable(diary-gen ${_dir}/gen_diary.cpp)
# One place whichever folder defines it: scripts/bench.sh runs it from bench/diary.
set_target_properties(diary-gen PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/diary)
target_link_libraries(diary-gen PRIVATE diary_gen_data)
target_compile_definitions(diary-gen PRIVATE
  DIARY_GEN_DB_PASSWORD="${DIARY_DB_PASSWORD}"
  DIARY_GEN_PICTURES="${PROJECT_SOURCE_DIR}/resources/pictures")
