# The two built-in table sets that kelp compiles in, written by kelp itself from their grammars
# with a table-only template. Run with -DKELP=<kelp> -DSOURCE_DIR=<project> and either
# -DTARGET_DIR=<directory> (write the files there and compare them byte by byte with the
# compiled-in ones: the builtin_tables test) or nothing more (rewrite the compiled-in files:
# the builtin_tables target).
# The grammar-file tables are built with -k alone: canonical LR(1) states (56 states, 11 lexical
# contexts), not the LALR(1) set of -k -l (46 states, 13 contexts). Merging joins a state where a
# word starts a statement with one where the word stands inside an alternative, and the merged
# context lexer then reads an "=" or "::=" inside an alternative as an operator; the LR(1) set
# keeps the two apart.
set(tables
  "grammar/bnf_tables.inc|grammar/bnf.bnf|grammar/bnf_tables.tmpl|-k"
  "regex/regex_tables.inc|regex/regex.bnf|regex/regex_tables.tmpl|-c,-y")

set(failed 0)
if(DEFINED TARGET_DIR)
  file(MAKE_DIRECTORY ${TARGET_DIR})
endif()
foreach(entry ${tables})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 table)
  list(GET fields 1 grammar)
  list(GET fields 2 template)
  list(GET fields 3 options)
  string(REPLACE "," ";" options "${options}")
  if(DEFINED TARGET_DIR)
    get_filename_component(name ${table} NAME)
    set(output ${TARGET_DIR}/${name})
  else()
    set(output ${SOURCE_DIR}/${table})
  endif()
  # Run in the project directory so that the grammar's name in the listing stays relative.
  execute_process(COMMAND ${KELP} ${options} ${grammar} -m ${template} -o ${output}
    WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "kelp failed on ${grammar} (status ${status}):\n${log}")
    set(failed 1)
  elseif(DEFINED TARGET_DIR)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${output} ${SOURCE_DIR}/${table}
      RESULT_VARIABLE differ)
    if(differ)
      message(SEND_ERROR "${table} differs from what kelp writes from ${grammar} (now in ${output}); "
                         "rebuild with: cmake --build <build> --target builtin_tables")
      set(failed 1)
    else()
      message(STATUS "${table}: kelp writes it unchanged from ${grammar}")
    endif()
  else()
    message(STATUS "${table}: written from ${grammar}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "built-in tables are not what kelp generates")
endif()
