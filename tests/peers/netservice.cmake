# The local network service stand-in (Go, standard library only), built
# offline with the system's Go into the build tree.
find_program(PALVINE_GO go REQUIRED)
set(PALVINE_NETSERVICE_DIR ${CMAKE_CURRENT_BINARY_DIR}/netservice)
set(PALVINE_NETSERVICE ${PALVINE_NETSERVICE_DIR}/palvine-netservice)
add_custom_command(
  OUTPUT ${PALVINE_NETSERVICE}
  COMMAND ${CMAKE_COMMAND} -E env
    GOCACHE=${PALVINE_NETSERVICE_DIR}/go-cache GOPATH=${PALVINE_NETSERVICE_DIR}/go-path
    GO111MODULE=off GOFLAGS= GOPROXY=off CGO_ENABLED=0
    ${PALVINE_GO} build -o ${PALVINE_NETSERVICE} .
  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/netservice
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/netservice/main.go
  COMMENT "Building the local network service stand-in"
  VERBATIM)
add_custom_target(palvine-netservice ALL DEPENDS ${PALVINE_NETSERVICE})
# The tests find the peers through these paths.
add_dependencies(palvine-test-support palvine-netservice)
target_compile_definitions(palvine-test-support PUBLIC
  PALVINE_NETSERVICE_BINARY="${PALVINE_NETSERVICE}"
  PALVINE_RAW_RPC_PEER="${CMAKE_CURRENT_SOURCE_DIR}/netservice/raw_peer.py")
