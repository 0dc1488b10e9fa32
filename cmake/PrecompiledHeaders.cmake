# Precompiled headers: each library parses once the headers that most of its files include (the standard
# library, the JSON and test libraries, the platform's base headers) instead of once per file. The sets hold
# only headers that at least half the files of the targets using them include: a larger set costs more to
# load in every file than it saves. Configure with -DCLIENT_PRECOMPILE_HEADERS=OFF to build each file from
# its own includes alone (a header that forgets one of its includes shows there).
option(CLIENT_PRECOMPILE_HEADERS "Precompile the headers most files of a library include" ON)

set(CLIENT_PCH_STANDARD
    <algorithm> <array> <chrono> <cmath> <cstdint> <deque> <filesystem> <functional> <limits> <map>
    <memory> <optional> <set> <span> <string> <string_view> <thread> <tuple> <utility> <vector>
    <nlohmann/json.hpp>)

set(CLIENT_PCH_CORE ${CLIENT_PCH_STANDARD})
foreach(header Result Log Math Json JsonObjectMap OrderedMap JsonRecord)
  list(APPEND CLIENT_PCH_CORE ${PROJECT_SOURCE_DIR}/platform/core/${header}.h)
endforeach()

set(CLIENT_PCH_ENGINE ${CLIENT_PCH_CORE})
foreach(header Time Task PendingOperation Scheduler Handle CopyMembers Component NamedOperations SceneObject Http)
  list(APPEND CLIENT_PCH_ENGINE ${PROJECT_SOURCE_DIR}/platform/engine/${header}.h)
endforeach()

set(CLIENT_PCH_GAME ${CLIENT_PCH_ENGINE})
foreach(header platform/core/Random platform/core/Files platform/core/Device platform/core/DateTime
               platform/engine/Engine platform/engine/SceneManager platform/engine/Texture platform/engine/Material
               game/data/player/DataType game/data/player/ClientDataRecords game/data/tables/TableRows
               game/data/tables/TimePeriod)
  list(APPEND CLIENT_PCH_GAME ${PROJECT_SOURCE_DIR}/${header}.h)
endforeach()

set(CLIENT_PCH_STAND_INS ${CLIENT_PCH_CORE})
foreach(header game/server/BuildSettings tools/game_server/GameWorld tools/game_server/GameServer)
  list(APPEND CLIENT_PCH_STAND_INS ${PROJECT_SOURCE_DIR}/${header}.h)
endforeach()

# What every test program adds to its library's set.
set(CLIENT_PCH_TESTS <gtest/gtest.h> ${PROJECT_SOURCE_DIR}/platform/testing/TestEngine.h)

# client_precompile(TARGET HEADERS...): TARGET's files start from HEADERS, built once for it. A target of a
# few files is left alone: building the set takes as long as several of its files. Libraries with one set
# share the first one's build (a set takes some 160 MB of disk in a sanitized build).
function(client_precompile target)
  if(NOT CLIENT_PRECOMPILE_HEADERS OR NOT ARGN)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS 8)
    return()
  endif()
  set(headers ${ARGN})
  list(REMOVE_DUPLICATES headers)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    string(SHA1 set_key "${headers}")
    get_property(owner GLOBAL PROPERTY CLIENT_PCH_LIBRARY_${set_key})
    if(owner)
      target_precompile_headers(${target} REUSE_FROM ${owner})
      return()
    endif()
    set_property(GLOBAL PROPERTY CLIENT_PCH_LIBRARY_${set_key} ${target})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
