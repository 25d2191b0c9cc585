# Installs the build into a prefix of its own, builds examples/embed against
# it, runs it, and compares the structure file it saves with the one
# quarvel-cli new writes for the same entries and patterns.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${rc}): ${command}\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
run(${CMAKE_COMMAND} -S ${EXAMPLE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR} -DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/embed ${WORK_DIR}/embed.str)

# The entries and patterns of examples/embed/main.cpp.
file(WRITE ${WORK_DIR}/training.dat "0.1 0.1 0.1\n0.1 0.9 0.5\n0.9 0.1 0.5\n0.9 0.9 0.9\n")
run(${CLI} new --training ${WORK_DIR}/training.dat --observations 4 --learn-rate 2 --tolerance 0.05 --inputs 2
    --outputs 1 --hidden 3 --seed 7 --save ${WORK_DIR}/cli.str)

file(READ ${WORK_DIR}/embed.str embedded)
file(READ ${WORK_DIR}/cli.str written)
if(embedded STREQUAL "")
  message(FATAL_ERROR "examples/embed saved an empty file")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/embed.str ${WORK_DIR}/cli.str RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "examples/embed saved\n${embedded}\nquarvel-cli new saved\n${written}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
