# The benchmarks in bench/ and the tests that keep every benchmark and runner able to run.
if(benchmark_FOUND)
  file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  if(BENCH_SOURCES)
    add_executable(ludo_bench ${BENCH_SOURCES})
    target_link_libraries(ludo_bench PRIVATE ludo_app benchmark::benchmark benchmark::benchmark_main PkgConfig::HTTPLIB)
    ludo_warnings(ludo_bench)
    ludo_lto_program(ludo_bench)  # measures the code as the game's program is built
    # Every benchmark must be able to run: one short pass of each, failing on any that reports an error.
    add_test(NAME bench.every_benchmark_runs COMMAND ludo_bench --benchmark_min_time=0.001)
    set_tests_properties(bench.every_benchmark_runs PROPERTIES
      FAIL_REGULAR_EXPRESSION "ERROR OCCURRED" ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
  endif()
endif()
# The hostile-server runner must keep reading what the game prints: a short run of one scenario,
# twice in one home, reporting a number for each figure.
add_test(NAME bench.hostile_run_runs
         COMMAND python3 ${CMAKE_SOURCE_DIR}/bench/hostile_run.py $<TARGET_FILE:ludo> links --wait 2 --runs 2 --limit 120)
set_tests_properties(bench.hostile_run_runs PROPERTIES
  PASS_REGULAR_EXPRESSION "run 2: max RSS [0-9.]+ MB, longest frame [0-9.]+ ms, [0-9]+ frames"
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")

# The cluster runner must keep starting its servers and reading online-load: two servers behind one
# Redis, the first killed mid-load, every room it held playing again on the other.
add_test(NAME bench.cluster_run_runs
         COMMAND python3 ${CMAKE_SOURCE_DIR}/bench/cluster_run.py $<TARGET_FILE:ludo> --servers 2 --rooms 6 --seats 2
                 --seconds 9 --kill-at 3 --think-ms 20)
set_tests_properties(bench.cluster_run_runs PROPERTIES
  PASS_REGULAR_EXPRESSION "rooms cut off: [1-9][0-9]* back playing, 0 not.*games lost: 0.*rooms taken over: [1-9]")

# The dice runner must keep starting its server and reading online-load's dice line: a few games,
# every one checked from its room log.
add_test(NAME bench.dice_run_runs
         COMMAND python3 ${CMAKE_SOURCE_DIR}/bench/dice_run.py $<TARGET_FILE:ludo> --rolls 300 --rooms 4 --seats 2
                 --seconds 4 --runs 3)
set_tests_properties(bench.dice_run_runs PROPERTIES
  PASS_REGULAR_EXPRESSION "faces dealt by real rooms: [1-9][0-9]* numbers in [1-9][0-9]* games that checked out \\(0 did not\\).*p = [0-9.]+")
