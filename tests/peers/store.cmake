# Engine processes sharing one profile store, for the store's tests.
add_executable(store_peer ${CMAKE_CURRENT_LIST_DIR}/store_peer.c)
target_compile_options(store_peer PRIVATE -Wall -Wextra -Werror)
target_link_libraries(store_peer PRIVATE palvine-engine)
set_target_properties(store_peer PROPERTIES LINKER_LANGUAGE CXX)
if(TARGET store_processes_test)
  add_dependencies(store_processes_test store_peer)
endif()
