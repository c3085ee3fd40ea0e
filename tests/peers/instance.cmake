# Engine process driven through palvine.h alone, for the instance and log
# archive tests.
add_executable(instance_peer ${CMAKE_CURRENT_LIST_DIR}/instance_peer.c)
target_compile_options(instance_peer PRIVATE -Wall -Wextra -Werror)
target_link_libraries(instance_peer PRIVATE palvine-engine)
set_target_properties(instance_peer PROPERTIES LINKER_LANGUAGE CXX)
foreach(test_program IN ITEMS instance_test log_archive_test)
  if(TARGET ${test_program})
    add_dependencies(${test_program} instance_peer)
  endif()
endforeach()
