# Counts a test program's cases by suite, for the time CTest gives each suite (see quelvox_add_test):
#   cmake -D program=<test program> -D output=<file to write> -P CountCases.cmake
# writes set(quelvox_cases_<suite> <count>) for every suite. A parameterised case counts once for each
# of its values, a disabled case not at all.
set(ENV{ASAN_OPTIONS} "$ENV{ASAN_OPTIONS}:detect_leaks=0")
execute_process(COMMAND "${program}" --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the cases of ${program} failed (${result}):\n${errors}")
endif()
# The comment after a parameterised case shows its value, which may hold a list separator.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.")
        # "Suite." or, parameterised, "Values/Suite."
        string(REGEX REPLACE "^.*/" "" suite "${CMAKE_MATCH_1}")
        if(suite MATCHES "^DISABLED_")
            set(suite "")
        elseif(NOT DEFINED count_${suite})
            set(count_${suite} 0)
            list(APPEND suites ${suite})
        endif()
    elseif(suite AND line MATCHES "^  ([^ ]+)" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
        math(EXPR count_${suite} "${count_${suite}} + 1")
    endif()
endforeach()
set(content "")
foreach(suite IN LISTS suites)
    string(APPEND content "set(quelvox_cases_${suite} ${count_${suite}})\n")
endforeach()
file(WRITE "${output}" "${content}")
