# The two commands of the README:
#   make run    builds the program and runs its main job
#   make test   installs what is missing, builds and runs every test
# and, for measurements, make bench.

.PHONY: run test bench deps build-release clean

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
	@scripts/run-tests

bench:
	@scripts/install-deps --bench
	cmake --preset bench >/dev/null
	cmake --build --preset bench
	build/bench/bench/quarvel-bench
	QT_QPA_PLATFORM=offscreen build/bench/bench/quarvel-grid-bench

clean:
	rm -rf build
