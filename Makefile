# The two commands of the README:
#   make run    builds the program and runs its main job
#   make test   installs what is missing, builds and runs every test
# and, for measurements, make bench; make fuzz runs the fuzz harnesses
# (FUZZ_SECONDS each, default 60); make tidy runs clang-tidy over the tree.

.PHONY: run test bench fuzz tidy deps build-release clean

deps:
	@scripts/install-deps

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release

run: build-release
	@scripts/run-main-job

test: deps
	cmake --preset release >/dev/null
	cmake --build --preset release
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan
	cmake --preset clang >/dev/null
	cmake --build --preset clang
	@scripts/run-tests

bench:
	@scripts/install-deps --bench
	cmake --preset bench >/dev/null
	cmake --build --preset bench
	build/bench/bench/quarvel-bench
	build/bench/bench/quarvel-ensemble-bench
	QT_QPA_PLATFORM=offscreen build/bench/bench/quarvel-grid-bench

fuzz:
	@scripts/install-deps --fuzz
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz
	@scripts/run-fuzz

tidy:
	@scripts/install-deps --tidy
	cmake --preset release >/dev/null
	@scripts/run-tidy

clean:
	rm -rf build
