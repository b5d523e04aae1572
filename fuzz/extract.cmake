# The report extraction's fuzz targets; include() this from fuzz/CMakeLists.txt, which defines
# quellsim_add_fuzzer(<name> <source>) for a clang -fsanitize=fuzzer build linking quellsim_core.
quellsim_add_fuzzer(fuzz_report_reader fuzz_report_reader.cpp)
quellsim_add_fuzzer(fuzz_kpx_lpar_report fuzz_kpx_lpar_report.cpp)
quellsim_add_fuzzer(fuzz_parameter_files fuzz_parameter_files.cpp)
quellsim_add_fuzzer(fuzz_kpx_compatibility_report fuzz_kpx_compatibility_report.cpp)
