# Self-test of the local provisioning + EST service (Debian's python3: it has
# the cryptography module).
add_test(NAME provisioning_service_test
  COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/provisioning_service_test.py)
set_tests_properties(provisioning_service_test PROPERTIES TIMEOUT 120 LABELS peers)
